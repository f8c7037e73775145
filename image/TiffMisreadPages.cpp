#include "image/TiffMisreadPages.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PixelDataBound.h"
#include "image/ReaderSetup.h"

#include <QColorSpace>
#include <QIODevice>

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace IMG {

namespace {

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    return static_cast<QIODevice*>(handle)->read(static_cast<char*>(buffer), size);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    if (to < 0 || !device->seek(to))
        return toff_t(-1);
    return toff_t(to);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}

int mapProc(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t)
{
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// Qt's handler's reading of the page's resolution.
void setResolution(TIFF* tif, QImage* picture)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)
        || !std::isfinite(x) || !std::isfinite(y) || x <= 0 || y <= 0 || x > 1e6f || y > 1e6f)
        return;
    if (unit == RESUNIT_CENTIMETER) {
        picture->setDotsPerMeterX(qRound(x * 100));
        picture->setDotsPerMeterY(qRound(y * 100));
    } else if (unit == RESUNIT_INCH) {
        picture->setDotsPerMeterX(qRound(x * (100 / 2.54)));
        picture->setDotsPerMeterY(qRound(y * (100 / 2.54)));
    }
}

} // namespace

bool isTiffMisreadPage(const TiffLayout& layout)
{
    if (!layout.read)
        return false;
    if (layout.photometric == PHOTOMETRIC_MINISBLACK && layout.samples == 2)
        return layout.bits == 8 || layout.bits == 16;
    return layout.photometric == PHOTOMETRIC_RGB && layout.bits == 16 && layout.planar == PLANARCONFIG_SEPARATE
        && (layout.samples == 3 || layout.samples == 4);
}

QImage readTiffMisreadPage(QIODevice* device, int page, const char** why)
{
    if (why)
        *why = nullptr;
    const auto failed = [why]() {
        if (why) {
            const char* reason = DecodeControl::stopReason();
            *why = reason ? reason : "image/decodefailed";
        }
        return QImage();
    };
    if (!device || device->isSequential() || page < 0)
        return failed();
    // Another reader of the device (Qt's, for the other pages) opens libtiff where it stands.
    struct Keep {
        QIODevice* device;
        qint64 at;
        ~Keep() { device->seek(at); }
    } keep{device, device->pos()};
    if (!device->seek(0))
        return failed();
    setUpReaders();
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpen("picture", "rm", device, readProc, writeProc, seekProc,
                                                         closeProc, sizeProc, mapProc, unmapProc));
    if (!tif || (page > 0 && !TIFFSetDirectory(tif.get(), tdir_t(page))))
        return failed();
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, format = SAMPLEFORMAT_UINT;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TiffLayout layout;
    layout.read = true;
    layout.bits = bits;
    layout.samples = samples;
    layout.planar = planar;
    layout.photometric = photometric;
    // libtiff's reading of the directory must agree with the one that chose this road.
    if (!isTiffMisreadPage(layout) || format == SAMPLEFORMAT_IEEEFP || width == 0 || height == 0
        || exceedsDecodeLimit(qint64(width), qint64(height)))
        return failed();

    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    const bool wide = bits == 16;
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    bool associated = false;
    if (samples != 3) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        associated = TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 && kinds
            && kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    const QImage::Format kind = samples == 3 ? QImage::Format_RGBX64
        : wide                               ? (associated ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64)
        : associated                         ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_ARGB32;
    QImage picture(int(width), int(height), kind);
    if (picture.isNull())
        return failed();
    picture.fill(Qt::black);
    const int planes = separate ? samples : 1;
    // Samples of a pixel in each strip or tile, and their bytes.
    const int per = separate ? 1 : samples;
    const int sampleBytes = wide ? 2 : 1;
    const int pixelBytes = per * sampleBytes;

    // Puts n pixels of a strip's or tile's row, from row y and column x on, into the picture:
    // each of their samples is channel (plane, or the sample's place in the pixel).
    const auto put = [&](int plane, int x, int y, const uchar* from, int n) {
        for (int s = 0; s < per; ++s) {
            const int channel = separate ? plane : s;
            const bool alpha = channel == samples - 1 && samples != 3;
            if (!wide) {
                QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y)) + x;
                for (int i = 0; i < n; ++i) {
                    const uint v = from[i * pixelBytes + s];
                    line[i] = alpha ? (line[i] & 0x00ffffffu) | (v << 24) : (line[i] & 0xff000000u) | (v * 0x010101u);
                }
                continue;
            }
            QRgba64* line = reinterpret_cast<QRgba64*>(picture.scanLine(y)) + x;
            for (int i = 0; i < n; ++i) {
                quint16 v;
                std::memcpy(&v, from + i * pixelBytes + s * 2, 2);
                if (alpha) {
                    line[i].setAlpha(v);
                } else if (grey) {
                    line[i].setRed(v);
                    line[i].setGreen(v);
                    line[i].setBlue(v);
                } else if (channel == 0) {
                    line[i].setRed(v);
                } else if (channel == 1) {
                    line[i].setGreen(v);
                } else {
                    line[i].setBlue(v);
                }
            }
        }
    };
    const auto stopped = []() {
        if (!DecodeControl::cancelled())
            return false;
        DecodeControl::stop("image/cancelled");
        return true;
    };

    std::vector<uchar> buffer;
    if (TIFFIsTiled(tif.get())) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &th);
        // A tile larger than a real photo is no tile an encoder writes for a picture this size.
        const quint64 tileBytes = quint64(tw) * th * quint64(pixelBytes);
        if (tw == 0 || th == 0 || tileBytes > RealPhotoBytes || quint64(TIFFTileSize64(tif.get())) != tileBytes)
            return failed();
        buffer.resize(size_t(tileBytes));
        for (int plane = 0; plane < planes; ++plane) {
            for (uint32_t ty = 0; ty < height; ty += th) {
                for (uint32_t tx = 0; tx < width; tx += tw) {
                    if (stopped())
                        return failed();
                    const ttile_t tile = TIFFComputeTile(tif.get(), tx, ty, 0, tsample_t(plane));
                    if (TIFFReadEncodedTile(tif.get(), tile, buffer.data(), tmsize_t(tileBytes)) != tmsize_t(tileBytes))
                        return failed();
                    const int n = int(qMin(tw, width - tx));
                    for (uint32_t j = 0; j < th && ty + j < height; ++j)
                        put(plane, int(tx), int(ty + j), buffer.data() + size_t(j) * tw * size_t(pixelBytes), n);
                }
            }
        }
    } else {
        uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = qBound<uint32_t>(1, rowsPerStrip, height);
        const uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
        if (quint64(TIFFNumberOfStrips(tif.get())) < quint64(stripsPerPlane) * quint64(planes))
            return failed();
        const size_t rowBytes = size_t(width) * size_t(pixelBytes);
        buffer.resize(size_t(rowsPerStrip) * rowBytes);
        for (int plane = 0; plane < planes; ++plane) {
            for (uint32_t k = 0; k < stripsPerPlane; ++k) {
                if (stopped())
                    return failed();
                const uint32_t y = k * rowsPerStrip;
                const uint32_t rows = qMin(rowsPerStrip, height - y);
                // A strip shorter than its rows is damage, not the end of the picture.
                const tmsize_t bytes = tmsize_t(quint64(rows) * rowBytes);
                const tstrip_t strip = tstrip_t(quint64(plane) * stripsPerPlane + k);
                if (TIFFReadEncodedStrip(tif.get(), strip, buffer.data(), bytes) != bytes)
                    return failed();
                for (uint32_t j = 0; j < rows; ++j)
                    put(plane, 0, int(y + j), buffer.data() + size_t(j) * rowBytes, int(width));
            }
        }
    }
    if (stopped())
        return failed();
    setResolution(tif.get(), &picture);
    uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0)
        picture.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(static_cast<const char*>(icc), int(qMin<uint32_t>(iccLength, 1u << 26)))));
    return picture;
}

} // namespace IMG
