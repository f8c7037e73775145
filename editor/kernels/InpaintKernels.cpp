/*
 * Fills byte maps one band of rows at a time: one map marks pixels whose surrounding window is
 * clear of marked bytes, the other shrinks a mask by a whole factor. kernelInpaint is the entry
 * point; it reads the band limits and the func name, sets up progress and hands the clamped rows
 * to one of the two workers. Both take their buffers as raw pointers from the band map and return
 * without writing when a required one is null.
 */
#include "editor/kernels/InpaintKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstring>

namespace {

using KernelRows::pointer;

// Marks the pixels whose window holds no hole byte and keeps off the border by the window.
void drawSource(const FilterThreadWorkerReq* req, const QVariantMap& band, int start, int end,
                FilterThreadWorker* worker)
{
    auto* source = pointer<uchar>(band, "source");
    const auto* mark = pointer<const uchar>(band, "mark");
    const auto* range = pointer<const uchar>(band, "maskRange");
    // maskRange is left out of this test because it is optional; when null it excludes no pixel.
    if (!source || !mark)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const QRect clip = band.value(QStringLiteral("clipRect")).toRect();
    // A negative margin would let the window reach past the map.
    const int win = std::max(0, band.value(QStringLiteral("winsize")).toInt());
    for (int y = start; y < end; ++y) {
        uchar* out = source + qsizetype(y) * w;
        // Clearing first means that rows and pixels skipped below read 0, whatever the buffer held
        // before.
        std::memset(out, 0, size_t(w));
        if (y < clip.top() || y >= clip.bottom() || y < win || y >= h - win)
            continue;
        // With win 2, w 10 and a wide enough clip, columns 2 to 7 are tested, so the window reads
        // columns 0 to 9 and stays inside the row.
        const int left = std::max({clip.left(), win, 0});
        const int right = std::min(clip.right(), w - win);
        for (int x = left; x < right; ++x) {
            if (range && range[qsizetype(y) * w + x] == 0)
                continue;
            bool free = true;
            for (int wy = y - win; free && wy <= y + win; ++wy) {
                const uchar* m = mark + qsizetype(wy) * w;
                for (int wx = x - win; wx <= x + win; ++wx) {
                    if (m[wx]) {
                        free = false;
                        break;
                    }
                }
            }
            if (free)
                out[x] = 1;
        }
        worker->stepProgress(1);
    }
}

// OR-pools the full-size mask by the whole factor into the reduced map.
void scaleMask(const FilterThreadWorkerReq* req, const QVariantMap& band, int start, int end,
               FilterThreadWorker* worker)
{
    const auto* mask = pointer<const uchar>(band, "mask");
    auto* scaled = pointer<uchar>(band, "scaledMask");
    const QSize org = band.value(QStringLiteral("orgSize")).toSize();
    const int s = band.value(QStringLiteral("scale")).toInt();
    if (!mask || !scaled || s < 1 || org.width() <= 0 || org.height() <= 0)
        return;
    // The request's source size is that of the reduced map here; orgSize describes the full mask.
    const int w = req->srcWidth;
    const qint64 f = org.width(), g = org.height();
    for (int y = start; y < end; ++y) {
        uchar* out = scaled + qsizetype(y) * w;
        const qint64 top = qint64(y) * s, bottom = std::min(top + s, g);
        for (int x = 0; x < w; ++x) {
            // The last cell may be cut short: with s 4 and f 10, cell 2 covers columns 8 and 9. A
            // cell wholly past the mask has an empty range and stays 0.
            const qint64 left = qint64(x) * s, right = std::min(left + s, f);
            uchar v = 0;
            for (qint64 my = top; !v && my < bottom; ++my) {
                const uchar* m = mask + my * f;
                for (qint64 mx = left; mx < right; ++mx) {
                    if (m[mx]) {
                        v = 1;
                        break;
                    }
                }
            }
            out[x] = v;
        }
        worker->stepProgress(1);
    }
}

} // namespace

void kernelInpaint(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int bandStart = band.value(QStringLiteral("startY")).toInt();
    const int bandEnd = band.value(QStringLiteral("endY")).toInt();
    worker->initProgress(bandStart, bandEnd, req->progressFrom, req->progressTo);
    // Progress is set up with the band as given, but the work is cut to rows that exist, so a band
    // reaching past the image does not index outside it.
    const int start = std::max(0, bandStart);
    const int end = std::min(bandEnd, req->srcHeight);
    if (start >= end || req->srcWidth <= 0)
        return;
    const QString func = band.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("drawsource"))
        drawSource(req, band, start, end, worker);
    else if (func == QLatin1String("scalemask"))
        scaleMask(req, band, start, end, worker);
}
