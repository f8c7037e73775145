#pragma once

#include "KernelTestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QSignalSpy>

#include <functional>

// Asks its own run to stop, then runs one kernel as a single band over every row on a band
// context of that run, so the kernel sees the cancel from its first row on.
class CancelingKernelWorker : public FilterWorker {
public:
    FilterProcessor* processor = nullptr;
    std::function<void(FilterThreadWorker*)> body;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        controller()->cancel(processor);
        FilterThreadWorkerController band(0, controller());
        body(band.worker());
        return image;
    }
};

// Runs body(worker) in a cancelable filter run that is canceled before it starts.
inline bool runCanceled(const std::function<void(FilterThreadWorker*)>& body)
{
    FilterProcessor processor;
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(1);
    controller.registerProcessor(&processor);
    CancelingKernelWorker worker;
    worker.processor = &processor;
    worker.body = body;
    controller.processImage(&processor, &worker, solid(1, 1, 0xff000000u), ActionProperty("Cancel", {}), 1, 0, 100);
    const bool done = !finished.isEmpty() || finished.wait(20000);
    controller.forgetProcessor(&processor);
    return done;
}

// One band over all rows of source into destination, run on the given band context.
inline void runSingleBand(FilterThreadWorker* worker, const QString& name, const QImage& source, QImage& destination,
                          const QVariantMap& parameters, const char* startKey = "startY",
                          const char* endKey = "endY", int count = -1)
{
    FilterThreadWorkerReq req;
    req.name = name;
    req.setImages(source, destination);
    req.bandCount = req.activeBands = 1;
    QVariantMap band = parameters;
    band.insert(QLatin1String(startKey), 0);
    band.insert(QLatin1String(endKey), count < 0 ? source.height() : count);
    band.insert(QStringLiteral("threadIndex"), 0);
    req.bands << band;
    worker->runWorker(&req, 0);
}

namespace CancelTest {

struct Result {
    QImage image;
    bool cancelled = false;
};

// One band of a kernel over the whole image (rows, or columns) in a run canceled before it
// starts; destination is the starting content, which what the kernel did not reach keeps.
inline Result run(const QString& kernel, const QImage& source, const QVariantMap& parameters, bool columns,
                  const QImage& destination)
{
    Result r;
    r.image = destination;
    r.image.detach();
    runCanceled([&](FilterThreadWorker* worker) {
        r.cancelled = worker->isCanceled();
        runSingleBand(worker, kernel, source, r.image, parameters, columns ? "startX" : "startY",
                      columns ? "endX" : "endY", columns ? source.width() : source.height());
    });
    return r;
}

} // namespace CancelTest
