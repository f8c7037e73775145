#pragma once

#include "editor/core/ActionProperty.h"
#include "image/Image.h"
#include "image/save/SaveConfig.h"
#include "tools/batch/BatchFilterStep.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QVariantMap>

class BatchSaveProgressDialog;
class BatchWidget;
class FilterProcessor;
class FilterWorkerSet;

namespace IMG {
class Loader;
}

// The engine of the batch page: loads the current photo at full size, runs it through the fixed
// pipeline the settings panel describes (geometry, filter group 0, curve, film, light, filter
// group 1) one step at a time, keeps each stage's output so a panel change recomputes only from
// the earliest affected stage, and saves every photo of the strip with the same chain.
class BatchWidgetPrivate : public QObject {
    Q_OBJECT
public:
    enum Stage { Loading = 0, Geometry = 1, Group0 = 2, CurveStage = 3, FilmStage = 4, LightStage = 5,
                 Group1 = 6, Idle = 7 };

    explicit BatchWidgetPrivate(BatchWidget* page);
    ~BatchWidgetPrivate() override;

    void loadPhoto(const QModelIndex& index, bool force, bool showProgress);
    void runFrom(int stage, bool showBusy);
    void processNext(const QImage& image);
    void saveAll(const SaveLocationConfig& location, const SaveNameConfig& name, const SaveOptionConfig& option);
    void saveNext();
    void saveCurrent();
    void finishSaving(bool showResult);

    QImage geometryImage() const { return m_geometryCache; }
    QImage filterImage() const { return m_filterCache; }
    QImage curveImage() const { return m_curveCache; }
    QImage filmImage() const { return m_filmCache; }
    bool hasImage() const { return !m_source.isNull(); }
    QSize sourceSize() const { return m_source.size(); }

    int mode() const { return m_mode; }
    int stage() const { return m_stage; }
    int rotation() const { return m_rotation; }
    QString loadedPath() const { return m_loadedPath; }
    FilterWorkerSet* workerSet() const { return m_workers; }
    BatchSaveProgressDialog* progressDialog() const { return m_progressDialog; }
    // The stage the last run started at and the names of the steps it has started since.
    int lastStartStage() const { return m_lastStartStage; }
    QStringList lastRunSteps() const { return m_runSteps; }
    QList<ActionProperty> geometrySteps() const { return m_geometrySteps; }
    int progressValue() const { return m_progressValue; }
    // The run's percentage when `started` of `total` steps have begun and the running one
    // stands at `percent`.
    static int overallProgress(int started, int total, int percent);

signals:
    void imageLoaded(QString path, IMG::Image image);

private slots:
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int result);
    void onGeometryChanged();
    void onFilterChanged(int group);
    void onFilterRefreshed();
    void onCurveChanged();
    void onFilmChanged();
    void onLightChanged();
    void onSaveSuccess();
    void onSaveSkip();
    void onSaveStop();

private:
    void startStep(const QString& workerName, const QImage& image, const ActionProperty& action);
    void startFilterStep(const BatchFilterStep& step, const QImage& image);
    // No stage runs any more; the busy indicator goes if it was shown.
    void stopAtIdle();
    void reportToDialog(int code, const QVariant& argument);
    void finishRun();
    void runPending();
    void showCurrentAgain();

    int m_mode = 0;
    int m_stage = Idle;
    QString m_currentPath;
    int m_geometryCount = 0;
    QList<ActionProperty> m_geometrySteps;
    int m_group0Count = 0;
    QList<BatchFilterStep> m_group0Steps;
    int m_curveCount = 0;
    QList<QVariantMap> m_curveSteps;
    int m_filmCount = 0;
    QList<ActionProperty> m_filmSteps;
    int m_lightCount = 0;
    QList<ActionProperty> m_lightSteps;
    int m_group1Count = 0;
    QList<BatchFilterStep> m_group1Steps;
    int m_saveIndex = 0;
    SaveLocationConfig m_location;
    SaveNameConfig m_name;
    SaveOptionConfig m_option;
    QString m_sourceFileName;
    qint64 m_sourceCreation = 0;
    qint64 m_sourceLastWrite = 0;
    QString m_outputFormat;
    QString m_destinationFolder;
    QString m_destinationFileName;
    bool m_stopRequested = false;
    QString m_firstSavedPath;
    BatchSaveProgressDialog* m_progressDialog = nullptr;
    int m_rotation = 0;
    QString m_loadedPath;
    IMG::Image m_source;
    QImage m_geometryCache;
    QImage m_filterCache;
    QImage m_curveCache;
    QImage m_filmCache;
    BatchWidget* m_page = nullptr;
    IMG::Loader* m_loader = nullptr;
    FilterProcessor* m_processor = nullptr;
    FilterWorkerSet* m_workers = nullptr;

    // Requests that arrive while a photo loads or runs wait for its end instead of being lost,
    // so the preview always matches the panel and the current photo.
    bool m_pendingLoad = false;
    QPersistentModelIndex m_pendingIndex;
    bool m_pendingForce = false;
    bool m_pendingProgress = true;
    int m_pendingStage = 0; // 0: none
    bool m_busyShown = false;
    int m_inFlight = 0;
    int m_lastStartStage = 0;
    QStringList m_runSteps;
    int m_progressValue = 0;
};
