/*
 * Runs a list of filter steps in two passes and applies the combined colour mapping at the end.
 * The first pass sends an identity HALD picture through the steps that take part in it, the second
 * sends the photo through the steps that need real pixels, and both use the same lambda to pick
 * worker and parameters. The table read from the HALD picture then maps the second pass's result.
 * Registered workers are owned by the hash and share this worker's controller while they run.
 */
#include "editor/workers/Filter3DlutManagerWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/Lut3D.h"

#include <QVariantList>

#include <cmath>

Filter3DlutManagerWorker::Filter3DlutManagerWorker() = default;

Filter3DlutManagerWorker::~Filter3DlutManagerWorker()
{
    for (const Entry& entry : qAsConst(m_workers))
        delete entry.worker;
}

void Filter3DlutManagerWorker::registerWorker(const QString& name, FilterWorker* worker, int kind)
{
    FilterWorker* previous = m_workers.value(name).worker;
    m_workers.insert(name, Entry{worker, kind});
    // The old worker goes only after its entry is replaced, and registering the same pointer
    // again, for instance with a new kind, must not delete it.
    if (previous && previous != worker)
        delete previous;
}

FilterWorker* Filter3DlutManagerWorker::registeredWorker(const QString& name) const
{
    return m_workers.value(name).worker;
}

int Filter3DlutManagerWorker::kind(const QString& name) const
{
    return m_workers.value(name).kind;
}

void Filter3DlutManagerWorker::resetCache(const QVariant&)
{
    for (const Entry& entry : qAsConst(m_workers)) {
        if (entry.worker)
            entry.worker->resetCache(QVariant());
    }
}

QImage Filter3DlutManagerWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    QImage working = image.copy();
    // Keeps the photo as it was before any step; colour parts get its address as "orgImage", since
    // the picture they draw on is only the HALD. The pointer is good only during this call.
    const QImage original = working;
    // Made when a colour part first draws on it: left untouched it is the identity, which reads
    // back as no change, so a list of picture parts alone skips reading its 512 x 512 pixels.
    QImage hald;
    const QVariantList list = parameters.value(QStringLiteral("filterList")).toList();

    // The worker registered for an entry and the parameters it is to get; null when the entry is
    // passed over in this pass.
    const auto take = [this](const QVariant& value, bool haldPass, QVariantMap* stepParameters) -> FilterWorker* {
        const QVariantMap entry = value.toMap();
        *stepParameters = entry.value(QStringLiteral("parameters")).toMap();
        // A step with no parameters is skipped in both passes, even when its worker is registered.
        if (stepParameters->isEmpty())
            return nullptr;
        const auto found = m_workers.constFind(entry.value(QStringLiteral("id")).toString());
        if (found == m_workers.constEnd() || !found->worker)
            return nullptr;
        // HaldOnly steps sit out the real pass and RealOnly steps the HALD pass; HaldAndReal steps
        // pass both times and learn the current one from "lut3dmode".
        if (found->kind == (haldPass ? RealOnly : HaldOnly))
            return nullptr;
        found->worker->setController(controller());
        if (found->kind == HaldAndReal)
            stepParameters->insert(QStringLiteral("lut3dmode"),
                                   haldPass ? QStringLiteral("hald") : QStringLiteral("real"));
        return found->worker;
    };

    // Colour parts first, on the identity picture: their order among themselves is the list's.
    for (const QVariant& value : list) {
        if (isCanceled())
            return QImage();
        QVariantMap stepParameters;
        FilterWorker* worker = take(value, true, &stepParameters);
        if (!worker)
            continue;
        stepParameters.insert(QStringLiteral("orgImage"),
                              QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&original))));
        if (hald.isNull())
            hald = makeHaldImage(1);
        // Start and end of the progress range are equal, so this pass claims no share of the
        // progress.
        const QImage next = worker->process(hald, stepParameters, progressFrom, progressFrom);
        // A worker that gives nothing back leaves the table as the earlier ones made it.
        if (!next.isNull())
            hald = next;
    }

    // The extra share is for applying the table. From 0 to 100 with three entries a step is 25; if
    // only two of them run here, the table pass covers 50 to 100.
    const double step = double(progressTo - progressFrom) / double(list.size() + 1);
    double position = progressFrom;
    for (const QVariant& value : list) {
        if (isCanceled())
            return QImage();
        QVariantMap stepParameters;
        FilterWorker* worker = take(value, false, &stepParameters);
        if (!worker)
            continue;
        const int from = int(std::trunc(position)), to = int(std::trunc(position + step));
        const QImage next = worker->process(working, stepParameters, from, to);
        // A null result keeps the picture of the previous step, so one failing part does not lose
        // the others' work.
        if (!next.isNull())
            working = next;
        if (controller())
            controller()->emitProgressChanged(to);
        position += step;
    }
    if (isCanceled())
        return QImage();

    Lut3D lut;
    QImage result = working;
    // For a list of colour A, blur, colour B the photo is blurred first and then gets A and B
    // together through the table. If no part drew on the HALD picture or it cannot be read back,
    // the second pass's picture is returned as it is.
    if (!hald.isNull() && lut.fromHaldImage(hald)) {
        const QImage source = working.format() == QImage::Format_ARGB32_Premultiplied
                                      ? working
                                      : working.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        result = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return result;
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Lut3D");
        request.setImages(source, result);
        // lut is handed over as a bare pointer to a local, so the rows must be finished before
        // this function returns.
        runKernelRows(&request, {{"lut", QVariant::fromValue(static_cast<void*>(&lut))}}, true,
                      int(std::trunc(position)), progressTo);
    }
    if (controller())
        controller()->emitProgressChanged(progressTo);
    return result;
}
