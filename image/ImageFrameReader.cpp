#include "image/ImageFrameReader.h"

#include "image/Image.h"
#include "image/BoundedDevice.h"
#include "image/PixelDataBound.h"
#include "image/DecodeLimits.h"
#include "image/ImageFormat.h"
#include "image/ReaderSetup.h"
#include "image/TiffReader.h"
#include "image/gif/GifReader.h"

#include <QImageReader>

#include <limits>

ImageFrameReader::ImageFrameReader(const QString& path)
    : m_path(path)
{
    open(path);
}

ImageFrameReader::~ImageFrameReader()
{
    close();
}

bool ImageFrameReader::open(const QString& path)
{
    close();
    m_path = path;
    m_formatName = IMG::formatOfFile(path);
    m_kind = Single;
    m_frameCount = 0;
    if (IMG::isRawFile(path)) {
        if (m_formatName == QLatin1String("raw.heif")) {
            if (!HEIF::openFile(m_heifContext, path)) {
                close();
                return false;
            }
            m_frameCount = HEIF::imageCount(m_heifContext);
            m_kind = Heif;
        } else {
            m_image = std::make_unique<IMG::Image>(path);
            m_kind = SingleRaw;
            m_frameCount = 1;
        }
        return true;
    }
    if (m_formatName == QLatin1String("gif") || m_formatName == QLatin1String("tiff")) {
        m_kind = m_formatName == QLatin1String("gif") ? Gif : Tiff;
        // Frames come only from a file the picture reader opened and took: the path check, the
        // stated lengths, the decode limit and the data bound of its first picture.
        m_device = IMG::Image::openAccepted(path, nullptr, m_kind == Tiff ? &m_firstPage : nullptr);
        if (!m_device)
            return true;
        if (m_device->peek(4) == QByteArray("GIF8")) {
            // Drawn by the program's own reader: only what lies on the screen is decoded, and
            // each code block looks at the request's cancel.
            m_kind = Gif;
            m_firstPage = QImage();
            m_frameCount = IMG::GifReader::frameCount(m_device.get());
            openGif();
            return true;
        }
        openReader();
        // Qt counts -1 for a file it cannot read: such a file has no frames.
        m_frameCount = qMax(0, m_reader->imageCount());
        // Counting may have read through the file; start again from the first frame.
        openReader();
        m_lengthsFit = IMG::statedLengthsFit(*m_reader);
        m_gifTooLarge = m_kind == Gif && exceedsLimit();
        return true;
    }
    m_image = std::make_unique<IMG::Image>(path);
    // A picture the reader refused has no frame, as a refused GIF or TIFF has none.
    m_frameCount = m_image->isNull() ? 0 : 1;
    return true;
}

void ImageFrameReader::close()
{
    m_image.reset();
    m_reader.reset();
    m_gif.reset();
    m_bounded.reset();
    m_device.reset();
    m_heifContext.reset();
    m_formatName.clear();
    m_frameCount = 0;
    m_nextGifFrame = 0;
    m_gifTooLarge = false;
    m_firstPage = QImage();
    m_lengthsFit = true;
}

// The decoders allocate the size the reader states (a GIF's logical screen, a TIFF's current
// page) before they read a pixel: past the decode limit nothing is read. Nor is anything read
// from a file whose stated lengths run past its end, since the reader decides from the content
// (an icon named .tif is read as one) and would allocate those lengths.
bool ImageFrameReader::exceedsLimit() const
{
    if (!m_lengthsFit)
        return true;
    const QSize size = IMG::reportedSize(*m_reader);
    return size.isValid() && IMG::exceedsDecodeLimit(size.width(), size.height());
}

void ImageFrameReader::openReader()
{
    m_reader.reset();
    m_bounded.reset();
    m_device->seek(0);
    QIODevice* device = m_device.get();
    if (m_kind == Tiff) {
        m_bounded = std::make_unique<IMG::BoundedDevice>(device, IMG::BoundedDevice::tiffPageCeiling(device, 0));
        device = m_bounded.get();
    }
    m_reader = std::make_unique<QImageReader>(device, QByteArray());
    m_reader->setDecideFormatFromContent(true);
    m_reader->setQuality(100);
    m_nextGifFrame = 0;
}

void ImageFrameReader::openGif()
{
    m_gif.reset();
    m_device->seek(0);
    m_gif = std::make_unique<IMG::GifReader>(m_device.get());
    m_nextGifFrame = 0;
}

// Qt's reader cannot jump and knows a frame's delay only once the frame is read: frames are read
// in order, from a new reader when an earlier frame is asked for.
QImage ImageFrameReader::gifFrame(int index, int* delay)
{
    if (m_gif) {
        // Each frame is drawn over the ones before it: they are read in order, from the start
        // again when an earlier frame is asked for.
        if (index < m_nextGifFrame)
            openGif();
        while (m_nextGifFrame < index) {
            if (m_gif->read().isNull()) {
                m_nextGifFrame = std::numeric_limits<int>::max();
                return QImage();
            }
            ++m_nextGifFrame;
        }
        int frameDelay = 0;
        const QImage image = m_gif->read(&frameDelay);
        m_nextGifFrame = image.isNull() ? std::numeric_limits<int>::max() : m_nextGifFrame + 1;
        if (delay && !image.isNull())
            *delay = frameDelay;
        return image;
    }
    if (index < m_nextGifFrame)
        openReader();
    while (m_nextGifFrame < index) {
        if (m_reader->read().isNull()) {
            // The reader is spent; the next request starts a new one.
            m_nextGifFrame = std::numeric_limits<int>::max();
            return QImage();
        }
        ++m_nextGifFrame;
    }
    // A file named .gif whose content is another format is read by that format's handler.
    QImage image = m_reader->read();
    m_nextGifFrame = image.isNull() ? std::numeric_limits<int>::max() : m_nextGifFrame + 1;
    if (delay && !image.isNull())
        *delay = qMax(0, m_reader->nextImageDelay());
    return image;
}

QImage ImageFrameReader::tiffPage()
{
    const QImage page = m_reader->read();
    // Qt's TIFF reader lets go of its file when a read fails and crashes on the next read: a new
    // reader takes the following requests.
    if (page.isNull())
        openReader();
    return page;
}

QImage ImageFrameReader::frame(int index, int* delay)
{
    if (delay)
        *delay = 0;
    if (m_frameCount <= 0 || index < 0 || index >= m_frameCount)
        return QImage();
    switch (m_kind) {
    case Single:
    case SingleRaw:
        return m_image ? m_image->image() : QImage();
    case Heif:
        return HEIF::readImageAt(m_heifContext, index);
    case Gif:
        return m_gifTooLarge ? QImage() : gifFrame(index, delay);
    case Tiff:
        // Each page is held to the decode limit and the data bound as the first was.
        m_bounded->setCeiling(IMG::BoundedDevice::tiffPageCeiling(m_device.get(), index));
        if (!m_reader->jumpToImage(index) || exceedsLimit() || !IMG::tiffPageFits(m_device.get(), index))
            return QImage();
        if (delay)
            *delay = qMax(0, m_reader->nextImageDelay());
        if (index == 0 && !m_firstPage.isNull()) {
            QImage page;
            page.swap(m_firstPage);
            return page;
        }
        m_firstPage = QImage();
        // Pages are read by libtiff through the same bounded device; those it does not read, or
        // declines once it opens them, by Qt's handler, which has jumped to the page.
        if (IMG::tiffReaderTakesPage(m_device.get(), index)) {
            bool declined = false;
            QImage page = IMG::readTiffPage(m_bounded.get(), index, nullptr, QSize(), &declined);
            if (!declined)
                return page;
            m_bounded->setCeiling(IMG::BoundedDevice::tiffPageCeiling(m_device.get(), index));
        }
        return tiffPage();
    default:
        return QImage();
    }
}
