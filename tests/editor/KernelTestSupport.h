#pragma once

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QImage>
#include <QtTest>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Runs one named kernel through the real band road on a controller of a chosen size.
class KernelWorker : public FilterWorker {
public:
    enum Mode { Rows, RowsThenColumns, RowsOnly };

    QString kernel;
    Mode mode = Rows;
    QImage destination; // initial destination; a fresh one of the source size when null
    QSize destinationSize;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        QImage dst = destination;
        if (dst.isNull()) {
            dst = QImage(destinationSize.isValid() ? destinationSize : image.size(), image.format());
            dst.fill(0);
        } else {
            dst.detach();
        }
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, dst);
        QVariantMap params = parameters;
        if (mode == RowsOnly)
            params.insert(QStringLiteral("pass"), 1);
        if (mode == RowsThenColumns)
            runKernelRowsThenColumns(&req, params, false, from, to);
        else
            runKernelRows(&req, params, false, from, to);
        return dst;
    }
};

inline QImage runKernel(int threads, const QString& name, const QImage& source, const QVariantMap& parameters,
                        KernelWorker::Mode mode = KernelWorker::Rows, const QImage& destination = QImage(),
                        QSize destinationSize = QSize())
{
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.kernel = name;
    worker.mode = mode;
    worker.destination = destination;
    worker.destinationSize = destinationSize;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// One kernel on 1, 3 and 16 band threads: the result when all agree, else a null image.
inline QImage runKernelOnAnyBands(const QString& name, const QImage& source, const QVariantMap& parameters,
                                  KernelWorker::Mode mode = KernelWorker::Rows, const QImage& destination = QImage())
{
    const QImage one = runKernel(1, name, source, parameters, mode, destination);
    for (int threads : {3, 16}) {
        if (runKernel(threads, name, source, parameters, mode, destination) != one) {
            qWarning("%s differs at %d bands", qPrintable(name), threads);
            return QImage();
        }
    }
    return one;
}

// One named kernel over count items ("startN", "endN") on that many band threads; its buffers
// are the caller's, passed in parameters.
inline void runItemKernel(int threads, const QString& name, const QVariantMap& parameters, int count)
{
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = name;
    worker.runKernelN(&req, parameters, count, 0, 100);
}

inline QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// A deterministic premultiplied picture with transparent and half-transparent parts.
inline QImage generatedPicture(int w, int h, quint32 seed = 1)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = seed;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            int a = (x + y) % 9 == 0 ? int(s >> 24) : 255;
            if ((x * 7 + y) % 23 == 0)
                a = 0;
            const int r = ((s >> 16) & 0xff) * a / 255;
            const int g = ((x * 5 + (s >> 8)) & 0xff) * a / 255;
            const int b = ((y * 3 + s) & 0xff) * a / 255;
            row[x] = (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
    return img;
}

inline QImage solid(int w, int h, quint32 argb)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(argb);
    return img;
}

// The destination of a broken request keeps this colour where a kernel writes nothing.
constexpr quint32 kUntouched = 0xff123456u;

// One band over a request without source pixels, or whose destination is wider than its source;
// the destination comes back as the kernel left it (it should leave it as it was).
inline QImage runOnBrokenRequest(const QString& name, const QVariantMap& params, bool withSource)
{
    const QImage src = generatedPicture(6, 5, 1);
    QImage dst = solid(withSource ? 7 : 6, 5, kUntouched);
    FilterThreadWorker worker(nullptr);
    FilterThreadWorkerReq req;
    req.name = name;
    req.setImages(src, dst);
    if (!withSource)
        req.srcBits = nullptr;
    QVariantMap band = params;
    band.insert("startY", 0);
    band.insert("endY", 5);
    req.bands.append(band);
    req.bandCount = req.activeBands = 1;
    worker.runWorker(&req, 0);
    return dst;
}

inline QImage row(const QVector<quint32>& pixels)
{
    QImage img(pixels.size(), 1, QImage::Format_ARGB32_Premultiplied);
    auto* p = reinterpret_cast<quint32*>(img.scanLine(0));
    for (int i = 0; i < pixels.size(); ++i)
        p[i] = pixels[i];
    return img;
}

inline quint32 grey(int v, int a = 255)
{
    return (quint32(a) << 24) | (quint32(v) << 16) | (quint32(v) << 8) | quint32(v);
}

inline quint32 px(const QImage& img, int x, int y)
{
    return reinterpret_cast<const quint32*>(img.constScanLine(y))[x];
}

// The largest difference of one channel between two pictures of one size.
inline int largestChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const quint32 p = px(a, x, y), q = px(b, x, y);
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return worst;
}

// Runs a worker through a real controller of that many band threads; "prepare" passes the
// source through the worker's own preparation first, as the processor does.
inline QImage runWorker(FilterWorker& worker, int threads, const QImage& source, const QVariantMap& parameters,
                        bool prepare = false)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage out = worker.process(prepare ? worker.prepareSource(source) : source, parameters, 0, 100);
    worker.setController(nullptr);
    return out;
}

// The same result on 1, 3 and 16 band threads; that result is returned, or a null image.
inline QImage runWorkerOnAnyBands(FilterWorker& worker, const QImage& source, const QVariantMap& parameters,
                                  bool prepare = false)
{
    const QImage one = runWorker(worker, 1, source, parameters, prepare);
    for (int threads : {3, 16}) {
        if (runWorker(worker, threads, source, parameters, prepare) != one) {
            qWarning("%d band threads differ from one", threads);
            return QImage();
        }
    }
    return one;
}

// A premultiplied picture never has a colour above its alpha.
inline bool channelsWithinAlpha(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint32 p = row[x], a = p >> 24;
            if (((p >> 16) & 0xff) > a || ((p >> 8) & 0xff) > a || (p & 0xff) > a)
                return false;
        }
    }
    return true;
}

// The kernel changes src and gives its one-band result on 3 and 16 band threads too.
inline void verifySameOnAnyBandCount(const QString& kernel, const QImage& src, const QVariantMap& params)
{
    const QImage whole = runKernel(1, kernel, src, params);
    QVERIFY(whole != src);
    QCOMPARE(runKernel(3, kernel, src, params), whole);
    QCOMPARE(runKernel(16, kernel, src, params), whole);
}

// The kernel agrees on every band count, changes src and keeps each colour within its alpha.
inline void verifyAnyBandsChangeWithinAlpha(const QString& kernel, const QImage& src, const QVariantMap& params)
{
    const QImage one = runKernelOnAnyBands(kernel, src, params);
    QVERIFY(!one.isNull());
    QVERIFY(one != src);
    QVERIFY(channelsWithinAlpha(one));
}

// The smart blur worker's weights for a radius.
inline std::vector<float> smartWeights(float radius)
{
    const int m = std::max(1, int(std::ceil(radius)));
    std::vector<float> taps(size_t(2 * m + 1));
    const double sigma = radius / 3.0;
    double sum = 0;
    for (int j = -m; j <= m; ++j) {
        const double v = double(j) * j > double(radius) * radius
                                 ? 0.0
                                 : std::exp(-double(j) * j / (2 * sigma * sigma)) / std::sqrt(2 * M_PI * sigma);
        taps[size_t(j + m)] = float(v);
        sum += v;
    }
    for (float& t : taps)
        t = float(t / sum);
    return taps;
}
