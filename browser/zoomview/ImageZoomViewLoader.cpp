/*
 * Keeps one record per requested path and spreads the decoding over several loader threads that
 * share one handler. A request marks its record as loading and goes to a thread, or to a waiting
 * list while suspended. Results return through queued connections, are matched to records by path
 * and are passed on as copies. Records are owned here as raw pointers and are deleted when a new
 * path list leaves them out or when the loader is destroyed.
 */
#include "browser/zoomview/ImageZoomViewLoader.h"

#include "browser/handler/ThumbnailHandler.h"

#include "image/Loader.h"

#include <QSet>

#include <utility>

ImageZoomViewLoader::ImageZoomViewLoader(QObject* parent)
    : QObject(parent)
    , m_handler(std::make_unique<ThumbnailHandler>())
{
    // Queued connections store their arguments as metatypes, so both types are registered before a
    // connection can need them.
    qRegisterMetaType<ImageZoomViewImageData>("ImageZoomViewImageData");
    qRegisterMetaType<IMG::Image>("IMG::Image");
    for (int i = 0; i < ThreadCount; ++i) {
        auto* loader = new IMG::Loader(this);
        loader->setHandler(m_handler.get());
        // Queued delivery with this object as context runs the lambda in this object's thread, so
        // the records need no lock.
        connect(loader, &IMG::Loader::loaded, this,
            [this](const QString& path, const IMG::Image& image, const QSize& size) { onImageLoaded(path, image, size); },
            Qt::QueuedConnection);
        connect(loader, &IMG::Loader::decodeCancelled, this, &ImageZoomViewLoader::decodeCancelled,
            Qt::QueuedConnection);
        m_loaders.append(loader);
    }
}

ImageZoomViewLoader::~ImageZoomViewLoader()
{
    // The threads use the handler: end them before it goes.
    for (IMG::Loader* loader : qAsConst(m_loaders))
        delete loader;
    // Left to QObject, these children would be deleted only after the members, and so after the
    // handler. Deleting them by hand also takes them off the child list, so they are not deleted
    // twice.
    m_loaders.clear();
    qDeleteAll(m_records);
}

void ImageZoomViewLoader::queue(const QString& path)
{
    if (m_suspended) {
        if (!m_waiting.contains(path))
            m_waiting.append(path);
        return;
    }
    m_loaders.at(m_next)->load(path, QSize(), 0, LoadOptions);
    // Round robin: with a ThreadCount of 2, the index would run 0, 1, 0.
    m_next = (m_next + 1) % ThreadCount;
}

void ImageZoomViewLoader::cancelEverywhere(const QString& path)
{
    // Which thread got a path is not recorded, so each one is asked.
    for (IMG::Loader* loader : qAsConst(m_loaders))
        loader->cancel(path);
}

void ImageZoomViewLoader::load(const QString& path)
{
    cancelEverywhere(path);
    ImageZoomViewImageData* record = nullptr;
    for (ImageZoomViewImageData* r : qAsConst(m_records)) {
        if (r->path == path) {
            record = r;
            break;
        }
    }
    if (record) {
        // Reusing the record keeps paths unique in the list; the old picture is dropped at once,
        // before the new one arrives.
        record->image.clear();
        record->loading = false;
        record->failed = false;
    } else {
        record = new ImageZoomViewImageData;
        record->path = path;
        m_records.append(record);
    }
    // An empty path keeps a blank record that is neither loading nor failed, and nothing is
    // queued.
    if (path.isEmpty())
        return;
    record->loading = true;
    queue(path);
}

void ImageZoomViewLoader::setPaths(const QStringList& paths)
{
    QStringList wanted;
    for (const QString& p : paths) {
        if (!p.isEmpty() && !wanted.contains(p))
            wanted.append(p);
    }
    // With records A and B and a request for B, C, B, wanted becomes B, C: B moves over untouched,
    // C is created and queued, and A stays in old to be cancelled and deleted. A kept record is
    // not queued again, even if it failed or was invalidated.
    QList<ImageZoomViewImageData*> old = m_records;
    m_records.clear();
    for (const QString& p : qAsConst(wanted)) {
        ImageZoomViewImageData* kept = nullptr;
        for (int i = 0; i < old.size(); ++i) {
            if (old.at(i)->path == p) {
                kept = old.takeAt(i);
                break;
            }
        }
        if (kept) {
            m_records.append(kept);
            continue;
        }
        auto* record = new ImageZoomViewImageData;
        record->path = p;
        record->loading = true;
        m_records.append(record);
        queue(p);
    }
    for (ImageZoomViewImageData* r : qAsConst(old)) {
        cancelEverywhere(r->path);
        delete r;
    }
}

void ImageZoomViewLoader::invalidate(const QString& path)
{
    cancelEverywhere(path);
    for (ImageZoomViewImageData* r : qAsConst(m_records)) {
        if (r->path == path) {
            r->image.clear();
            // Also stops a waiting path from being queued on resume. Only load() starts it again.
            r->loading = false;
            r->failed = false;
        }
    }
}

void ImageZoomViewLoader::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended) {
        for (const ImageZoomViewImageData* r : qAsConst(m_records)) {
            if (!r->loading)
                continue;
            // The record stays marked as loading, which is how resuming knows that the picture is
            // still owed.
            cancelEverywhere(r->path);
            if (!m_waiting.contains(r->path))
                m_waiting.append(r->path);
        }
        return;
    }
    // The list is emptied first, and m_suspended is already false, so queue() hands paths to the
    // threads and does not put them back here.
    const QStringList waiting = std::exchange(m_waiting, QStringList());
    for (const QString& path : waiting) {
        for (const ImageZoomViewImageData* r : qAsConst(m_records)) {
            // Skips paths dropped, invalidated or finished during the suspension: if A and B wait
            // and B is invalidated, only A is queued.
            if (r->path == path && r->loading) {
                queue(path);
                break;
            }
        }
    }
}

ImageZoomViewImageData ImageZoomViewLoader::imageData(const QString& path) const
{
    for (const ImageZoomViewImageData* r : m_records) {
        if (r->path == path)
            return *r;
    }
    // An unknown path gives a blank record that still carries the path, so the caller can match
    // it.
    ImageZoomViewImageData empty;
    empty.path = path;
    return empty;
}

QStringList ImageZoomViewLoader::paths() const
{
    QStringList list;
    for (const ImageZoomViewImageData* r : m_records)
        list.append(r->path);
    return list;
}

void ImageZoomViewLoader::onImageLoaded(QString path, IMG::Image image, QSize)
{
    for (ImageZoomViewImageData* r : qAsConst(m_records)) {
        if (r->path != path)
            continue;
        // The record is updated before the signal, so a slot that calls imageData() sees the
        // finished state. A result whose record is gone matches nothing and is dropped.
        r->image = image;
        r->loading = false;
        // A damaged file shows what could be decoded under the failure mark.
        r->failed = !path.isEmpty() && (image.isNull() || image.loadStatus() == IMG::Image::LoadPartial);
        const ImageZoomViewImageData copy = *r;
        emit loaded(copy);
    }
}
