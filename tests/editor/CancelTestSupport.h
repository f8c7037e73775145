#pragma once

#include "KernelTestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <QImage>
#include <QVariantMap>

namespace CancelTest {

// Runs one band of a kernel over the whole image while the running filter has been asked to
// stop, so a kernel that polls finishes its first row or column and returns.
class CancelledBandWorker : public FilterWorker {
public:
    FilterWorkerController* controller = nullptr;
    FilterProcessor* processor = nullptr;
    QString kernel;
    bool columns = false;
    QImage destination;
    bool sawCancel = false;

    QImage process(const QImage& image, const QVariantMap& parameters, int, int) override
    {
        controller->cancel(processor);
        sawCancel = controller->isCanceled();
        FilterThreadWorkerController band(0, controller);
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, destination);
        req.bandCount = 1;
        req.activeBands = 1;
        QVariantMap b = parameters;
        b.insert(columns ? QStringLiteral("startX") : QStringLiteral("startY"), 0);
        b.insert(columns ? QStringLiteral("endX") : QStringLiteral("endY"), columns ? image.width() : image.height());
        req.bands.append(b);
        band.worker()->runWorker(&req, 0);
        return destination;
    }
};

struct Result {
    QImage image;
    bool cancelled = false;
};

// destination is the starting content; what the kernel did not reach keeps it.
inline Result run(const QString& kernel, const QImage& source, const QVariantMap& parameters, bool columns,
                  const QImage& destination)
{
    FilterWorkerController controller(1);
    FilterProcessor processor;
    controller.registerProcessor(&processor);
    CancelledBandWorker worker;
    worker.controller = &controller;
    worker.processor = &processor;
    worker.kernel = kernel;
    worker.columns = columns;
    worker.destination = destination;
    worker.destination.detach();
    controller.processImage(&processor, &worker, source, ActionProperty(kernel, parameters), 1, 0, 100);
    controller.forgetProcessor(&processor);
    return {worker.destination, worker.sawCancel};
}

} // namespace CancelTest
