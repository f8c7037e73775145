#pragma once

#include "KernelTestSupport.h"
#include "TestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuDevice.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QImage>
#include <QSize>
#include <QtTest>
#include <QVariantMap>

#include <atomic>

namespace GpuTest {

// Admits pocl's CPU device, as the tests of the OpenCL road need it.
inline void allowCpuDevice(bool on)
{
    if (on)
        qputenv("DMX_OPENCL_ALLOW_CPU", "1");
    else
        qunsetenv("DMX_OPENCL_ALLOW_CPU");
}

// Whether a runner can find a device now (with the current environment and settings).
inline bool deviceFound()
{
    return chooseGpuDevice(GpuDeviceTable::installed()).isValid();
}


// Every case starts with the CPU device admitted and no pixel limit (one piece).
inline void startCase()
{
    allowCpuDevice(true);
    GpuKernelRunner::setDefaultPixelLimit(0);
}

// Columns w, h and limit: the sizes and per-piece pixel limits a GPU case runs at, one piece and
// several with a short last piece (the limit gives w * h / limit + 1 pieces of the rows). Rows
// are named "<name> WxH in N pieces", or without the name when there is none.
inline void addSizeRows(const char* name = nullptr)
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("limit");
    for (QSize s : {QSize(1, 1), QSize(7, 5), QSize(33, 21)}) {
        for (int pieces : {1, 3, 6}) {
            if (pieces > s.height())
                continue;
            const int limit = pieces == 1 ? 0 : qMax(1, s.width() * s.height() / (pieces - 1) - 1);
            if (name)
                QTest::addRow("%s %dx%d in %d pieces", name, s.width(), s.height(), pieces)
                        << s.width() << s.height() << limit;
            else
                QTest::addRow("%dx%d in %d pieces", s.width(), s.height(), pieces) << s.width() << s.height() << limit;
        }
    }
}

// A one-kernel worker that counts its runs: a second run is the controller's CPU rerun.
class CountingKernelWorker : public KernelWorker {
public:
    std::atomic<int> runs{0};
    QImage last;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        ++runs;
        last = KernelWorker::process(image, parameters, from, to);
        return last;
    }
};

struct Run {
    QImage image;
    int runs = 0;
};

// The kernel as a filter request runs it: through the controller, with the GPU switch as given.
inline Run throughController(bool gpu, const QString& kernel, const QImage& source, const QVariantMap& parameters,
                             const QImage& destination = QImage(), int threads = 3,
                             KernelWorker::Mode mode = KernelWorker::Rows)
{
    FilterWorkerController controller(threads);
    controller.setGpuEnabled(gpu);
    FilterProcessor processor;
    controller.registerProcessor(&processor);
    CountingKernelWorker worker;
    worker.kernel = kernel;
    worker.destination = destination;
    worker.mode = mode;
    controller.processImage(&processor, &worker, source, ActionProperty(kernel, parameters), 0, 0, 100);
    controller.forgetProcessor(&processor);
    return {worker.last, worker.runs.load()};
}

struct DirectRun {
    QImage image;
    int gpuErrors = 0;
};

// One GPU-marked request of the named kernel, run by a band thread's registry on this thread,
// the way "Blend" hands its request on to "Lut".
inline DirectRun gpuRequest(const QString& kernel, const QImage& source, const QVariantMap& parameters,
                            const QImage& destination = QImage())
{
    FilterWorkerController controller(1);
    FilterThreadWorkerController band(0, &controller);
    QImage dst = destination;
    if (dst.isNull()) {
        dst = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        dst.fill(0);
    } else {
        dst.detach();
    }
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.setImages(source, dst);
    req.gpu = true;
    req.bandCount = 1;
    req.activeBands = 1;
    QVariantMap b = parameters;
    b.insert(QStringLiteral("startY"), 0);
    b.insert(QStringLiteral("endY"), source.height());
    req.bands.append(b);
    band.worker()->runWorker(&req, 0);
    return {dst, controller.gpuErrors()};
}

} // namespace GpuTest

// Skips the running case where no device can be found (a macro: the case itself must return).
#define DMX_REQUIRE_OPENCL_DEVICE()                                              \
    do {                                                                         \
        if (!GpuTest::deviceFound())                                             \
            DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");                         \
    } while (0)
