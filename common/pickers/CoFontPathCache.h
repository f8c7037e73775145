#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Samples of font family names as glyph outlines, made on a thread of its own and kept for the
// life of the process. A freshly filled list only queues cheap placeholders (the name in the
// default font); a painted row asks for the real sample (the name in its own font). New and
// repeated requests go to the front, so the rows on screen are made first.
class CoFontPathCache : public QThread {
    Q_OBJECT
public:
    // The application-wide cache, a child of the application object.
    static CoFontPathCache* instance();

    explicit CoFontPathCache(QObject* parent = nullptr);
    ~CoFontPathCache() override;

    void request(const QString& family, const QString& displayName);
    QPainterPath path(const QString& family, const QString& displayName);

    // The name laid out at (0, 0) in the font and moved so its bounds start at (0, 0).
    static QPainterPath makeSample(const QFont& font, const QString& text);

    // What the queue holds, front first, as "family" for a font sample and "family*" for a
    // placeholder; whether a font sample is stored; whether the worker sleeps.
    QStringList queuedRequests() const;
    bool hasFontSample(const QString& family) const;
    bool hasPlaceholder(const QString& family) const;
    bool isSleeping() const;
    // While held the worker takes no requests, so the queue can be inspected as it is.
    void setHeld(bool held);

signals:
    void cached(QString name, QPainterPath path);

public slots:
    void cancelAllRequest();

protected:
    void run() override;

private:
    struct Request {
        QString family;
        QString displayName;
        bool placeholder = false;
    };
    void wakeOrStart();
    int indexOfRequest(const QString& family, bool placeholder) const;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_wakePending = false;
    bool m_stop = false;
    bool m_sleeping = false;
    bool m_held = false;
    QList<Request> m_queue;
    QHash<QString, QPainterPath> m_fontSamples;
    QHash<QString, QPainterPath> m_placeholders;
};
