#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPainterPath>
#include <QRectF>

class QThread;
class DropShadowGenerator_Worker;

// Renders a drop shadow on its worker thread. Requests made while one is running coalesce:
// only the newest pending one runs next, and results of dropped requests are never announced.
class DropShadowGenerator : public QObject {
    Q_OBJECT
public:
    explicit DropShadowGenerator(QObject* parent = nullptr);
    ~DropShadowGenerator() override;

    // The shadow at once, on the caller's thread.
    static QImage makeShadowImage(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                                  const QPainterPath& clipPath, const QPainterPath& strokePath,
                                  const QBrush& strokeBrush);

    // Queues a shadow; the answer comes through generated(). Requests made while one is
    // computed collapse into the newest.
    void generate(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                  const QPainterPath& clipPath, const QPainterPath& strokePath, const QBrush& strokeBrush);
    bool isBusy() const;

signals:
    void generated(QImage image);
    void finished();
    void processRequested(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                          QPainterPath strokePath, QBrush strokeBrush);

public slots:
    void onWorkerProcessed(QImage image);

private:
    struct Job {
        QRectF rect;
        int radius = 0;
        QColor color;
        QImage image;
        QPainterPath clipPath;
        QPainterPath strokePath;
        QBrush strokeBrush;
    };

    mutable QMutex m_mutex;
    QThread* m_thread = nullptr;
    DropShadowGenerator_Worker* m_worker = nullptr;
    bool m_busy = false;
    bool m_hasPending = false;
    Job m_pending;
};

// The object on the generator's thread.
class DropShadowGenerator_Worker : public QObject {
    Q_OBJECT
public:
    // The whole computation; touches no state, so any thread may call it.
    static QImage makeShadowImage(QRectF rect, int radius, QColor color, QImage image,
                                  QPainterPath clipPath, QPainterPath strokePath, QBrush strokeBrush);
public slots:
    void process(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                 QPainterPath strokePath, QBrush strokeBrush);
signals:
    void processed(QImage image);
};
