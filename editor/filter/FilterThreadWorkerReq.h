#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <atomic>

// Items handed out in turn to the bands of one run. A copy starts from zero.
struct FilterSharedCount {
    FilterSharedCount() = default;
    FilterSharedCount(const FilterSharedCount&) {}
    FilterSharedCount& operator=(const FilterSharedCount&)
    {
        reset();
        return *this;
    }
    // The first of the next count items.
    int take(int count) const { return next.fetch_add(count, std::memory_order_relaxed); }
    void reset() { next.store(0, std::memory_order_relaxed); }

private:
    mutable std::atomic<int> next{0};
};

// One kernel run: built by a worker on its stack, read by the band threads while it waits.
struct FilterThreadWorkerReq {
    QString name;
    qint32 bandCount = 0;
    qint32 activeBands = 0;
    bool gpu = false;
    const uchar* srcBits = nullptr;
    uchar* dstBits = nullptr;
    qint32 srcWidth = 0;
    qint32 srcHeight = 0;
    qint32 srcBytesPerLine = 0;
    qint32 dstWidth = 0;
    qint32 dstHeight = 0;
    qint32 dstBytesPerLine = 0;
    QList<QVariantMap> bands;
    qint32 progressFrom = 0;
    qint32 progressTo = 100;
    // Rows a kernel's bands take in turn, from 0 at every split.
    FilterSharedCount rowsTaken;

    // The destination is detached here, so its pixels are the ones the kernels write.
    void setImages(const QImage& source, QImage& destination);
    // Source geometry only, read-only bits; the destination stays empty.
    void setSourceImage(const QImage& source);
    // Clears the bands and returns the items per band; sets bandCount as the splitters do.
    int resetBands(int threads, int count, int progressFrom, int progressTo);
};

Q_DECLARE_METATYPE(FilterThreadWorkerReq*)
