#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class FilterProcessor;
class FilterWorkerSet;
class QTimer;

// Runs one named filter on an object's picture on the filter threads, 100 ms after the last
// request and one job at a time; the result comes back queued on the GUI thread as
// imageUpdated. Image objects run their colour filter ("color") through it.
class EditorObjectFilterEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 100;

    explicit EditorObjectFilterEngine(QObject* parent = nullptr);
    ~EditorObjectFilterEngine() override;

    void setFilter(const QString& name);
    void setFilter(const QString& name, const QVariantMap& settings) { setSettings(name, settings); }
    void setSettings(const QString& name, const QVariantMap& settings);
    QString filterName() const { return m_filterName; }
    QVariantMap settings() const { return m_settings; }
    bool isBusy() const { return m_busy; }

public slots:
    // The image objects' request: the picture with the current settings.
    void request(const QImage& srcImage, bool force);

signals:
    void imageUpdated(QImage image);
    void titleTextChanged();
    void titleImageChanged();

private slots:
    void onTimeout();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    QTimer* m_timer = nullptr;
    QImage m_sourceImage;
    bool m_busy = false;
    QString m_filterName;
    QString m_workerName;
    QVariantMap m_settings;
    QVariantMap m_request;
    FilterProcessor* m_processor = nullptr;
    FilterWorkerSet* m_workers = nullptr;
};
