#include "editor/brush/engines/BrushTipPictures.h"

#include "editor/brush/engines/BrushDrawMask.h"
#include "image/Image.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <deque>

namespace {

// Enough for a few ordinary tips; the oldest goes first.
constexpr qint64 MaxKeptBytes = qint64(256) << 20;

struct Kept {
    qint64 size = -1;
    qint64 modified = 0;
    QImage image;
};

struct Store {
    QMutex mutex;
    QHash<QString, Kept> pictures;
    std::deque<QString> order;
    qint64 bytes = 0;
};

Store& store()
{
    static Store s;
    return s;
}

// A changed file is read again.
Kept stamp(const QString& path)
{
    const QFileInfo info(path);
    Kept k;
    k.size = info.exists() ? info.size() : -1;
    k.modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    return k;
}

bool findKept(const QString& path, const Kept& now, QImage* image)
{
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    const auto it = s.pictures.constFind(path);
    if (it == s.pictures.constEnd() || it->size != now.size || it->modified != now.modified)
        return false;
    if (image)
        *image = it->image;
    return true;
}

QImage decode(const QString& path)
{
    // A size that cannot be told may be a damaged PNG or icon whose reader would allocate the
    // lengths it states: such a file is not read. Both go through the one picture reader.
    const QSize size = IMG::imageSize(path);
    if (!size.isValid() || qint64(size.width()) * size.height() > BrushDrawMask::kMaxFilePixels)
        return QImage();
    QImage img = IMG::loadImage(path);
    if (img.isNull() || qint64(img.width()) * img.height() > BrushDrawMask::kMaxFilePixels)
        return QImage();
    return img;
}

} // namespace

QString BrushTipPictures::companion(const QString& path, int index)
{
    return path.left(path.size() - 4) + QString::asprintf("-%d.png", index);
}

QImage BrushTipPictures::read(const QString& path)
{
    Kept now = stamp(path);
    QImage image;
    if (findKept(path, now, &image))
        return image;
    now.image = decode(path);
    const qint64 bytes = now.image.sizeInBytes();
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    const auto old = s.pictures.find(path);
    if (old != s.pictures.end()) {
        s.bytes -= old->image.sizeInBytes();
        s.pictures.erase(old);
        s.order.erase(std::remove(s.order.begin(), s.order.end(), path), s.order.end());
    }
    // The newest is kept whatever its size, so that what was decoded for a sample is there
    // when the sample is drawn; older ones go to make room.
    while (!s.order.empty() && s.bytes + bytes > MaxKeptBytes) {
        s.bytes -= s.pictures.value(s.order.front()).image.sizeInBytes();
        s.pictures.remove(s.order.front());
        s.order.pop_front();
    }
    s.pictures.insert(path, now);
    s.order.push_back(path);
    s.bytes += bytes;
    return now.image;
}

void BrushTipPictures::preload(const QString& path)
{
    if (read(path).isNull())
        return;
    for (int i = 1;; ++i) {
        const QString name = companion(path, i);
        if (!QFileInfo::exists(name) || read(name).isNull())
            break;
    }
}

bool BrushTipPictures::isLoaded(const QString& path)
{
    QImage image;
    if (!findKept(path, stamp(path), &image))
        return false;
    if (image.isNull())
        return true;
    for (int i = 1;; ++i) {
        const QString name = companion(path, i);
        if (!QFileInfo::exists(name))
            return true;
        if (!findKept(name, stamp(name), &image))
            return false;
        if (image.isNull())
            return true;
    }
}
