/*
 * Cuts a kernel run into bands for the controller, and holds the preset handling and image helpers
 * that concrete workers share. The run methods choose an axis and its length, dispatch turns that
 * length into one parameter map per band, and the controller's runRequest blocks until the bands
 * are done. That wait is what lets callers keep requests, flags and tables on their own stack.
 * Without a controller, a worker runs no kernel, reports no progress and never counts as
 * cancelled.
 */
#include "editor/filter/FilterWorker.h"

#include <QCoreApplication>

#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/ImageUtil.h"
#include "editor/filter/SmoothScale.h"


#include <algorithm>
#include <cmath>

FilterWorker::FilterWorker() = default;

FilterWorker::~FilterWorker()
{
    delete m_preset;
}

QImage FilterWorker::prepareSource(const QImage& source)
{
    return premultipliedArgb(source);
}

void FilterWorker::resetCache(const QVariant&)
{
}

QSize FilterWorker::imageSize() const
{
    return m_preset ? m_preset->imageSize() : QSize(0, 0);
}

// Without a preset the size is dropped, and imageSize goes on answering 0 x 0.
void FilterWorker::setImageSize(const QSize& size)
{
    if (m_preset)
        m_preset->setImageSize(size);
}

ActionProperty FilterWorker::presetProperty()
{
    return ActionProperty();
}

QList<FilterBatchParameter*> FilterWorker::batchParameters()
{
    return {};
}

ActionProperty FilterWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>&)
{
    return ActionProperty();
}

// Level i is stored as i + 1 so that 0 stays free for the no-change entry: three levels carry the
// data 1, 2 and 3. Separators carry an invalid QVariant.
FilterBatchComboParameter* FilterWorker::presetBatchParameter(const QString& title) const
{
    QList<FilterBatchComboParameter::Item> items{{QString(), 0}};
    if (m_preset) {
        for (int i = 0; i < m_preset->levelCount(); ++i) {
            if (m_preset->hasSeparatorAt(i))
                items.append({QString(), QVariant()});
            // Level names are translation keys ("option/low"), as on the preset menus.
            const QString name = m_preset->levelName(i, true);
            items.append({QCoreApplication::translate("FilterWorker", name.toUtf8().constData()), i + 1});
        }
    }
    return new FilterBatchComboParameter(QStringLiteral("amount"), title, items);
}

// Undoes the shift of presetBatchParameter, so data 3 selects level 2. Only the first parameter is
// read; with an empty list or no preset the current level stays as it was.
ActionProperty FilterWorker::presetFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    if (parameters.isEmpty() || !m_preset)
        return presetProperty();
    const auto* combo = dynamic_cast<const FilterBatchComboParameter*>(parameters.first());
    const int v = combo ? combo->currentData().toInt() : 0;
    // The no-change entry gives the level -1, kept so the choice stays selected.
    m_preset->setCurrentLevel(v - 1);
    return presetProperty();
}

// Takes ownership: the old preset is deleted, so pointers got from preset() before this call go
// stale. Passing the current preset again must change nothing, or it would be deleted and then
// kept.
void FilterWorker::setPreset(FilterWorkerPreset* preset)
{
    if (preset == m_preset)
        return;
    delete m_preset;
    m_preset = preset;
}

void FilterWorker::resetPreset()
{
    if (m_preset)
        m_preset->setCurrentLevel(m_preset->defaultLevel());
}

// A GPU error counts as a cancel here, so a worker that polls this stops early; processImage then
// tells the two apart and may repeat the run on the CPU.
bool FilterWorker::isCanceled() const
{
    if (!m_controller)
        return false;
    return m_controller->isCanceled() || (m_controller->isGpuRun() && m_controller->gpuErrors() > 0);
}

void FilterWorker::setProgress(int value)
{
    if (m_controller)
        m_controller->emitProgressChanged(value);
}

int FilterWorker::threadCount() const
{
    return m_controller ? m_controller->threadCount() : 1;
}

// Each band's end is the next band's start, and the last band ends at count to take the remainder.
// Three bands of 3 over a count of 10 get 0 to 3, 3 to 6 and 6 to 10.
void FilterWorker::dispatch(FilterThreadWorkerReq* request, const QVariantMap& parameters, int count,
                            const char* startKey, const char* endKey, int pass, int progressFrom, int progressTo)
{
    const int size = request->resetBands(threadCount(), count, progressFrom, progressTo);
    const QString start = QString::fromLatin1(startKey);
    const QString end = QString::fromLatin1(endKey);
    for (int i = 0; i < request->bandCount; ++i) {
        QVariantMap band = parameters;
        band.insert(QStringLiteral("threadIndex"), i);
        // Single-pass runs use pass 0 and leave the key out; rows followed by columns use 1 and 2.
        if (pass > 0)
            band.insert(QStringLiteral("pass"), pass);
        band.insert(start, i * size);
        band.insert(end, i == request->bandCount - 1 ? count : (i + 1) * size);
        request->bands.append(band);
    }
    // With no bands or no controller the destination is left as it was.
    if (request->bandCount > 0 && m_controller)
        m_controller->runRequest(request);
}

void FilterWorker::runKernelN(FilterThreadWorkerReq* request, const QVariantMap& parameters, int count,
                              int progressFrom, int progressTo)
{
    dispatch(request, parameters, count, "startN", "endN", 0, progressFrom, progressTo);
}

void FilterWorker::runKernelRows(FilterThreadWorkerReq* request, const QVariantMap& parameters, bool useSource,
                                 int progressFrom, int progressTo)
{
    // The choice matters when the two images differ in size: the bands must cover the rows of the
    // image the kernel walks through, as scaleDownForProcessing does with its destination.
    const int count = useSource ? request->srcHeight : request->dstHeight;
    dispatch(request, parameters, count, "startY", "endY", 0, progressFrom, progressTo);
}

void FilterWorker::runKernelColumns(FilterThreadWorkerReq* request, const QVariantMap& parameters, bool useSource,
                                    int progressFrom, int progressTo)
{
    const int count = useSource ? request->srcWidth : request->dstWidth;
    dispatch(request, parameters, count, "startX", "endX", 0, progressFrom, progressTo);
}

void FilterWorker::runBlurKernel(const QImage& source, QImage& result, const QVariant& radius, int progressFrom,
                                 int progressTo)
{
    // Passed by address to both passes, so what the kernel leaves in it during the row pass is
    // still there for the column pass.
    QImage temp;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blur");
    request.setImages(source, result);
    const QVariantMap band{{QStringLiteral("radius"), radius},
                           {QStringLiteral("tempImage"), QVariant::fromValue(static_cast<void*>(&temp))}};
    runKernelRowsThenColumns(&request, band, true, progressFrom, progressTo);
}

void FilterWorker::runKernelRowsThenColumns(FilterThreadWorkerReq* request, const QVariantMap& parameters,
                                            bool useSource, int progressFrom, int progressTo)
{
    // Each pass gets half of the progress range: 0 to 100 splits at 50, and 50 to 100 splits at
    // 75.
    const int middle = progressFrom + (progressTo - progressFrom) / 2;
    // Tells a kernel that its column pass follows, so it may finish the work in the row pass;
    // one that did says so through "columnsDone".
    bool columnsDone = false;
    QVariantMap both = parameters;
    both.insert(QStringLiteral("rowsThenColumns"), true);
    // The flag is a local reached through a pointer. It is read only after dispatch has waited for
    // the row bands, so no band is still writing it.
    both.insert(QStringLiteral("columnsDone"), QVariant::fromValue(static_cast<void*>(&columnsDone)));
    const int rows = useSource ? request->srcHeight : request->dstHeight;
    dispatch(request, both, rows, "startY", "endY", 1, progressFrom, middle);
    if (columnsDone) {
        // Its bands would only step their progress to the end of the range.
        if (m_controller && !isCanceled())
            m_controller->emitProgressChanged(progressTo);
        return;
    }
    const int columns = useSource ? request->srcWidth : request->dstWidth;
    dispatch(request, both, columns, "startX", "endX", 2, middle, progressTo);
}

// Only the shorter side is compared with 960: 4000 x 3000 has the ratio 3.125 and becomes 1280 x
// 960, while 5000 x 800 keeps its size. A square image takes the second branch.
QImage FilterWorker::scaleDownForProcessing(const QImage& source, int progressFrom, int progressTo)
{
    const int w = source.width(), h = source.height();
    int newWidth = w, newHeight = h;
    // Ratios in single precision, rounded half away from zero.
    if (w < h && w > 960) {
        newWidth = 960;
        newHeight = int(std::round(float(h) / (float(w) / 960.0f)));
    } else if (w >= h && h > 960) {
        newWidth = int(std::round(float(w) / (float(h) / 960.0f)));
        newHeight = 960;
    }
    const QImage input = premultipliedArgb(source);
    // The deep copy lets the caller write into the result without touching the source.
    if (newWidth == w && newHeight == h)
        return input.copy();
    QImage destination(newWidth, newHeight, QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull() || input.isNull())
        return QImage();
    ScaleInfo* info = calcScaleInfo(input, w, h, newWidth, newHeight, true);
    if (!info)
        return QImage();
    FilterThreadWorkerReq request;
    // The smooth scale that runs on a prepared table.
    request.name = QStringLiteral("ScaleQt");
    request.setImages(input, destination);
    // QVariant copies the pointer stored at &info, so the kernel receives the table itself and not
    // the address of this local. The bands split the destination's rows, hence false.
    runKernelRows(&request, {{QStringLiteral("scaleInfo"), QVariant(QMetaType::VoidStar, &info)}}, false,
                  progressFrom, progressTo);
    // The bands read the table, so it can be freed only after runKernelRows has returned.
    freeScaleInfo(info);
    return destination;
}
