/*
 * Fills a request with raw pixel pointers, sizes and band counts. It owns no pixels, so the images
 * must outlive its use.
 */
#include "editor/filter/FilterThreadWorkerReq.h"

void FilterThreadWorkerReq::setImages(const QImage& source, QImage& destination)
{
    srcBits = source.constBits();
    srcWidth = source.width();
    srcHeight = source.height();
    srcBytesPerLine = source.bytesPerLine();
    // The non-const bits() detaches a shared image first, so kernel writes don't reach other
    // copies.
    dstBits = destination.bits();
    dstWidth = destination.width();
    dstHeight = destination.height();
    dstBytesPerLine = destination.bytesPerLine();
}

void FilterThreadWorkerReq::setSourceImage(const QImage& source)
{
    srcBits = source.constBits();
    srcWidth = source.width();
    srcHeight = source.height();
    srcBytesPerLine = source.bytesPerLine();
    dstBits = nullptr;
    dstWidth = 0;
    dstHeight = 0;
    dstBytesPerLine = 0;
}

// Returns the items per band, rounded down: 10 items on 4 threads give 4 bands of 2, with 2 left
// over; 3 items on 8 threads give 3 bands of 1.
int FilterThreadWorkerReq::resetBands(int threads, int count, int from, int to)
{
    bands.clear();
    rowsTaken.reset();
    progressFrom = from;
    progressTo = to;
    threads = qMax(1, threads);
    int size = count / threads;
    if (size > 0) {
        bandCount = threads;
    } else {
        bandCount = qMax(0, count);
        size = 1;
    }
    return size;
}
