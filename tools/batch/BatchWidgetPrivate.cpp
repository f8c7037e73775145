/*
 * Runs one photo at a time through a chain of filter steps and hands the result to the page,
 * either as a preview or, in a save run, to be written to disk. loadPhoto starts the loader,
 * onImageLoaded passes the picture to runFrom, and processNext starts one step per call until the
 * step lists are used up. m_stage tells where the chain stands, and a new load or preview run
 * starts only at Idle. In preview mode, requests made while busy wait in the m_pending fields
 * until runPending picks them up. In a save run (m_mode 1) the progress dialog's signals move the
 * work on from row to row.
 */
#include "tools/batch/BatchWidgetPrivate.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "common/fs/FileOperations.h"
#include "common/pickers/CoBrush.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/basic/FilterFilmGrainWorker.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/filter/FilterBlurWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterVignetteWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "image/ImageFormat.h"
#include "image/Loader.h"
#include "image/text/NameTemplateTags.h"
#include "tools/batch/BatchControlFrame.h"
#include "tools/batch/BatchSaveProgressDialog.h"
#include "browser/strip/HIconListView.h"
#include "browser/strip/TnListModel.h"
#include "tools/batch/BatchWidget.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>

namespace {
// Item data roles read from the strip's rows; the model has to answer under these same numbers.
constexpr int PathRole = 259;
constexpr int RotationRole = 263;
} // namespace

// The page must already have its control frame, because the panel is filled and connected here.
// The object gets no QObject parent, so the page does not delete it as a child.
BatchWidgetPrivate::BatchWidgetPrivate(BatchWidget* page) : QObject(nullptr), m_page(page)
{
    // IMG::Image travels as a signal argument, and Qt can queue such a signal between threads only
    // for a registered type.
    qRegisterMetaType<IMG::Image>("IMG::Image");
    m_workers = new FilterWorkerSet;
    m_workers->insert(QStringLiteral("Crop"), new FilterCropWorker(false));
    m_workers->insert(QStringLiteral("Resize"), new FilterScaleWorker);
    m_workers->insert(QStringLiteral("Rotate"), new FilterRotateWorker);
    m_workers->insert(QStringLiteral("Curve"), new FilterCurveWorker);
    m_workers->insert(QStringLiteral("Film"), new FilterFilmWorker);
    // Film and Light use the same worker class but separate instances, each found under its own
    // key.
    m_workers->insert(QStringLiteral("Light"), new FilterFilmWorker);

    BatchControlFrame* panel = m_page->controlFrame();
    struct Row {
        const char* name;
        FilterWorker* worker;
        int category, group, order;
    };
    // Each name serves twice: as the key in m_workers and as the filter name given to the panel.
    // startFilterStep looks the worker up by the step's filterName, so the two must stay equal.
    const Row rows[] = {
        {"Color", new FilterColorWorker, 0, 0, 0},
        {"Sharpen", new FilterSharpenWorker, 1, 0, 1},
        {"Bloom", new FilterBloomWorker, 1, 0, 3},
        {"Vignette", new FilterVignetteWorker, 1, 1, 0},
        {"FilmGrain", new FilterFilmGrainWorker, 1, 1, 1},
        {"Blur", new FilterBlurWorker, 1, 0, 2},
        {"DenoiseLuminance", new FilterDenoiseWorker(9, 1), 1, 0, 2},
        {"DenoiseColor", new FilterDenoiseWorker(9, 2), 1, 0, 2},
    };
    for (const Row& row : rows) {
        m_workers->insert(QLatin1String(row.name), row.worker);
        panel->addFilter(row.category, row.group, row.order, QLatin1String(row.name), row.worker->batchParameters());
    }
    panel->finishFilters();

    m_loader = new IMG::Loader(this);
    connect(m_loader, &IMG::Loader::loaded, this, &BatchWidgetPrivate::onImageLoaded);
    m_processor = new FilterProcessor(this);
    connect(m_processor, &FilterProcessor::progressChanged, this, &BatchWidgetPrivate::onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &BatchWidgetPrivate::onProcessFinished);
    // The panel is connected only after it has been filled, so signals sent while filters are
    // added start no run.
    connect(panel, &BatchControlFrame::geometryChanged, this, &BatchWidgetPrivate::onGeometryChanged);
    connect(panel, &BatchControlFrame::filterChanged, this, &BatchWidgetPrivate::onFilterChanged);
    connect(panel, &BatchControlFrame::filterRefreshed, this, &BatchWidgetPrivate::onFilterRefreshed);
    connect(panel, &BatchControlFrame::curveChanged, this, &BatchWidgetPrivate::onCurveChanged);
    connect(panel, &BatchControlFrame::filmChanged, this, &BatchWidgetPrivate::onFilmChanged);
    connect(panel, &BatchControlFrame::lightChanged, this, &BatchWidgetPrivate::onLightChanged);
}

// m_loader and m_processor are child objects and are destroyed after this body, thus after the
// workers. Their work has to be ended here, before the workers are deleted.
BatchWidgetPrivate::~BatchWidgetPrivate()
{
    // The controller thread may still hold a step of one of these workers.
    m_processor->cancelAndDrain(this, m_inFlight);
    m_loader->cancelAll();
    delete m_workers;
}

// Starts loading the photo of a row. While busy in preview mode only the latest request is kept,
// but a force asked for by an earlier one stays in effect. While busy in a save run the call does
// nothing, so callers there must have reached Idle first.
void BatchWidgetPrivate::loadPhoto(const QModelIndex& index, bool force, bool showProgress)
{
    if (m_stage != Idle) {
        if (m_mode == 0) {
            m_pendingLoad = true;
            m_pendingIndex = index;
            m_pendingForce = m_pendingForce || force;
            m_pendingProgress = showProgress;
        }
        return;
    }
    // An invalid index means there is no photo: the source, the damage mark and the shown result
    // are all cleared.
    if (!index.isValid()) {
        m_currentPath.clear();
        m_source = IMG::Image();
        emit imageLoaded(QString(), IMG::Image());
        m_page->setSourceDamaged(QString());
        m_page->setResultImage(QImage());
        return;
    }
    const QString path = index.data(PathRole).toString();
    // Without force, asking for the current photo again does nothing and leaves the stage at Idle;
    // runPending relies on this.
    if (!force && path == m_currentPath)
        return;
    m_rotation = index.data(RotationRole).toInt();
    // A save run checks the file and its target folder before loading. A refused row leaves
    // m_stage at Idle and m_currentPath unchanged, so the next row can be loaded or the run
    // stopped at once.
    if (m_mode == 1) {
        const QFileInfo info(path);
        m_sourceFileName = info.fileName();
        m_progressDialog->setFileNames(m_sourceFileName, QString());
        if (!info.exists()) {
            reportToDialog(1, QVariant());
            return;
        }
        if (!FS::fileTime(path, &m_sourceCreation, &m_sourceLastWrite)) {
            reportToDialog(5, QVariant());
            return;
        }
        m_destinationFolder = m_location.folder(info.absolutePath());
        const QFileInfo folder(m_destinationFolder);
        if (m_destinationFolder.isEmpty()) {
            reportToDialog(3, QVariant());
            return;
        }
        if (!folder.exists()) {
            // mkdir creates a single level only, so a folder whose parent is missing is reported
            // as an error too.
            if (!QDir().mkdir(m_destinationFolder)) {
                reportToDialog(4, QVariant());
                return;
            }
        } else if (folder.isSymLink() || !folder.isDir()) {
            reportToDialog(3, QVariant());
            return;
        }
    }
    m_page->showWaiting(showProgress, 500);
    m_busyShown = true;
    m_stage = Loading;
    m_currentPath = path;
    m_loader->load(path, QSize(), int(QImage::Format_ARGB32_Premultiplied), 0);
}

// Ends a load or a run. The waiting display is hidden only if this object put it up, as
// m_busyShown records.
void BatchWidgetPrivate::stopAtIdle()
{
    m_stage = Idle;
    if (m_busyShown) {
        m_busyShown = false;
        m_page->hideWaiting();
    }
}

void BatchWidgetPrivate::reportToDialog(int code, const QVariant& argument)
{
    if (m_progressDialog)
        m_progressDialog->reportError(code, argument);
}

// Takes the decoded photo and starts the full chain on it. A result that comes outside the Loading
// stage or for another path is dropped.
void BatchWidgetPrivate::onImageLoaded(QString path, IMG::Image image, QSize)
{
    if (m_stage != Loading || path != m_currentPath)
        return;
    m_loadedPath = path;
    m_source = image;
    // The loader was asked for this format; a picture that comes in another one is converted, so
    // the steps get one pixel format.
    if (m_source.image().format() != QImage::Format_ARGB32_Premultiplied && !m_source.isNull())
        m_source.setImage(m_source.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const QFileInfo info(path);
    // The tag values are set anew for each photo, in a save run too, so they belong to the photo
    // being written and not to the one shown before.
    if (EditorObjectControlItem* controller = m_page->objectController())
        controller->setTagValues(
            nameTemplateTagValues(m_source.exif(), info.absolutePath(), info.fileName(), info.lastModified()));
    emit imageLoaded(path, image);
    m_workers->resetCaches();
    // A damaged file decodes with filler rows: the preview shows them under the damage mark,
    // and a save run writes nothing for it (as the viewer's batch commands do).
    const bool damaged = !m_source.isNull() && m_source.loadStatus() == IMG::Image::LoadPartial;
    // The mark is empty for a good photo, which takes the old mark away. A failed or partial one
    // without an error text gets a general text, since an empty reason would remove the mark.
    QString mark = damaged || m_source.isNull() ? m_source.errorText() : QString();
    if ((damaged || m_source.isNull()) && mark.isEmpty())
        mark = tr("error/read");
    m_page->setSourceDamaged(mark);
    if (damaged && m_mode == 1) {
        // Idle has to come before the report: a skip from the dialog leads through saveNext to
        // loadPhoto, which ignores calls while the stage is not Idle.
        stopAtIdle();
        reportToDialog(5, m_source.errorText());
        return;
    }
    if (m_source.isNull()) {
        stopAtIdle();
        m_page->setResultImage(QImage());
        if (m_mode == 1)
            reportToDialog(5, QVariant());
        else
            runPending();
        return;
    }
    if (m_mode == 1) {
        const QDateTime taken = m_source.exif().dateTaken();
        // A photo without a valid date taken passes 0 as its time.
        const qint64 takenTime = taken.isValid() ? taken.toSecsSinceEpoch() : 0;
        m_outputFormat = m_option.format;
        QString extension;
        // A chosen format sets the extension. With none chosen the source format is kept and the
        // extension stays empty, unless that format cannot be written: RAW files and "dmxprj" then
        // become jpeg, and other formats are reported with their extension, so "a.xyz" gives
        // "XYZ".
        if (!m_outputFormat.isEmpty()) {
            extension = IMG::formatExtension(m_outputFormat);
        } else {
            m_outputFormat = m_source.format;
            bool raw = false;
            const bool writable = IMG::canWriteFormat(m_outputFormat, &raw);
            raw = raw || IMG::isRawFile(path);
            if (!writable) {
                if (!raw && m_outputFormat != QLatin1String("dmxprj")) {
                    stopAtIdle();
                    const int dot = path.lastIndexOf(QLatin1Char('.'));
                    reportToDialog(7, dot < 0 ? QString() : path.mid(dot + 1).toUpper());
                    return;
                }
                m_outputFormat = QStringLiteral("jpeg");
                extension = IMG::formatExtension(m_outputFormat);
            }
        }
        m_destinationFileName = m_name.fileName(m_sourceFileName, extension, m_sourceCreation, takenTime);
        m_progressDialog->setFileNames(m_sourceFileName, m_destinationFileName);
    }
    // These caches hold the previous photo. Clearing the two is enough, as runFrom tests them
    // before it looks at the curve and film caches.
    m_geometryCache = QImage();
    m_filterCache = QImage();
    runFrom(Geometry, false);
}

// Reads all settings from the panel and runs the chain from the given stage on. The stage values
// must grow in chain order and none may be 0, because 0 in m_pendingStage means that nothing
// waits. Panel changes pass showBusy as true; a freshly loaded photo passes false, as its stage is
// still Loading.
void BatchWidgetPrivate::runFrom(int stage, bool showBusy)
{
    if (showBusy) {
        if (m_stage != Idle || (m_mode == 1)) {
            // A run or a load is under way: this request runs when it ends.
            m_pendingStage = m_pendingStage == 0 ? stage : qMin(m_pendingStage, stage);
            return;
        }
        // Without a photo the request can be dropped, because the next load runs the whole chain
        // with the panel's settings of that moment.
        if (!hasImage())
            return;
        if (m_page->isWaiting())
            return;
        m_page->showWaiting(true, 500);
        m_busyShown = true;
    }
    // This run reads the panel now, so waiting requests from this stage on are covered by it.
    if (m_pendingStage >= stage)
        m_pendingStage = 0;
    m_lastStartStage = stage;
    m_runSteps.clear();
    m_progressValue = 0;
    m_stage = stage;
    m_geometryCount = 0;
    m_geometrySteps.clear();
    BatchControlFrame* panel = m_page->controlFrame();
    const QRect sourceRect(QPoint(0, 0), m_source.size());
    const QRect crop = panel->cropRect(sourceRect);
    QVariantMap resizeParameters;
    const QSize target = panel->resizeTarget(crop.size(), resizeParameters);
    // An untouched crop equals the source rectangle and adds no step.
    if (crop != sourceRect) {
        QVariantMap p;
        p.insert(QStringLiteral("rect"), crop);
        p.insert(QStringLiteral("backgroundBrush"), CoBrush(QColor(Qt::black), QString(), 0).toString());
        m_geometrySteps.append(ActionProperty(QStringLiteral("Crop"), p));
    }
    if (m_source.size() != target) {
        ActionProperty resize(QStringLiteral("Resize"), QVariantMap());
        resize[QStringLiteral("size")] = target;
        resize.insert(resizeParameters);
        m_geometrySteps.append(resize);
    }
    // Rotation follows cropping and resizing, so the crop rectangle and the target size refer to
    // the photo before it is turned.
    if (m_rotation != 0) {
        QVariantMap p;
        p.insert(QStringLiteral("angle"), m_rotation);
        m_geometrySteps.append(ActionProperty(QStringLiteral("Rotate"), p));
    }
    m_workers->setImageSize(target);
    m_group0Count = m_curveCount = m_filmCount = m_lightCount = m_group1Count = 0;
    m_group0Steps = panel->filterList(0);
    m_curveSteps = panel->curveList();
    m_filmSteps = panel->filmActions();
    // The panel's own names are replaced by the worker keys, so m_runSteps lists these steps as
    // Film and Light.
    for (ActionProperty& a : m_filmSteps)
        a.setName(QStringLiteral("Film"));
    m_lightSteps = panel->lightActions();
    for (ActionProperty& a : m_lightSteps)
        a.setName(QStringLiteral("Light"));
    m_group1Steps = panel->filterList(1);

    const QImage source = m_source.image();
    // Starts over from the unprocessed source. It serves Geometry requests and is the fallback
    // when no geometry result is cached.
    auto restart = [this, &source] {
        m_stage = Geometry;
        m_lastStartStage = Geometry;
        m_workers->resetCaches();
        processNext(source);
    };
    if (stage <= Geometry) {
        restart();
    } else if (stage == Group0) {
        if (m_geometryCache.isNull())
            restart();
        else
            processNext(m_geometryCache);
    } else {
        // Each cache is the output of one stage and the input of the next. The run starts at the
        // requested stage if all caches before it exist, otherwise at the first stage whose result
        // is missing. For example, LightStage with no m_curveCache starts at CurveStage from
        // m_filterCache.
        if (m_geometryCache.isNull()) {
            restart();
        } else if (m_filterCache.isNull()) {
            m_stage = m_lastStartStage = Group0;
            processNext(m_geometryCache);
        } else if (stage == CurveStage) {
            processNext(m_filterCache);
        } else if (m_curveCache.isNull()) {
            m_stage = m_lastStartStage = CurveStage;
            processNext(m_filterCache);
        } else if (stage == FilmStage) {
            processNext(m_curveCache);
        } else if (m_filmCache.isNull()) {
            m_stage = m_lastStartStage = FilmStage;
            processNext(m_curveCache);
        } else {
            m_stage = m_lastStartStage = LightStage;
            processNext(m_filmCache);
        }
    }
}

// Hands one step to the processor; the result comes back through onProcessFinished. m_inFlight
// goes up here and down there, and the destructor passes it on when draining.
void BatchWidgetPrivate::startStep(const QString& workerName, const QImage& image, const ActionProperty& action)
{
    m_runSteps.append(action.name());
    ++m_inFlight;
    m_processor->process(m_workers->worker(workerName), image, action, 0, 0, 100);
}

void BatchWidgetPrivate::startFilterStep(const BatchFilterStep& step, const QImage& image)
{
    FilterWorker* worker = m_workers->worker(step.filterName);
    // A name without a worker gives an empty action.
    ActionProperty action = worker ? worker->propertyFromBatchParameters(step.parameterList) : ActionProperty();
    action.setName(step.filterName);
    startStep(step.filterName, image, action);
}

// Starts the next step on the image, or finishes the run. When a stage has no steps left, the
// image is stored as its result and falls through as input to the next stage. With a crop as the
// only step, the first call starts Crop; the second finds every list used up, fills all four
// caches with the cropped image and shows it. With no steps at all, the source is shown at once.
void BatchWidgetPrivate::processNext(const QImage& image)
{
    switch (m_stage) {
    case Geometry:
        if (m_geometryCount < m_geometrySteps.size()) {
            const ActionProperty& step = m_geometrySteps[m_geometryCount++];
            startStep(step.name(), image, step);
            return;
        }
        m_stage = Group0;
        m_geometryCache = image;
        Q_FALLTHROUGH();
    case Group0:
        if (m_group0Count < m_group0Steps.size()) {
            startFilterStep(m_group0Steps[m_group0Count++], image);
            return;
        }
        m_stage = CurveStage;
        m_filterCache = image;
        Q_FALLTHROUGH();
    case CurveStage:
        if (m_curveCount < m_curveSteps.size()) {
            ActionProperty curve(QStringLiteral("Curve"), QVariantMap());
            curve.insert(m_curveSteps[m_curveCount++]);
            startStep(QStringLiteral("Curve"), image, curve);
            return;
        }
        m_stage = FilmStage;
        m_curveCache = image;
        Q_FALLTHROUGH();
    case FilmStage:
        if (m_filmCount < m_filmSteps.size()) {
            startStep(QStringLiteral("Film"), image, m_filmSteps[m_filmCount++]);
            return;
        }
        m_stage = LightStage;
        m_filmCache = image;
        Q_FALLTHROUGH();
    case LightStage:
        if (m_lightCount < m_lightSteps.size()) {
            startStep(QStringLiteral("Light"), image, m_lightSteps[m_lightCount++]);
            return;
        }
        // The light result is not cached; later runs start from m_filmCache at the latest.
        m_stage = Group1;
        Q_FALLTHROUGH();
    case Group1:
        if (m_group1Count < m_group1Steps.size()) {
            startFilterStep(m_group1Steps[m_group1Count++], image);
            return;
        }
        break;
    // A result that arrives while no chain is running is ignored.
    default:
        return;
    }
    // Idle comes first, since saving and waiting requests go on from here and loadPhoto needs that
    // stage.
    stopAtIdle();
    m_page->setResultImage(image);
    if (m_mode == 1) {
        // A stop asked for during the chain takes effect here: the photo just finished is shown
        // but not written. m_mode must be 0 before showCurrentAgain, because runPending does
        // nothing in a save run.
        if (m_stopRequested) {
            m_progressDialog->hide();
            m_page->hideWaiting();
            m_mode = 0;
            showCurrentAgain();
        } else {
            saveCurrent();
        }
        return;
    }
    runPending();
}

// Starts what was asked for while busy, the load before the stage. If the waiting load turns out
// to be the photo already shown, no load starts and the waiting stage still runs on that photo.
void BatchWidgetPrivate::runPending()
{
    if (m_stage != Idle || m_mode != 0)
        return;
    if (m_pendingLoad) {
        const QPersistentModelIndex index = m_pendingIndex;
        const bool force = m_pendingForce;
        m_pendingLoad = false;
        m_pendingForce = false;
        // The row may have gone since the request was made. If other rows remain, nothing is
        // loaded in its place.
        if (index.isValid())
            loadPhoto(index, force, m_pendingProgress);
        else if (m_page->strip()->model()->rowCount() == 0)
            loadPhoto(QModelIndex(), true, false); // the list was emptied while a photo loaded
        // A new photo runs the whole chain with the panel as it is when it arrives.
        if (m_stage == Loading) {
            m_pendingStage = 0;
            return;
        }
    }
    if (m_pendingStage != 0) {
        const int stage = m_pendingStage;
        m_pendingStage = 0;
        runFrom(stage, true);
    }
}

void BatchWidgetPrivate::onProcessFinished(QImage image, ActionProperty, int)
{
    if (m_inFlight > 0)
        --m_inFlight;
    processNext(image);
}

void BatchWidgetPrivate::onProgressChanged(int p)
{
    const int total = m_geometrySteps.size() + m_group0Steps.size() + m_curveSteps.size() + m_filmSteps.size() +
                      m_lightSteps.size() + m_group1Steps.size();
    const int started = m_geometryCount + m_group0Count + m_curveCount + m_filmCount + m_lightCount + m_group1Count;
    // The started count includes the step that is running now.
    const int value = overallProgress(started, total, p);
    m_progressValue = value;
    if (m_mode == 0)
        m_page->setWaitingProgress(value);
    else if (m_progressDialog)
        m_progressDialog->setProgress(m_saveIndex - 1, value);
}

// Turns the progress of the running step into that of the whole run, kept within 0 and 100. With 2
// of 4 steps started and the second at 50, it gives (200 + 50 - 100) / 4 = 37. No steps at all
// returns the step's own percentage.
int BatchWidgetPrivate::overallProgress(int started, int total, int percent)
{
    if (total <= 0)
        return percent;
    return qBound(0, (started <= 0 ? percent : started * 100 + percent - 100) / total, 100);
}

void BatchWidgetPrivate::onGeometryChanged()
{
    runFrom(Geometry, true);
}

void BatchWidgetPrivate::onFilterChanged(int group)
{
    // Any other group goes in at CurveStage with m_filterCache, so the group 0 filters are not run
    // again, while curve, film and light are.
    runFrom(group == 0 ? Group0 : CurveStage, true);
}

void BatchWidgetPrivate::onFilterRefreshed()
{
    runFrom(Group0, true);
}

void BatchWidgetPrivate::onCurveChanged()
{
    runFrom(CurveStage, true);
}

void BatchWidgetPrivate::onFilmChanged()
{
    runFrom(FilmStage, true);
}

void BatchWidgetPrivate::onLightChanged()
{
    runFrom(LightStage, true);
}

// Starts a save run over all rows of the model; the call is ignored while a photo is loading, a
// chain is running or another run is on. The configurations are kept as members, so nextSerial
// advances this run's own copy.
void BatchWidgetPrivate::saveAll(const SaveLocationConfig& location, const SaveNameConfig& name,
                                 const SaveOptionConfig& option)
{
    if (m_mode == 1 || m_stage != Idle)
        return;
    m_mode = 1;
    m_saveIndex = 0;
    m_location = location;
    m_name = name;
    m_option = option;
    if (!m_progressDialog) {
        m_progressDialog = new BatchSaveProgressDialog(m_page);
        connect(m_progressDialog, &BatchSaveProgressDialog::success, this, &BatchWidgetPrivate::onSaveSuccess);
        connect(m_progressDialog, &BatchSaveProgressDialog::skip, this, &BatchWidgetPrivate::onSaveSkip);
        connect(m_progressDialog, &BatchSaveProgressDialog::stop, this, &BatchWidgetPrivate::onSaveStop);
    }
    m_progressDialog->start(m_page->model()->rowCount());
    m_progressDialog->show();
    m_stopRequested = false;
    m_firstSavedPath.clear();
    m_page->showWaiting(false, -1);
    if (EditorObjectControlItem* controller = m_page->objectController())
        controller->clearSelection();
    saveNext();
}

// Moves on to the next row or ends the run. Once raised, m_saveIndex is the row number counted
// from 1. An empty list ends at once, with no saved path to show.
void BatchWidgetPrivate::saveNext()
{
    QAbstractItemModel* model = m_page->model();
    if (m_saveIndex < model->rowCount()) {
        ++m_saveIndex;
        loadPhoto(model->index(m_saveIndex - 1, 0), true, false);
        return;
    }
    finishSaving(true);
}

void BatchWidgetPrivate::saveCurrent()
{
    IMG::Image out(m_page->renderResult());
    // Formats other than jpeg and webp pass -1 in place of a quality setting.
    int quality = -1;
    if (m_outputFormat == QLatin1String("jpeg"))
        quality = m_option.jpegQuality;
    else if (m_outputFormat == QLatin1String("webp"))
        quality = m_option.webpQuality;
    if (m_option.keepExif)
        out.setExif(m_source.exif());
    if (m_option.dpiEnabled)
        out.setDpi(m_option.dpi, m_option.dpi);
    else
        out.setDpi(m_source.dpi());
    const QString path = m_destinationFolder + QLatin1Char('/') + m_destinationFileName;
    // The dialog reports the outcome by its signals; success and skip continue with the next row.
    m_progressDialog->saveFile(m_saveIndex - 1, out, path, m_outputFormat, quality, m_option.keepFileTime,
                               m_sourceCreation, m_sourceLastWrite);
}

void BatchWidgetPrivate::onSaveSuccess()
{
    // A signal that comes after the run has ended must not start another row.
    if (m_mode != 1)
        return;
    // Only the first written file is remembered, for the dialog shown at the end of the run.
    if (m_firstSavedPath.isEmpty())
        m_firstSavedPath = m_destinationFolder + QLatin1Char('/') + m_destinationFileName;
    m_name.nextSerial();
    saveNext();
}

void BatchWidgetPrivate::onSaveSkip()
{
    if (m_mode != 1)
        return;
    // Skipped rows advance the serial as well, so it follows the rows handled and not the files
    // written.
    m_name.nextSerial();
    saveNext();
}

void BatchWidgetPrivate::onSaveStop()
{
    if (m_mode != 1)
        return;
    // At Idle, such as while the dialog reports an error, no chain end will follow, so the run is
    // closed here. Otherwise the flag waits for the end of the chain in processNext. Neither way
    // shows the dialog with the first saved file.
    if (m_stage == Idle) {
        m_progressDialog->hide();
        m_page->hideWaiting();
        m_mode = 0;
        showCurrentAgain();
        return;
    }
    m_stopRequested = true;
}

void BatchWidgetPrivate::finishSaving(bool showResult)
{
    m_progressDialog->hide();
    m_page->hideWaiting();
    // Preview mode is restored before the modal dialog opens, because exec runs its own event loop
    // in which loads and panel changes can arrive.
    m_mode = 0;
    if (showResult && !m_firstSavedPath.isEmpty()) {
        auto* dialog = new ShowInFinderDialog(m_firstSavedPath, m_page->window());
        dialog->exec();
        dialog->deleteLater();
    }
    showCurrentAgain();
}

void BatchWidgetPrivate::showCurrentAgain()
{
    // Saving ran every row through the view; the preview goes back to the strip's current
    // photo (loaded again only when the last saved one was another).
    if (!m_pendingLoad) {
        m_pendingLoad = true;
        m_pendingIndex = m_page->strip()->currentIndex();
        m_pendingProgress = true;
    }
    runPending();
}
