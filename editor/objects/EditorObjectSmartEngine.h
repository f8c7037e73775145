#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class FilterObjectSmartWorker;
class FilterProcessor;
class QTimer;

// Keeps a smart object's parameters (its preset's defaults under the user's values) and has
// its picture drawn on the filter threads: 100 ms after the last request, one render at a
// time, and only when the size changed, the parameters changed or the caller insists.
class EditorObjectSmartEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 100;

    explicit EditorObjectSmartEngine(QObject* item);
    ~EditorObjectSmartEngine() override;

    // Reads the preset named by values' "path" and lays values over its defaults; an unreadable
    // preset leaves no parameters. Renders nothing by itself.
    QSizeF loadPreset(const QVariantMap& values);
    void setParameters(const QVariantMap& parameters);
    QVariantMap parameters() const { return m_parameters; }
    // The natural size with the preset's "aspectRatio" applied to its height.
    QSizeF presetSize() const;
    bool hasContent() const;
    QString titleText() const;
    QImage thumbnail(const QSize& size) const;

    bool isBusy() const { return m_busy; }
    bool isPending() const;
    QRectF requestedRect() const { return m_requestedRect; }
    QRectF renderedRect() const { return m_renderedRect; }

    // The defaults a preset file gives its controls, with its "path" and "name"; false when the
    // file is missing or not a preset.
    static bool readPresetDefaults(const QString& path, QVariantMap* defaults);

public slots:
    void requestUpdate(QRectF rect, bool force);

signals:
    void imageUpdated(QImage image);
    void titleTextChanged();
    void titleImageChanged();

private slots:
    void onTimeout();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    QTimer* m_timer = nullptr;
    QSizeF m_naturalSize = QSizeF(100, 100);
    QRectF m_requestedRect;
    QRectF m_renderedRect;
    bool m_busy = false;
    QVariantMap m_parameters;
    FilterProcessor* m_processor = nullptr;
    FilterObjectSmartWorker* m_worker = nullptr;
};
