#include "TestSupport.h"

#include "browser/files/ImageFileModel.h"
#include "common/shell/CoConfigStore.h"
#include "image/DecodeControl.h"
#include "image/Image.h"
#include "image/Loader.h"
#include "imageworker/ImageKernels.h"
#include "raw/RawDevelopment.h"
#include "raw/RawEngineChoice.h"
#include "raw/RawImage.h"
#include "raw/RawKernelDevelopment.h"
#include "raw/RawRoutes.h"
#include "raw/kernels/RawKernelTable.h"
#include "raw/pipeline/ProcessingParams.h"

#include <libraw/libraw.h>

#include <QColor>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

const QSize kSize(96, 64);
// The script's four patches, each a quarter of the width.
const int kPatches = 4;
// The patches' levels (0.05 0.2 0.45 0.8 of the sensor range) through the sRGB curve, which
// "Lab2Rgb" applies at the end of the kernels' development.
const QVector<int> kSrgbLevels = {63, 124, 179, 231};

void setSystemFirst(bool on)
{
    CoConfigStore::setValue(QStringLiteral("System/RawEngineSystem"), on);
}

QString greyChecked(const QImage& image, QVector<int>* levels)
{
    for (int k = 0; k < kPatches; ++k) {
        const int x0 = image.width() * k / kPatches, x1 = image.width() * (k + 1) / kPatches;
        // Away from the patch edges, where demosaicing mixes neighbours.
        for (int y = 8; y < image.height() - 8; y += 5) {
            for (int x = x0 + 6; x < x1 - 6; x += 3) {
                const QRgb c = image.pixel(x, y);
                if (qAbs(qRed(c) - qGreen(c)) > 6 || qAbs(qBlue(c) - qGreen(c)) > 6)
                    return QStringLiteral("not grey at %1,%2: %3").arg(x).arg(y).arg(QColor(c).name());
            }
        }
        levels->append(qGray(image.pixel((x0 + x1) / 2, image.height() / 2)));
    }
    return QString();
}

// The colour file's patches in linear sRGB (scripts/gen_raw_testfiles.py, COLOUR_PATCHES): red,
// green, blue and grey, behind a colour matrix that mixes the camera's channels.
const double kColourPatches[kPatches][3] = {{0.45, 0.06, 0.05}, {0.06, 0.35, 0.06}, {0.05, 0.07, 0.50}, {0.2, 0.2, 0.2}};

double srgbCurve(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Every sampled pixel of each patch against the patch's colour through the sRGB curve: its
// strongest channel, its hue within 8 degrees and its saturation within 0.1 (a matrix used the
// wrong way round, transposed or left out moves at least one patch by more); the grey patch
// grey. With `levels` the channels too, within 8 of 255.
QString colourChecked(const QImage& image, bool levels)
{
    for (int k = 0; k < kPatches; ++k) {
        const double* rgb = kColourPatches[k];
        const QColor want = QColor::fromRgbF(srgbCurve(rgb[0]), srgbCurve(rgb[1]), srgbCurve(rgb[2]));
        const int strongest = int(std::max_element(rgb, rgb + 3) - rgb);
        const bool grey = rgb[0] == rgb[1] && rgb[1] == rgb[2];
        const int x0 = image.width() * k / kPatches, x1 = image.width() * (k + 1) / kPatches;
        for (int y = 8; y < image.height() - 8; y += 5) {
            for (int x = x0 + 6; x < x1 - 6; x += 3) {
                const QColor got(image.pixel(x, y));
                const int channel[3] = {got.red(), got.green(), got.blue()};
                const QString where = QStringLiteral("patch %1 at %2,%3: %4 for %5")
                                              .arg(k).arg(x).arg(y).arg(got.name(), want.name());
                if (grey) {
                    if (qAbs(got.red() - got.green()) > 6 || qAbs(got.blue() - got.green()) > 6)
                        return QStringLiteral("not grey, ") + where;
                } else {
                    if (int(std::max_element(channel, channel + 3) - channel) != strongest)
                        return QStringLiteral("another channel strongest, ") + where;
                    const double turn = std::abs(got.hsvHueF() - want.hsvHueF()) * 360.0;
                    const double hue = std::min(turn, 360.0 - turn);
                    if (hue > 8.0)
                        return QStringLiteral("hue off by %1 degrees, ").arg(hue) + where;
                    if (std::abs(got.hsvSaturationF() - want.hsvSaturationF()) > 0.1)
                        return QStringLiteral("saturation off, ") + where;
                }
                if (levels && (qAbs(got.red() - want.red()) > 8 || qAbs(got.green() - want.green()) > 8
                               || qAbs(got.blue() - want.blue()) > 8))
                    return QStringLiteral("levels off, ") + where;
            }
        }
    }
    return QString();
}

// Every result the raw entry points give for a file, by both engine orders: the probe, the size,
// the thumbnail and the full decode (pixels hashed), and the identification of its bytes.
QStringList rawResults(const QString& path)
{
    QStringList out;
    const auto hash = [](const QImage& image) {
        QCryptographicHash h(QCryptographicHash::Md5);
        for (int y = 0; y < image.height(); ++y)
            h.addData(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
        return QStringLiteral("%1x%2/%3").arg(image.width()).arg(image.height()).arg(QString::fromLatin1(h.result().toHex()));
    };
    for (const bool systemFirst : {true, false}) {
        setSystemFirst(systemFirst);
        const QSize size = IMG::rawImageSize(path);
        QSize full;
        const QImage thumbnail = IMG::rawThumbnail(path, 1024, nullptr, &full);
        bool builtIn = false;
        const QImage picture = IMG::decodeRaw(path, nullptr, &builtIn);
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const std::unique_ptr<RawImage> raw = RawImage::fromBuffer(bytes);
        const int rc = raw->decodeRawFile(true, 0, 1, nullptr, 1.0);
        out << QStringLiteral("%1 probe %2 size %3x%4 thumbnail %5 of %6x%7 picture %8 %9 buffer %10 at %11")
                   .arg(systemFirst).arg(IMG::probeRaw(path)).arg(size.width()).arg(size.height())
                   .arg(hash(thumbnail)).arg(full.width()).arg(full.height()).arg(hash(picture)).arg(builtIn)
                   .arg(rc).arg(raw->dataOffset);
    }
    return out;
}

// The brightness files' patches (scripts/gen_raw_testfiles.py, BRIGHTNESS_LEVELS): 10, 25 and
// 50 % of white, a third of the width each; the mean of a block in the middle of each.
QVector<int> brightnessLevels(const QImage& image)
{
    QVector<int> levels;
    for (int k = 0; k < 3; ++k) {
        const int cx = image.width() * (2 * k + 1) / 6, cy = image.height() / 2;
        int sum = 0;
        for (int y = cy - 4; y < cy + 4; ++y) {
            for (int x = cx - 4; x < cx + 4; ++x)
                sum += qGray(image.pixel(x, y));
        }
        levels << (sum + 32) / 64;
    }
    return levels;
}

// LibRaw's own development through its C interface, as its users call it: the camera's white
// balance, no automatic brightening, sRGB, 8 bits; with `srgbCurve` the sRGB transfer curve in
// place of its default one (BT.709's).
QImage libRawDevelopment(const QString& path, bool srgbCurve)
{
    libraw_data_t* raw = libraw_init(0);
    if (!raw)
        return QImage();
    raw->params.use_camera_wb = 1;
    raw->params.no_auto_bright = 1;
    raw->params.output_color = 1;
    raw->params.output_bps = 8;
    if (srgbCurve) {
        raw->params.gamm[0] = 1.0 / 2.4;
        raw->params.gamm[1] = 12.92;
    }
    QImage image;
    int error = 0;
    libraw_processed_image_t* out = nullptr;
    if (libraw_open_file(raw, QFile::encodeName(path).constData()) == LIBRAW_SUCCESS
        && libraw_unpack(raw) == LIBRAW_SUCCESS && libraw_dcraw_process(raw) == LIBRAW_SUCCESS)
        out = libraw_dcraw_make_mem_image(raw, &error);
    if (out && out->colors == 3 && out->bits == 8) {
        image = QImage(out->width, out->height, QImage::Format_RGB32);
        for (int y = 0; y < out->height; ++y) {
            for (int x = 0; x < out->width; ++x) {
                const uchar* p = out->data + (size_t(y) * out->width + x) * 3;
                image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
            }
        }
    }
    libraw_dcraw_clear_mem(out);
    libraw_close(raw);
    return image;
}

// The file through the kernels, fresh from identification.
// Bands run of the raw levelling kernel of 6 x 6 patterns while it is watched.
std::atomic<int> g_xtransLevelBands{0};
ImageKernel g_xtransLevel = nullptr;

void countedXtransLevel(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker)
{
    ++g_xtransLevelBands;
    g_xtransLevel(request, band, worker);
}

QImage developed(const QString& path, const RAW::KernelDevelopmentSettings& settings = RAW::KernelDevelopmentSettings(),
                 int reduce = 1)
{
    RawImage raw(path.toUtf8());
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return QImage();
    bool served = false;
    const QImage picture = RAW::developWithKernels(raw, &served, reduce, settings);
    return served ? picture : QImage();
}

// The largest difference of a channel between the pictures within `radius` of (x, y), or over
// the whole picture for a negative radius.
int largestDifference(const QImage& a, const QImage& b, int x = 0, int y = 0, int radius = -1)
{
    int most = 0;
    for (int yy = 0; yy < a.height(); ++yy) {
        for (int xx = 0; xx < a.width(); ++xx) {
            if (radius >= 0 && (qAbs(xx - x) > radius || qAbs(yy - y) > radius))
                continue;
            const QRgb p = a.pixel(xx, yy), q = b.pixel(xx, yy);
            most = std::max({most, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

// Runs the call on a thread of its own, whose processors are all new.
template <typename F>
void onNewThread(F call)
{
    std::thread thread(call);
    thread.join();
}

} // namespace

class TestRawRoute : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(DMX_RAW_TESTFILE), DMX_RAW_TESTFILE);
        QVERIFY2(QFileInfo::exists(DMX_RAW_COLOURFILE), DMX_RAW_COLOURFILE);
        QVERIFY2(QFileInfo::exists(DMX_RAW_XTRANSFILE), DMX_RAW_XTRANSFILE);
        QVERIFY2(QFileInfo::exists(DMX_RAW_DEFECTSFILE), DMX_RAW_DEFECTSFILE);
        QVERIFY2(QFileInfo::exists(DMX_RAW_FUJIFILE), DMX_RAW_FUJIFILE);
        QVERIFY2(QFileInfo::exists(DMX_RAW_EVENFILE), DMX_RAW_EVENFILE);
        RAW::installRoutes();
    }
    // The levels these tests hold are the neutral development's; the engine's tone curve has
    // tests of its own.
    void init() { CoConfigStore::setValue(QStringLiteral("System/RawToneCurve"), false); }
    void cleanup()
    {
        setSystemFirst(true);
        CoConfigStore::setValue(QStringLiteral("System/RawToneCurve"), true);
    }

    // The image loader behind the viewer's page and the editor's open, through either route.
    void greyPatchesStayGrey_data()
    {
        QTest::addColumn<bool>("systemFirst");
        QTest::addColumn<int>("sourceType");
        QTest::newRow("built-in kernels") << false << int(IMG::Image::SourceRawEngine);
        QTest::newRow("LibRaw's own development") << true << int(IMG::Image::SourceSystemRaw);
    }
    void greyPatchesStayGrey()
    {
        QFETCH(bool, systemFirst);
        QFETCH(int, sourceType);
        setSystemFirst(systemFirst);
        IMG::Image image;
        QVERIFY(image.load(QStringLiteral(DMX_RAW_TESTFILE), QSize(), 0u, IMG::Image::ProbeRaw));
        QCOMPARE(image.sourceType(), sourceType);
        QCOMPARE(image.image().size(), kSize);
        QVector<int> levels;
        const QString fault = greyChecked(image.image(), &levels);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Brighter patch by patch, none black or blown.
        for (int k = 1; k < kPatches; ++k)
            QVERIFY2(levels[k] > levels[k - 1] + 10, qPrintable(QString::number(levels[k])));
        QVERIFY(levels.first() > 5);
        // The kernels keep the levels: black 256 and white 16383 taken off, each patch's level
        // (0.05 0.2 0.45 0.8 of the range) through Lab to sRGB, so the sRGB curve; LibRaw
        // encodes with BT.709's curve.
        if (!systemFirst) {
            const QVector<int> want = kSrgbLevels;
            for (int k = 0; k < kPatches; ++k)
                QVERIFY2(qAbs(levels[k] - want[k]) <= 3, qPrintable(QString::number(levels[k])));
        }
    }

    // The colour file through the viewer's loading and the editor's loader, by either route:
    // the red, green and blue patches keep their hue and the grey one stays grey, so the
    // camera matrix is applied, and the right way round. LibRaw encodes with BT.709's curve, so
    // only the kernels' levels are checked.
    void colourPatchesKeepTheirHue_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("systemFirst");
        QTest::addColumn<int>("sourceType");
        QTest::newRow("viewer, built-in kernels") << false << false << int(IMG::Image::SourceRawEngine);
        QTest::newRow("viewer, LibRaw's own development") << false << true << int(IMG::Image::SourceSystemRaw);
        QTest::newRow("editor, built-in kernels") << true << false << int(IMG::Image::SourceRawEngine);
        QTest::newRow("editor, LibRaw's own development") << true << true << int(IMG::Image::SourceSystemRaw);
    }
    void colourPatchesKeepTheirHue()
    {
        QFETCH(bool, editor);
        QFETCH(bool, systemFirst);
        QFETCH(int, sourceType);
        setSystemFirst(systemFirst);
        IMG::Image image;
        if (editor) {
            IMG::Loader loader;
            QSignalSpy loaded(&loader, &IMG::Loader::loaded);
            loader.load(QStringLiteral(DMX_RAW_COLOURFILE), QSize(), int(QImage::Format_ARGB32_Premultiplied), 0);
            QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
            image = loaded.first().at(1).value<IMG::Image>();
        } else {
            QVERIFY(image.load(QStringLiteral(DMX_RAW_COLOURFILE), QSize(), 0u, IMG::Image::ProbeRaw));
        }
        QCOMPARE(image.sourceType(), sourceType);
        QCOMPARE(image.image().size(), kSize);
        const QString fault = colourChecked(image.image(), !systemFirst);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A monochrome sensor: "ScaleColorOne" and "NoDemosaic" in black and white, or
    // "LoadRawOnecolor" on the quick road; the patch levels as for the colour file.
    void monochromeSensor_data()
    {
        QTest::addColumn<int>("reduce");
        QTest::newRow("full size") << 1;
        QTest::newRow("quick road") << 2;
    }
    void monochromeSensor()
    {
        QFETCH(int, reduce);
        RawImage raw(QByteArray(DMX_RAW_MONOFILE));
        QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        QCOMPARE(int(raw.processor().imgdata.idata.colors), 1);
        bool served = false;
        const QImage picture = RAW::developWithKernels(raw, &served, reduce);
        QVERIFY(served);
        QCOMPARE(picture.size(), reduce == 1 ? kSize : QSize(47, 31));
        const QVector<int> want = kSrgbLevels;
        for (int k = 0; k < kPatches; ++k) {
            const QRgb c = picture.pixel(picture.width() * (2 * k + 1) / (2 * kPatches), picture.height() / 2);
            QVERIFY2(qRed(c) == qGreen(c) && qBlue(c) == qGreen(c), qPrintable(QColor(c).name()));
            QVERIFY2(qAbs(qGreen(c) - want[k]) <= 3, qPrintable(QString::number(qGreen(c))));
        }
    }

    // A linear raw file (full colour at every photosite) on the quick road: levelled by
    // "ScaleRawExtra" and thinned out by "LoadRawExtra", with the camera matrix applied; the
    // thumbnail road takes it. At full size the decoder develops it.
    void fullColourSensorTakesTheQuickRoad()
    {
        RawImage raw(QByteArray(DMX_RAW_LINEARFILE));
        QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        QCOMPARE(int(raw.processor().imgdata.idata.colors), 3);
        QCOMPARE(int(raw.processor().imgdata.idata.filters), 0);
        bool served = false;
        const QImage picture = RAW::developWithKernels(raw, &served, 2);
        QVERIFY(served);
        QCOMPARE(picture.size(), QSize(47, 31));
        QString fault = colourChecked(picture, true);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        RawImage full(QByteArray(DMX_RAW_LINEARFILE));
        QCOMPARE(full.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        QVERIFY(RAW::developWithKernels(full, &served, 1).isNull());
        QVERIFY(!served);
        const QImage thumbnail = developRawImageAtSize(QStringLiteral(DMX_RAW_LINEARFILE), 40 * 30, nullptr, nullptr);
        QVERIFY(!thumbnail.isNull());
        fault = colourChecked(thumbnail.scaled(kSize), false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A linear raw file of four colours at every photosite takes the same quick road.
    void fourColourFullColourSensorTakesTheQuickRoad()
    {
        RawImage raw(QByteArray(DMX_RAW_LINEAR4FILE));
        QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        QCOMPARE(int(raw.processor().imgdata.idata.colors), 4);
        QCOMPARE(int(raw.processor().imgdata.idata.filters), 0);
        bool served = false;
        const QImage picture = RAW::developWithKernels(raw, &served, 2);
        QVERIFY(served);
        QCOMPARE(picture.size(), QSize(47, 31));
        const QString fault = colourChecked(picture, true);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The editor's page opens files with the image loader, as here: the picture it hands over.
    void editorLoaderOpensTheDng_data() { greyPatchesStayGrey_data(); }
    void editorLoaderOpensTheDng()
    {
        QFETCH(bool, systemFirst);
        QFETCH(int, sourceType);
        setSystemFirst(systemFirst);
        IMG::Loader loader;
        QSignalSpy loaded(&loader, &IMG::Loader::loaded);
        loader.load(QStringLiteral(DMX_RAW_TESTFILE), QSize(), int(QImage::Format_ARGB32_Premultiplied), 0);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
        const auto image = loaded.first().at(1).value<IMG::Image>();
        QCOMPARE(image.sourceType(), sourceType);
        QCOMPARE(image.image().size(), kSize);
        QVector<int> levels;
        const QString fault = greyChecked(image.image(), &levels);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A thread keeps its LibRaw processors for the next file: one that has opened, developed
    // (at half size, with its own settings) or refused other files gives what a new one gives.
    void reusedProcessorsGiveWhatNewOnesGive()
    {
        const QStringList files = {QStringLiteral(DMX_RAW_TESTFILE), QStringLiteral(DMX_RAW_MONOFILE),
                                   QStringLiteral(DMX_RAW_COLOURFILE),
                                   QStringLiteral(DMX_RAW_BROKEN_DIR "/cut-in-strip.dng"),
                                   QStringLiteral(DMX_RAW_BROKEN_DIR "/black-above-white.dng"),
                                   QStringLiteral(DMX_RAW_BROKEN_DIR "/one-colour-pattern.dng")};
        QList<QStringList> fresh;
        for (const QString& path : files) {
            QStringList results;
            onNewThread([&] { results = rawResults(path); });
            fresh << results;
        }
        QList<QStringList> forward, backward;
        onNewThread([&] {
            for (const QString& path : files)
                forward << rawResults(path);
            for (int i = files.size() - 1; i >= 0; --i)
                backward.prepend(rawResults(files[i]));
        });
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(forward[i], fresh[i]);
            QCOMPARE(backward[i], fresh[i]);
        }

        // The settings a development changed are a new processor's again.
        QList<int> after, want;
        bool halfSize = false;
        onNewThread([&] {
            {
                RawImage raw{QByteArray(DMX_RAW_TESTFILE)};
                if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) == RawImage::Ok && !RAW::develop(raw, true).isNull())
                    halfSize = raw.processor().imgdata.params.half_size == 1;
            }
            RawImage next{QByteArray(DMX_RAW_MONOFILE)};
            const LibRaw reference(LIBRAW_OPTIONS_NONE);
            const auto settings = [](const libraw_output_params_t& p) {
                return QList<int>{p.half_size, p.use_camera_wb, p.output_color, p.output_bps, p.user_qual,
                                  int(p.shot_select)};
            };
            after = settings(next.processor().imgdata.params);
            want = settings(reference.imgdata.params);
        });
        QVERIFY(halfSize);
        QCOMPARE(after, want);

        // Handed back on a thread that never made a processor: the next one there starts as new.
        std::unique_ptr<RawImage> made;
        onNewThread([&] {
            made.reset(new RawImage(QByteArray(DMX_RAW_TESTFILE)));
            if (made->decodeRawFile(false, 0, 1, nullptr, 1.0) == RawImage::Ok)
                RAW::develop(*made, true);
        });
        QList<int> elsewhere;
        onNewThread([&] {
            made.reset();
            RawImage next{QByteArray(DMX_RAW_MONOFILE)};
            const auto& p = next.processor().imgdata.params;
            elsewhere = QList<int>{p.half_size, p.use_camera_wb, p.output_color, p.output_bps, p.user_qual,
                                   int(p.shot_select)};
        });
        QCOMPARE(elsewhere, want);
    }

    // The same file through both routes: the same size, patches of a like brightness.
    void kernelsBesideLibRaw()
    {
        initRawEngine();
        RawImage a(QByteArray(DMX_RAW_TESTFILE));
        QCOMPARE(a.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        bool served = false;
        const QImage ours = RAW::developWithKernels(a, &served);
        QVERIFY(served);
        RawImage b(QByteArray(DMX_RAW_TESTFILE));
        QCOMPARE(b.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        const QImage theirs = RAW::develop(b, false);
        QCOMPARE(ours.size(), theirs.size());
        QVector<int> mine, libraw;
        QVERIFY(greyChecked(ours, &mine).isEmpty());
        QVERIFY(greyChecked(theirs, &libraw).isEmpty());
        // LibRaw encodes with BT.709's curve; the order of the patches is the same.
        for (int k = 1; k < kPatches; ++k)
            QVERIFY(mine[k] > mine[k - 1] && libraw[k] > libraw[k - 1]);
    }

    // Grey patches at 10, 25 and 50 % of white, for several black and white levels, opened as
    // the viewer opens them: LibRaw's route gives what LibRaw's own development gives, never a
    // white picture, and the kernels' route (with its tone curve or without) the same order of
    // patches within 8 levels of LibRaw's development with the sRGB curve, the curve the kernels
    // encode with. LibRaw's default curve (BT.709's) is darker in the shadows than sRGB's (74,
    // 125, 180 against 89, 137, 188 here), so the kernels are held to the sRGB one.
    void brightnessBesideLibRaw_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("systemFirst");
        QTest::addColumn<bool>("toneCurve");
        const QDir dir(QStringLiteral(DMX_RAW_LEVELS_DIR));
        const QStringList names = dir.entryList({"grey-*.dng"}, QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 3);
        for (const QString& n : names) {
            QTest::newRow(qPrintable(n + ", LibRaw's route")) << dir.filePath(n) << true << true;
            QTest::newRow(qPrintable(n + ", kernels")) << dir.filePath(n) << false << false;
            QTest::newRow(qPrintable(n + ", kernels with the tone curve")) << dir.filePath(n) << false << true;
        }
    }
    void brightnessBesideLibRaw()
    {
        QFETCH(QString, path);
        QFETCH(bool, systemFirst);
        QFETCH(bool, toneCurve);
        setSystemFirst(systemFirst);
        CoConfigStore::setValue(QStringLiteral("System/RawToneCurve"), toneCurve);
        IMG::Image image;
        QVERIFY(image.load(path, QSize(), 0u, IMG::Image::ProbeRaw));
        QCOMPARE(image.sourceType(), int(systemFirst ? IMG::Image::SourceSystemRaw : IMG::Image::SourceRawEngine));
        QCOMPARE(image.image().size(), kSize);
        const QImage reference = libRawDevelopment(path, !systemFirst);
        QCOMPARE(reference.size(), kSize);
        const QVector<int> ours = brightnessLevels(image.image()), theirs = brightnessLevels(reference);
        const QString both = QStringLiteral("ours %1 %2 %3, LibRaw's %4 %5 %6")
                                     .arg(ours[0]).arg(ours[1]).arg(ours[2]).arg(theirs[0]).arg(theirs[1]).arg(theirs[2]);
        QVERIFY2(ours[0] + 20 < ours[1] && ours[1] + 20 < ours[2] && ours[2] < 230, qPrintable(both));
        for (int k = 0; k < 3; ++k)
            QVERIFY2(qAbs(ours[k] - theirs[k]) <= (systemFirst ? 1 : 8), qPrintable(both));
    }

    // The script's plain DNG (raw 1000, 2000 and 1600 of 4095 under a neutral of 0.5, 1 and
    // 0.8: an even grey at half of white) opens grey by either engine order, with the tone
    // curve or without: every pixel as LibRaw's own development gives it (the kernels against
    // its sRGB curve), never white.
    void evenPictureIsNotWhite_data()
    {
        QTest::addColumn<bool>("systemFirst");
        QTest::addColumn<bool>("toneCurve");
        QTest::newRow("LibRaw's route") << true << false;
        QTest::newRow("kernels") << false << false;
        QTest::newRow("kernels with the tone curve") << false << true;
    }
    void evenPictureIsNotWhite()
    {
        QFETCH(bool, systemFirst);
        QFETCH(bool, toneCurve);
        setSystemFirst(systemFirst);
        CoConfigStore::setValue(QStringLiteral("System/RawToneCurve"), toneCurve);
        const QString path = QStringLiteral(DMX_RAW_EVENFILE);
        IMG::Image image;
        QVERIFY(image.load(path, QSize(), 0u, IMG::Image::ProbeRaw));
        QCOMPARE(image.image().size(), kSize);
        const QImage reference = libRawDevelopment(path, !systemFirst);
        QCOMPARE(reference.size(), kSize);
        const QRgb middle = reference.pixel(kSize.width() / 2, kSize.height() / 2);
        QVERIFY2(qGray(middle) < 200, qPrintable(QColor(middle).name()));
        QVERIFY2(largestDifference(image.image(), reference) <= (systemFirst ? 1 : 8),
                 qPrintable(QColor(image.image().pixel(kSize.width() / 2, kSize.height() / 2)).name() + " for "
                            + QColor(middle).name()));
    }

    // The engine's tone curve ("System/RawToneCurve", read at every development): from the
    // picture's luminance histogram a curve through its middle tone, so on the patches at 10,
    // 25 and 50 % the middle one keeps its level, the darker one darkens and the brighter one
    // brightens; opened as the viewer opens the file.
    void toneCurveKeepsTheMiddleTone()
    {
        setSystemFirst(false);
        const QString path = QDir(QStringLiteral(DMX_RAW_LEVELS_DIR)).filePath(QStringLiteral("grey-256-16383.dng"));
        QVector<int> levels[2];
        for (const bool on : {false, true}) {
            CoConfigStore::setValue(QStringLiteral("System/RawToneCurve"), on);
            IMG::Image image;
            QVERIFY(image.load(path, QSize(), 0u, IMG::Image::ProbeRaw));
            QCOMPARE(image.sourceType(), int(IMG::Image::SourceRawEngine));
            levels[on] = brightnessLevels(image.image());
        }
        const QString both = QStringLiteral("without %1 %2 %3, with %4 %5 %6")
                                     .arg(levels[0][0]).arg(levels[0][1]).arg(levels[0][2])
                                     .arg(levels[1][0]).arg(levels[1][1]).arg(levels[1][2]);
        QVERIFY2(levels[1][0] <= levels[0][0] - 2, qPrintable(both));
        QVERIFY2(qAbs(levels[1][1] - levels[0][1]) <= 1, qPrintable(both));
        QVERIFY2(levels[1][2] >= levels[0][2] + 2, qPrintable(both));
    }

    // The tone curve follows each picture's own histogram whatever was developed before it on
    // the thread: thumbnails and full pictures of several files, one after another and back
    // again, come out as each does on a thread of its own.
    void toneCurveFollowsEachPicture()
    {
        RAW::KernelDevelopmentSettings settings;
        settings.toneCurve = true;
        struct Development {
            QString path;
            int reduce;
        };
        const QString grey = QDir(QStringLiteral(DMX_RAW_LEVELS_DIR)).filePath(QStringLiteral("grey-256-16383.dng"));
        const QVector<Development> kinds{{grey, 1},
                                         {grey, 2},
                                         {QStringLiteral(DMX_RAW_COLOURFILE), 1},
                                         {QStringLiteral(DMX_RAW_EVENFILE), 1},
                                         {QStringLiteral(DMX_RAW_TESTFILE), 2}};
        QVector<QImage> alone(kinds.size());
        for (int k = 0; k < kinds.size(); ++k) {
            onNewThread([&] { alone[k] = developed(kinds[k].path, settings, kinds[k].reduce); });
            QVERIFY2(!alone[k].isNull(), qPrintable(kinds[k].path));
        }
        QVERIFY(alone[0] != alone[2]);
        QStringList differing;
        onNewThread([&] {
            for (const int k : {0, 1, 0, 1, 2, 0, 3, 2, 0, 4, 3, 4, 1}) {
                if (developed(kinds[k].path, settings, kinds[k].reduce) != alone[k])
                    differing << QStringLiteral("%1 at 1/%2").arg(kinds[k].path).arg(kinds[k].reduce);
            }
        });
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
    }

    // The curve goes in in the parameters' mode (standard, weighted standard, film-like,
    // saturation and value, luminance, perceptual): greys come out alike in every mode, the
    // colour patches keep their hue, and a mode that is none of these changes nothing.
    void toneCurveModes_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = 0; mode <= 5; ++mode)
            QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(mode))) << mode;
        QTest::newRow("no mode") << 9;
    }
    void toneCurveModes()
    {
        QFETCH(int, mode);
        const QImage neutral = developed(QStringLiteral(DMX_RAW_COLOURFILE));
        QVERIFY(!neutral.isNull());
        ProcessingParams params;
        RAW::KernelDevelopmentSettings settings;
        settings.toneCurve = true;
        settings.params = &params;
        const QImage standard = developed(QStringLiteral(DMX_RAW_COLOURFILE), settings);
        params.toneCurve.curveMode = mode;
        const QImage picture = developed(QStringLiteral(DMX_RAW_COLOURFILE), settings);
        QCOMPARE(picture.size(), neutral.size());
        if (mode == 9) {
            QCOMPARE(picture, neutral);
            return;
        }
        QVERIFY(largestDifference(picture, neutral) >= 3);
        const QString fault = colourChecked(picture, false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The grey patch, the last quarter.
        const QPoint grey(picture.width() * 7 / 8, picture.height() / 2);
        QVERIFY(largestDifference(picture, standard, grey.x(), grey.y(), 4) <= 2);
    }

    // Hot and dead photosites (scripts/gen_raw_testfiles.py, DEFECTS) are found and rebuilt from
    // their neighbourhood as far as the parameters ask: the rebuilt picture is the picture of
    // the same patches without them, while a kind not asked for stays where it is.
    void hotAndDeadPhotosites_data()
    {
        QTest::addColumn<bool>("hot");
        QTest::addColumn<bool>("dead");
        QTest::newRow("neither") << false << false;
        QTest::newRow("hot") << true << false;
        QTest::newRow("dead") << false << true;
        QTest::newRow("both") << true << true;
    }
    void hotAndDeadPhotosites()
    {
        QFETCH(bool, hot);
        QFETCH(bool, dead);
        struct Defect {
            QPoint at;
            bool hot;
        };
        const Defect defects[] = {{{14, 20}, true}, {{39, 31}, true}, {{63, 40}, false}, {{84, 25}, true}};
        ProcessingParams params;
        params.raw.hotPixelFilter = hot;
        params.raw.deadPixelFilter = dead;
        RAW::KernelDevelopmentSettings settings;
        settings.params = &params;
        const QImage clean = developed(QStringLiteral(DMX_RAW_TESTFILE));
        const QImage picture = developed(QStringLiteral(DMX_RAW_DEFECTSFILE), settings);
        QCOMPARE(picture.size(), clean.size());
        for (const Defect& d : defects) {
            const bool rebuilt = d.hot ? hot : dead;
            const int off = largestDifference(picture, clean, d.at.x(), d.at.y(), 3);
            QVERIFY2(rebuilt ? off <= 3 : off > 20, qPrintable(QStringLiteral("%1,%2 off by %3").arg(d.at.x()).arg(d.at.y()).arg(off)));
        }
        // Nothing else moves: away from the defects left alone the pictures agree.
        QImage left = picture, right = clean;
        for (const Defect& d : defects) {
            if (!(d.hot ? hot : dead)) {
                for (int y = d.at.y() - 3; y <= d.at.y() + 3; ++y) {
                    for (int x = d.at.x() - 3; x <= d.at.x() + 3; ++x)
                        left.setPixel(x, y, right.pixel(x, y));
                }
            }
        }
        QVERIFY(largestDifference(left, right) <= 3);
    }

    // A 6 x 6 pattern: "ScaleColorXtrans" and "LoadRawXtrans" at full size and on the quick
    // road; LibRaw's own development turns this file down, so the viewer opens it through the
    // kernels by either engine order. The patch levels as for the two-column file.
    void xtransSensor_data()
    {
        QTest::addColumn<int>("reduce");
        QTest::addColumn<int>("route"); // 0 the kernels, 1 the viewer's load (either order)
        QTest::newRow("full size") << 1 << 0;
        QTest::newRow("quick road") << 2 << 0;
        QTest::newRow("viewer, kernels first") << 1 << 1;
        QTest::newRow("viewer, LibRaw first") << 1 << 2;
        QTest::newRow("half-size road for a pixel budget") << 2 << 3;
    }
    void xtransSensor()
    {
        QFETCH(int, reduce);
        QFETCH(int, route);
        {
            RawImage raw(QByteArray(DMX_RAW_XTRANSFILE));
            QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
            QCOMPARE(int(raw.processor().imgdata.idata.filters), 9);
        }
        // The quick road levels the photosites with "ScaleRawXtrans"; the full size does not.
        RawKernels::registerSensorKernels();
        g_xtransLevel = imageKernel(QStringLiteral("ScaleRawXtrans"));
        QVERIFY(g_xtransLevel);
        g_xtransLevelBands = 0;
        ThreadUtil::registerImageKernel(QStringLiteral("ScaleRawXtrans"), countedXtransLevel);
        QImage picture;
        if (route == 3) {
            const QSize half = kSize / 2;
            QSize full;
            picture = developRawImageAtSize(QStringLiteral(DMX_RAW_XTRANSFILE), half.width() * half.height(), nullptr,
                                            &full);
            QCOMPARE(full, kSize);
        } else if (route == 0) {
            picture = developed(QStringLiteral(DMX_RAW_XTRANSFILE), RAW::KernelDevelopmentSettings(), reduce);
        } else {
            setSystemFirst(route == 2);
            IMG::Image image;
            QVERIFY(image.load(QStringLiteral(DMX_RAW_XTRANSFILE), QSize(), 0u, IMG::Image::ProbeRaw));
            QCOMPARE(image.sourceType(), int(IMG::Image::SourceRawEngine));
            picture = image.image();
        }
        ThreadUtil::registerImageKernel(QStringLiteral("ScaleRawXtrans"), g_xtransLevel);
        QCOMPARE(g_xtransLevelBands > 0, reduce >= 2);
        QCOMPARE(picture.size(), kSize / reduce);
        QVector<int> levels;
        const QString fault = greyChecked(picture, &levels);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (int k = 0; k < kPatches; ++k)
            QVERIFY2(qAbs(levels[k] - kSrgbLevels[k]) <= 3, qPrintable(QString::number(levels[k])));
    }

    // Photosites on a 45° grid (scripts/rafwrite.py): laid out by LibRaw, scaled, demosaiced
    // and turned upright by "LoadRawFuji", at full size and on the quick road; the picture has
    // the size LibRaw's own development gives and that the file's size read-out names, and the
    // stripes of the upright picture come out grey at the patch levels.
    void diagonalSensor_data()
    {
        QTest::addColumn<int>("reduce");
        QTest::addColumn<bool>("viewer");
        QTest::newRow("full size") << 1 << false;
        QTest::newRow("quick road") << 2 << false;
        QTest::newRow("viewer") << 1 << true;
        QTest::newRow("hot and dead pixel filter") << 0 << false;
    }
    void diagonalSensor()
    {
        QFETCH(int, reduce);
        QFETCH(bool, viewer);
        const QString path = QStringLiteral(DMX_RAW_FUJIFILE);
        QSize theirs;
        {
            RawImage raw(path.toUtf8());
            QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
            QVERIFY(raw.processor().is_fuji_rotated());
            theirs = RAW::develop(raw, false).size();
        }
        QCOMPARE(theirs, QSize(89, 271));
        QCOMPARE(IMG::rawImageSize(path), theirs);
        QImage picture;
        if (viewer) {
            setSystemFirst(false);
            IMG::Image image;
            QVERIFY(image.load(path, QSize(), 0u, IMG::Image::ProbeRaw));
            QCOMPARE(image.sourceType(), int(IMG::Image::SourceRawEngine));
            picture = image.image();
        } else if (reduce) {
            picture = developed(path, RAW::KernelDevelopmentSettings(), reduce);
        } else {
            // The frame's empty corners around the diamond do not make its edges hot or dead.
            ProcessingParams params;
            params.raw.hotPixelFilter = params.raw.deadPixelFilter = true;
            RAW::KernelDevelopmentSettings settings;
            settings.params = &params;
            picture = developed(path, settings);
            QCOMPARE(picture.size(), theirs);
            QVERIFY(largestDifference(picture, developed(path)) <= 3);
        }
        QCOMPARE(picture.size(), reduce == 2 ? QSize(43, 134) : theirs);
        QVector<int> levels;
        const QString fault = greyChecked(picture, &levels);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (int k = 0; k < kPatches; ++k)
            QVERIFY2(qAbs(levels[k] - kSrgbLevels[k]) <= 3, qPrintable(QString::number(levels[k])));
    }

    // Thumbnails take the quick road: every second photosite through "LoadRawBayer".
    void quickRoadForThumbnails()
    {
        RawImage raw(QByteArray(DMX_RAW_TESTFILE));
        QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        bool served = false;
        const QImage quick = RAW::developWithKernels(raw, &served, 2);
        QVERIFY(served);
        QCOMPARE(quick.size(), QSize((96 - 2) / 2, (64 - 2) / 2));
        int previous = -1;
        for (int k = 0; k < kPatches; ++k) {
            const int x = quick.width() * (2 * k + 1) / (2 * kPatches);
            const QRgb c = quick.pixel(x, quick.height() / 2);
            QVERIFY2(qAbs(qRed(c) - qGreen(c)) <= 6 && qAbs(qBlue(c) - qGreen(c)) <= 6, qPrintable(QColor(c).name()));
            QVERIFY(qGray(c) > previous + 10);
            previous = qGray(c);
        }
        // Like the full development at the same place.
        RawImage again(QByteArray(DMX_RAW_TESTFILE));
        QCOMPARE(again.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        const QImage full = RAW::developWithKernels(again);
        QVERIFY(qAbs(qGray(full.pixel(12, 32)) - qGray(quick.pixel(6, 15))) <= 3);
    }

    // A cancelled request stops LibRaw at its next step, opening or unpacking, with the reason;
    // the same file of a request going on opens on the same thread's processors.
    void cancelStopsTheRawDecode()
    {
        std::atomic<bool> cancel{true};
        const IMG::DecodeControl::Scope scope(&cancel);
        {
            RawImage raw(QByteArray(DMX_RAW_TESTFILE));
            QVERIFY(raw.decodeRawFile(true, 0, 1, nullptr, 1.0) != int(RawImage::Ok));
            QCOMPARE(QByteArray(IMG::DecodeControl::stopReason()), QByteArray("image/cancelled"));
        }
        cancel = false;
        IMG::DecodeControl::clearStop();
        RawImage raw(QByteArray(DMX_RAW_TESTFILE));
        QCOMPARE(raw.decodeRawFile(true, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        QVERIFY(!IMG::DecodeControl::stopReason());
    }

    // The browser's grid (the viewer's list) shows the thumbnail through either route.
    void viewerGridThumbnail_data()
    {
        QTest::addColumn<bool>("systemFirst");
        QTest::newRow("built-in kernels") << false;
        QTest::newRow("LibRaw's own development") << true;
    }
    void viewerGridThumbnail()
    {
        QFETCH(bool, systemFirst);
        setSystemFirst(systemFirst);
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QStringLiteral(DMX_RAW_TESTFILE), folder.filePath("patches.dng")));
        ImageFileModel model;
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.setPath(FS::PathInfo::fromPath(folder.path()));
        QVERIFY(finished.wait(20000));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("96 x 64"));
        model.setCellSize(QSize(48, 48), false);
        model.index(0, 0).data(ImageFileModel::ThumbnailRole);
        QTRY_VERIFY_WITH_TIMEOUT(
                !model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull(), 10000);
        const QImage cell = model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>();
        QCOMPARE(cell.size(), QSize(48, 32));
        const QRgb mid = cell.pixel(30, 16);
        QVERIFY2(qAbs(qRed(mid) - qGreen(mid)) <= 8 && qAbs(qBlue(mid) - qGreen(mid)) <= 8,
                 qPrintable(QColor(mid).name()));
    }

    // Files whose header and data disagree: never a read past a buffer (the sanitizers watch),
    // and a null picture where the data cannot fill what the header claims.
    void brokenFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mustBeNull");   // by either route
        QTest::addColumn<bool>("kernelsRefuse"); // by the kernels' route alone
        const QDir dir(QStringLiteral(DMX_RAW_BROKEN_DIR));
        const QStringList names = dir.entryList({"*.dng"}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 10);
        const QStringList nulls = {"cut-in-header.dng", "cut-in-strip.dng", "one-byte-short.dng",
                                   "wider-than-data.dng", "taller-than-data.dng", "huge-size.dng"};
        // A pattern of one colour reads as a monochrome sensor, which the kernels develop.
        // LibRaw's own pipeline still makes a picture of these.
        const QStringList refused = {"black-above-white.dng"};
        for (const QString& n : names)
            QTest::newRow(qPrintable(n)) << dir.filePath(n) << nulls.contains(n) << (nulls.contains(n) || refused.contains(n));
    }
    void brokenFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, mustBeNull);
        QFETCH(bool, kernelsRefuse);
        RawImage raw(name.toUtf8());
        const int rc = raw.decodeRawFile(false, 0, 1, nullptr, 1.0);
        if (rc == RawImage::Ok) {
            bool served = false;
            const QImage ours = RAW::developWithKernels(raw, &served);
            if (kernelsRefuse)
                QVERIFY(ours.isNull());
            else if (!ours.isNull())
                QVERIFY(ours.width() <= kSize.width() && ours.height() <= kSize.height());
        }
        setSystemFirst(false);
        const QImage picture = IMG::decodeRaw(name);
        if (mustBeNull)
            QVERIFY(picture.isNull());
        IMG::rawThumbnail(name, 500);
        IMG::Image image;
        image.load(name, QSize(), 0u, IMG::Image::ProbeRaw);
        if (mustBeNull)
            QVERIFY(image.image().isNull());
    }
};

QTEST_MAIN(TestRawRoute)
#include "tst_rawroute.moc"
