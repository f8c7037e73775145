// "Lut" on a 24-megapixel picture through the GPU kernel runner beside OpenCV's cv::LUT on a
// cv::UMat, both on the same OpenCL device, runs interleaved. Each side starts from the picture
// in host memory and ends with the result there (upload, table, download); both run on the
// device's own threads (pocl's thread pool on a CPU device). Prints whether the two results
// agree and "ratio gpu_lut_24mp: R", R = OpenCV's time divided by ours. Our programs are built
// once per device and file and then taken from the program cache.
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/GpuDevice.h"
#include "editor/filter/GpuProgramCache.h"
#include "common/pickers/Lut.h"
#include "common/shell/Resources.h"
#include "editor/filter/FilterThreadWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

#include <string>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Opaque pixels, so the alpha limit of "Lut" changes nothing and both results can be compared.
QImage makePicture()
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    quint32 s = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            s = s * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (s >> 8);
        }
    }
    return img;
}

Lut makeCurve()
{
    Lut lut;
    for (int i = 0; i < 256; ++i) {
        lut.red[i] = uchar(255 - i);
        lut.green[i] = uchar((i * i) >> 8);
        lut.blue[i] = uchar(std::min(255, i + 40));
    }
    return lut;
}

std::string g_skip;
bool g_same = false;

void BM_GpuLut(benchmark::State& state)
{
    if (!g_skip.empty()) {
        state.SkipWithError(g_skip.c_str());
        return;
    }
    const QImage src = makePicture();
    const Lut curve = makeCurve();
    QImage ours(src.size(), src.format());
    ours.fill(0);
    cv::Mat peerOut(kHeight, kWidth, CV_8UC4);
    const cv::Mat srcMat(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(src.constBits()), size_t(src.bytesPerLine()));
    // Bytes of a pixel in memory: blue, green, red, alpha.
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(curve.blue[i], curve.green[i], curve.red[i], uchar(i));

    FilterWorkerController controller(1);
    FilterThreadWorkerController band(0, &controller);
    bool failed = false;
    auto runOurs = [&] {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Lut");
        req.setImages(src, ours);
        req.gpu = true;
        req.bandCount = 1;
        req.activeBands = 1;
        req.bands.append({{"lutRgb", QVariant::fromValue(static_cast<void*>(const_cast<Lut*>(&curve)))},
                          {"startY", 0},
                          {"endY", kHeight}});
        controller.setGpuError(0);
        band.worker()->runWorker(&req, 0);
        failed = failed || controller.gpuErrors() > 0;
    };
    auto runPeer = [&] {
        cv::UMat in, out;
        srcMat.copyTo(in);
        cv::LUT(in, table, out);
        out.copyTo(peerOut);
    };
    BenchSupport::compare(state, "gpu_lut_24mp", runOurs, runPeer);
    if (failed) {
        state.SkipWithError("the GPU road failed");
        return;
    }
    const int worst = BenchSupport::fullDifference(ours, [&](int y) { return peerOut.ptr<uchar>(y); }, kWidth,
                                                   kHeight);
    g_same = worst == 0;
    // The same table over the same bytes.
    BenchSupport::checkOutput("gpu_lut_24mp", worst, 0);
}

} // namespace

BENCHMARK(BM_GpuLut)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DMX_OPENCL_ALLOW_CPU"))
        qputenv("DMX_OPENCL_ALLOW_CPU", "1");
    // The programs come from the built-in tree of the bundle beside the benchmarks' build.
    const QString bundle = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/resources/resource.rsc");
    if (!registerResourceBundle(bundle))
        g_skip = "no resource bundle at " + bundle.toStdString();

    const GpuDeviceTable table = GpuDeviceTable::installed();
    const GpuDeviceChoice choice = chooseGpuDevice(table);
    if (g_skip.empty() && !choice.isValid())
        g_skip = "no OpenCL device for the runner";
    if (g_skip.empty()) {
        const GpuDeviceTable::Device& device = table.platforms[choice.platform].devices[choice.device];
        const std::string type = (device.type & CL_DEVICE_TYPE_GPU) ? "GPU" : "CPU";
        qputenv("OPENCV_OPENCL_DEVICE", QByteArray::fromStdString(":" + type + ":" + device.name.toStdString()));
        cv::ocl::setUseOpenCL(true);
        if (!cv::ocl::haveOpenCL() || !cv::ocl::useOpenCL()) {
            g_skip = "OpenCV finds no OpenCL device";
        } else {
            const std::string peerName = cv::ocl::Device::getDefault().name();
            std::printf("device: ours \"%s\", OpenCV \"%s\"\n", device.name.toStdString().c_str(), peerName.c_str());
            if (QString::fromStdString(peerName).trimmed() != device.name)
                g_skip = "OpenCV chose another OpenCL device";
        }
    }
    if (!g_skip.empty())
        std::printf("skipped: %s\n", g_skip.c_str());
    std::printf("picture %dx%d RGBA, per-channel tables, host picture in and out on both sides\n", kWidth, kHeight);
    benchmark::RunSpecifiedBenchmarks();
    if (g_skip.empty()) {
        std::printf("results %s\n", g_same ? "identical" : "differ");
        BenchSupport::printRatios();
    }
    benchmark::Shutdown();
    GpuProgramCache::clear();
    return BenchSupport::exitCode();
}
