// The memory a 16384 x 16384 picture's listing preview and its full decode hold at their peak, for
// each TIFF layout libtiff's road reads and for interlaced PNGs: each case runs in a process of
// its own (this program, called again with the case's name), which prints its resident peak
// above what it held before, the listing budget's charge and the time. The files are written
// once with libtiff and libpng into the cache folder (DMX_BENCH_DIR chooses another). Work no
// peer does: the figures are peaks and times, not ratios; the goal is 400 MB for a preview and
// the picture's own bytes and 400 MB for a decode.
#include "browser/files/FilePreviewLoader.h"
#include "image/DecodeBudget.h"
#include "image/Image.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// With 32 bits a pixel a picture this size takes 16384 x 16384 x 4 bytes, exactly 1024 MB, and
// with 64 bits twice that. The side is also a multiple of the 256-pixel tiles (64 each way), which
// the tile loop in writeTiff relies on.
constexpr int kSide = 16384;

// Filled by position in kCases, so the field order matters. For a PNG only the name, the depth and
// decodeWhole take effect: writePng always writes four samples and Adam7.
struct Case {
    const char* name;
    // TIFF: photometric, bits, samples, extra sample (-1 none), compression, rows a strip (0: one
    // strip), tile side; PNG: depth, interlaced.
    bool png;
    int photometric, bits, samples, extra, compression, rowsPerStrip, tile;
    // When false, main measures the preview only. Four 16-bit samples a pixel come to 16384 x
    // 16384 x 8 = 2147483648 bytes, which is 2 GiB and so just over the limit.
    bool decodeWhole; // its picture fits a QImage (under 2 GiB)
};

// Each name also becomes the file's name, so names must differ. A file already in the folder is
// used as it is: after changing a case's settings, delete its file or rename the case, or the old
// layout is measured.
const Case kCases[] = {
    {"tiff rgb 8 strips", false, PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_ADOBE_DEFLATE, 16, 0, true},
    {"tiff rgba 8 strips", false, PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE, 16, 0, true},
    {"tiff cmyk strips", false, PHOTOMETRIC_SEPARATED, 8, 4, -1, COMPRESSION_ADOBE_DEFLATE, 16, 0, true},
    {"tiff grey 16 strips", false, PHOTOMETRIC_MINISBLACK, 16, 1, -1, COMPRESSION_ADOBE_DEFLATE, 16, 0, true},
    {"tiff grey 8 tiles", false, PHOTOMETRIC_MINISBLACK, 8, 1, -1, COMPRESSION_ADOBE_DEFLATE, 0, 256, true},
    {"tiff palette strips", false, PHOTOMETRIC_PALETTE, 8, 1, -1, COMPRESSION_LZW, 16, 0, true},
    {"tiff rgb 16 strips", false, PHOTOMETRIC_RGB, 16, 3, -1, COMPRESSION_ADOBE_DEFLATE, 16, 0, false},
    {"tiff ycbcr jpeg tiles", false, PHOTOMETRIC_YCBCR, 8, 3, -1, COMPRESSION_JPEG, 0, 256, true},
    {"tiff rgba 8 one lzma strip", false, PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZMA, 0, 0, true},
    {"tiff rgba 8 one zstd strip", false, PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ZSTD, 0, 0, true},
    {"tiff rgba 8 lzma 256-row strips", false, PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZMA, 256, 0, true},
    {"png interlaced rgba 8", true, 0, 8, 4, -1, 0, 0, 0, true},
    {"png interlaced rgba 16", true, 0, 16, 4, -1, 0, 0, 0, false},
};

QString folder()
{
    return BenchSupport::cacheFolder(QStringLiteral("thumbnail-peaks"));
}

QString pathOf(const Case& c)
{
    // "tiff grey 8 tiles" becomes "tiff-grey-8-tiles.tif".
    return folder() + "/" + QString(c.name).replace(' ', '-') + (c.png ? ".png" : ".tif");
}

// A photo's ramps with a little noise, sample s of pixel x in row y, in 16 bits.
quint16 sample(int x, int y, int s, quint32& noise)
{
    // The state is the caller's and steps once per sample, wrapping at 32 bits, so the same order
    // of calls gives the same picture on each run.
    noise = noise * 1664525u + 1013904223u;
    // The cast keeps the low 16 bits, so the ramps wrap: x = 16383 with y and s at 0 gives 196596,
    // stored as 65524 before noise. The noise adds 0 to 63, which reaches an 8-bit sample only by
    // carrying into the top byte.
    return quint16((x * 3 + y * 2 + s * 9000) * 4 + (noise >> 26));
}

bool writeTiff(const Case& c, const QString& path)
{
    // The 8 asks libtiff for BigTIFF, whose 64-bit offsets lift the 4 GiB limit of the classic
    // format.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w8");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(c.bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(c.samples));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(c.photometric));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(c.compression));
    // The tags for deflate level, LZMA preset and JPEG settings belong to their codecs, so libtiff
    // knows them only once the compression tag is set.
    if (c.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
    if (c.compression == COMPRESSION_LZMA)
        TIFFSetField(t, TIFFTAG_LZMAPRESET, 1);
    if (c.compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 85);
        // The page is stored as YCbCr, but in this mode the codec takes RGB samples and converts
        // them itself, so the tile loop can fill its buffer as for any other layout.
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // Tested against -1 and not 0, because 0 is itself a valid kind of extra sample in TIFF.
    if (c.extra >= 0) {
        const uint16_t kind = uint16_t(c.extra);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
    }
    std::vector<uint16_t> map;
    if (c.photometric == PHOTOMETRIC_PALETTE) {
        map.resize(3 * 256);
        // Three runs of 256 entries, red, green, then blue, each cut to 16 bits: entry 2 is 2 x
        // 40503 + 977 = 81983, kept as 16447.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 40503u + 977u);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    quint32 noise = 1;
    const size_t bytes = size_t(c.bits / 8);
    // Cleared by the first failed write, which also ends the loops, so a full disk does not cost
    // the rest of the picture.
    bool ok = true;
    // One sample as the page stores it: 16 bits as they are, 8 bits from the top byte.
    const auto put = [bytes](uchar* at, quint16 v) -> size_t {
        if (bytes == 2) {
            std::memcpy(at, &v, 2);
            return 2;
        }
        *at = uchar(v >> 8);
        return 1;
    };
    if (c.tile > 0) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(c.tile));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(c.tile));
        std::vector<uchar> tile(size_t(c.tile) * size_t(c.tile) * size_t(c.samples) * bytes);
        // Tiles are filled to their full size with no check at the right or bottom edge. Noise
        // runs on in tile order, so a tiled page's noise differs from a striped one's.
        for (int ty = 0; ty < kSide && ok; ty += c.tile)
            for (int tx = 0; tx < kSide && ok; tx += c.tile) {
                size_t i = 0;
                for (int y = ty; y < ty + c.tile; ++y)
                    for (int x = tx; x < tx + c.tile; ++x)
                        for (int s = 0; s < c.samples; ++s)
                            i += put(&tile[i], sample(x, y, s, noise));
                ok = TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
    } else {
        // A rowsPerStrip of 0 puts all 16384 rows in one strip, which for 8-bit RGBA unpacks to
        // 1024 MB.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(c.rowsPerStrip > 0 ? c.rowsPerStrip : kSide));
        std::vector<uchar> row(size_t(kSide) * size_t(c.samples) * bytes);
        for (int y = 0; y < kSide && ok; ++y) {
            size_t i = 0;
            for (int x = 0; x < kSide; ++x)
                for (int s = 0; s < c.samples; ++s)
                    i += put(&row[i], sample(x, y, s, noise));
            ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    TIFFClose(t);
    return ok;
}

bool writePng(const Case& c, const QString& path)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, kSide, kSide, c.bits, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG keeps the high byte first, while the loop below copies samples in the machine's
    // little-endian order, so libpng has to swap them.
    if (c.bits == 16)
        png_set_swap(png);
    // Adam7 gives 7 passes. Every pass is handed all the rows in full, and libpng picks out the
    // pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    const size_t bytes = size_t(c.bits / 8);
    std::vector<png_byte> row(size_t(kSide) * 4 * bytes);
    for (int pass = 0; pass < passes; ++pass) {
        // Restarted for each pass so that all passes see the same pixels; carrying the state over
        // would mix seven different noise patterns.
        quint32 noise = 1;
        for (int y = 0; y < kSide; ++y) {
            size_t i = 0;
            for (int x = 0; x < kSide; ++x)
                for (int s = 0; s < 4; ++s) {
                    const quint16 v = sample(x, y, s, noise);
                    if (bytes == 2) {
                        std::memcpy(&row[i], &v, 2);
                        i += 2;
                    } else {
                        row[i++] = png_byte(v >> 8);
                    }
                }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a write that fails only here still counts as a
    // failure.
    return std::fclose(f) == 0;
}

// One case in this process: "<mode> <path>", mode "preview" or "decode". Prints
// "peak_mb charged_mb ms picture_mb ok".
int runOne(const QString& mode, const QString& path)
{
    // The peak counted from here: what the process held before is not the decode's.
    BenchSupport::resetPeak();
    const long before = BenchSupport::statusKb("VmRSS:");
    IMG::DecodeBudget::shared().resetHighWater();
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    double pictureMb = 0;
    if (mode == "preview") {
        FilePreviewLoader loader(path);
        ok = !loader.image().isNull();
    } else {
        IMG::Image image;
        ok = image.load(path, QSize(), 0u, 0);
        pictureMb = image.image().sizeInBytes() / 1048576.0;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    // The high-water mark still includes memory freed since, such as the preview loader's, which
    // is gone by now.
    const long peak = BenchSupport::statusKb("VmHWM:");
    // runChild reads these five fields by position, so change both together. A failed load shows
    // in the last field, not in the exit code.
    std::printf("%.1f %.1f %.0f %.1f %d\n", (peak - before) / 1024.0,
                IMG::DecodeBudget::shared().highWater() / 1048576.0, ms, pictureMb, ok ? 1 : 0);
    return 0;
}

struct Result {
    // The -1 stays when the child's output does not have five fields, for instance after a crash.
    double peakMb = -1, chargedMb = 0, ms = 0, pictureMb = 0;
    bool ok = false;
};

Result runChild(const QString& mode, const QString& path)
{
    const QList<QByteArray> f = BenchSupport::childFields({"--one", mode, path});
    Result r;
    if (f.size() == 5) {
        r.peakMb = f[0].toDouble();
        r.chargedMb = f[1].toDouble();
        r.ms = f[2].toDouble();
        r.pictureMb = f[3].toDouble();
        r.ok = f[4] == "1";
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child leaves before anything else is printed, as its output must hold just the five
    // figures.
    if (args.size() == 4 && args[1] == "--one")
        return runOne(args[2], args[3]);
    QDir().mkpath(folder());
    BenchSupport::printLoad();
    std::printf("%d x %d pictures; preview: the listing's (FilePreviewLoader), goal <= 400 MB; decode: "
                "IMG::Image at full size, goal <= the picture + 400 MB\n",
                kSide, kSide);
    for (const Case& c : kCases) {
        const QString path = pathOf(c);
        if (!QFile::exists(path)) {
            std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
            // Written under another name and renamed when complete, so an interrupted run leaves
            // no half-written file that the exists check would accept.
            const QString part = path + ".part";
            if (!(c.png ? writePng(c, part) : writeTiff(c, part)) || !QFile::rename(part, path)) {
                std::printf("%s: could not be written\n", c.name);
                QFile::remove(part);
                continue;
            }
        }
        const Result preview = runChild("preview", path);
        std::printf("%-34s preview: peak %7.1f MB, charged %6.1f MB, %6.0f ms%s\n", c.name, preview.peakMb,
                    preview.chargedMb, preview.ms, preview.ok ? "" : " (no preview)");
        // The ok test is needed beside the limit, since a failed child's peak of -1 would
        // otherwise pass.
        std::printf("summary\tpreview peak %s\t%.1f MB\t<= 400 MB\t%s\n", c.name, preview.peakMb,
                    preview.ok && preview.peakMb <= 400 ? "pass" : "miss");
        if (!c.decodeWhole)
            continue;
        const Result decode = runChild("decode", path);
        std::printf("%-34s decode:  peak %7.1f MB for a picture of %.1f MB, %6.0f ms%s\n", c.name, decode.peakMb,
                    decode.pictureMb, decode.ms, decode.ok ? "" : " (not decoded)");
        // The picture's own bytes are taken off first: a peak of 1400 MB for a 1024 MB picture
        // counts as 376 MB and passes.
        std::printf("summary\tdecode peak over the picture %s\t%.1f MB\t<= 400 MB\t%s\n", c.name,
                    decode.peakMb - decode.pictureMb,
                    decode.ok && decode.peakMb - decode.pictureMb <= 400 ? "pass" : "miss");
    }
    return 0;
}
