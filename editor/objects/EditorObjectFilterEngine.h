#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>

class FilterProcessor;
class FilterWorkerSet;
class QTimer;

// Runs one named filter on an object's picture on the filter threads, 100 ms after the last
// request and one job at a time; the result comes back queued on the GUI thread as
// imageUpdated. Filter objects run the photo under them through the "object" worker; image
// objects run their colour filter ("color").
class EditorObjectFilterEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 100;

    // The filters of filter objects in list order. title is a translation key, then "|" and a
    // suffix that is not translated.
    struct FilterRow {
        const char* name;
        const char* title;
        const char* icon;
        const char* thumbnail;
    };
    static constexpr int FilterCount = 9;
    static const FilterRow* filterRows();

    explicit EditorObjectFilterEngine(QObject* parent = nullptr);
    ~EditorObjectFilterEngine() override;

    void setFilter(const QString& name);
    void setFilter(const QString& name, const QVariantMap& settings) { setSettings(name, settings); }
    void setSettings(const QString& name, const QVariantMap& settings);
    QString filterName() const { return m_filterName; }
    QVariantMap settings() const { return m_settings; }
    bool isBusy() const { return m_busy; }
    // A request waits for its timer shot.
    bool isPending() const;
    void setStrength(int strength);
    void setShape(const QString& shape);
    int strength() const;
    QString shape() const;
    // The parameters of the next or last job.
    QVariantMap requestMap() const { return m_request; }

    static QString typeTitle();
    QString title() const;
    QImage thumbnail(const QSize& size) const;

public slots:
    // The filter objects' request: the photo and the object's region in photo pixels. Unless
    // forced or the photo changed, a region equal to the last one runs nothing.
    void requestUpdate(const QImage& srcImage, const QPointF& pos, const QRectF& rect, int angle,
                       bool srcImageChanged, bool force);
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
