#include "ForwardDevice.h"
#include "image/Image.h"
#include "JpegFixtures.h"
#include "HostilePictures.h"
#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/JpegReader.h"
#include "image/PixelDataBound.h"
#include "ProfileBytes.h"
#include "DamagedJpeg.h"
#include "TestSupport.h"
#include "common/shell/Resources.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <atomic>

#include <lcms2.h>

using namespace JpegFixtures;

namespace {

// An RGB profile with sRGB primaries and linear curves: converting from it brightens mid greys.
QByteArray linearRgbProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    const QByteArray bytes = profileBytes(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(linear);
    return bytes;
}

QByteArray genericCmykProfileBytes()
{
    QFile f(TestSupport::sourceDir() + QStringLiteral("/resources/res/icc/Generic CMYK Profile.icc"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool decode(const QByteArray& data, QImage* picture, QSize* full = nullptr, const QSize& box = QSize(),
            uint maxPixels = 0, int options = 0, IMG::JpegReadInfo* info = nullptr)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QSize fullSize;
    const bool ok = IMG::readJpeg(&buffer, box, maxPixels, &fullSize, picture, options, info);
    if (full)
        *full = fullSize;
    return ok;
}

int channelDistance(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

} // namespace

class TestJpegReader : public QObject {
    Q_OBJECT
private slots:
    // Runs first: the single-colour conversions decide once per process that there is no profile.
    void singleColoursWithoutProfile()
    {
        setIccProfileFolder(QString());
        int r, g, b;
        IMG::cmykToRgb(0, 0, 0, 0, &r, &g, &b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({255, 255, 255}));
        IMG::cmykToRgb(0, 0, 0, 255, &r, &g, &b);
        QCOMPARE(QList<int>({r, g, b}), QList<int>({0, 0, 0}));
        int c, m, y, k;
        IMG::rgbToCmykBytes(0, 0, 0, &c, &m, &y, &k);
        QCOMPARE(QList<int>({c, m, y, k}), QList<int>({0, 0, 0, 255}));
        IMG::rgbToCmykBytes(255, 255, 255, &c, &m, &y, &k);
        QCOMPARE(QList<int>({c, m, y, k}), QList<int>({0, 0, 0, 0}));
        IMG::rgbToCmykBytes(255, 0, 0, &c, &m, &y, &k);
        QCOMPARE(QList<int>({c, m, y, k}), QList<int>({0, 255, 255, 0}));
    }

    void scaling_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<uint>("maxPixels");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("box 100x100 -> 1/8 then smoothed") << QSize(100, 100) << 0u << QSize(100, 75);
        QTest::newRow("box larger than the picture") << QSize(5000, 5000) << 0u << QSize(4000, 3000);
        QTest::newRow("budget 1,000,000") << QSize() << 1000000u << QSize(1154, 866);
        QTest::newRow("empty box means none") << QSize(0, 0) << 0u << QSize(4000, 3000);
        QTest::newRow("box wins over budget") << QSize(400, 400) << 100u << QSize(400, 300);
    }

    void scaling()
    {
        QFETCH(QSize, box);
        QFETCH(uint, maxPixels);
        QFETCH(QSize, expected);
        static const QByteArray data = encode(gradient(4000, 3000), Options());
        QImage picture;
        QSize full;
        QVERIFY(decode(data, &picture, &full, box, maxPixels));
        QCOMPARE(full, QSize(4000, 3000));
        QCOMPARE(picture.size(), expected);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
    }

    void greyscaleIsIndexedAndIgnoresProfile()
    {
        Options o;
        o.kind = Options::Grey;
        o.app2 = iccMarkers(linearRgbProfile(), 1);
        QImage src = solid(16, 16, qRgb(128, 128, 128));
        QImage picture;
        QVERIFY(decode(encode(src, o), &picture));
        QCOMPARE(picture.format(), QImage::Format_Indexed8);
        QCOMPARE(picture.colorCount(), 256);
        QCOMPARE(picture.color(200), qRgb(200, 200, 200));
        QVERIFY(qAbs(qGray(picture.pixel(8, 8)) - 128) <= 2);
    }

    void embeddedRgbProfileIsApplied()
    {
        Options o;
        o.app2 = iccMarkers(linearRgbProfile(), 1);
        const QByteArray data = encode(solid(16, 16, qRgb(128, 128, 128)), o);
        QImage converted;
        QVERIFY(decode(data, &converted));
        // Linear 0.5 is about 188 in sRGB.
        QVERIFY2(qAbs(qRed(converted.pixel(8, 8)) - 188) <= 4, qPrintable(QString::number(qRed(converted.pixel(8, 8)))));

        QImage untouched;
        QVERIFY(decode(data, &untouched, nullptr, QSize(), 0, IMG::Image::IgnoreColorProfile));
        QVERIFY(qAbs(qRed(untouched.pixel(8, 8)) - 128) <= 2);
    }

    void profileSplitOverMarkers_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("applied");
        QTest::newRow("in order") << QList<int>({1, 2, 3}) << true;
        QTest::newRow("stored 2, 3, 1") << QList<int>({2, 3, 1}) << true;
        QTest::newRow("one missing") << QList<int>({1, 3}) << false;
        QTest::newRow("one twice") << QList<int>({1, 2, 2, 3}) << false;
    }

    void profileSplitOverMarkers()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, applied);
        Options o;
        o.app2 = iccMarkers(linearRgbProfile(), 3, order);
        QImage picture;
        QVERIFY(decode(encode(solid(8, 8, qRgb(128, 128, 128)), o), &picture));
        const int red = qRed(picture.pixel(4, 4));
        QCOMPARE(qAbs(red - 188) <= 4, applied);
    }

    void markersClaimingDifferentCountsGiveNoProfile()
    {
        const QByteArray profile = linearRgbProfile();
        const int half = profile.size() / 2;
        Options o;
        o.app2 << iccMarker(1, 2, profile.left(half)) << iccMarker(2, 3, profile.mid(half));
        QImage picture;
        QVERIFY(decode(encode(solid(8, 8, qRgb(128, 128, 128)), o), &picture));
        QVERIFY(qAbs(qRed(picture.pixel(4, 4)) - 128) <= 2);
    }

    void rgbJpegWithCmykProfileStaysUnconverted()
    {
        const QByteArray cmyk = genericCmykProfileBytes();
        QVERIFY(!cmyk.isEmpty());
        Options o;
        o.app2 = iccMarkers(cmyk, 2);
        QImage picture;
        QVERIFY(decode(encode(solid(8, 8, qRgb(128, 64, 32)), o), &picture));
        QVERIFY(channelDistance(picture.pixel(4, 4), qRgb(128, 64, 32)) <= 3);
    }

    void cmykWithoutAnyProfileUsesTheFormula()
    {
        setIccProfileFolder(QString());
        Options o;
        o.kind = Options::Cmyk;
        const QImage src = solid(8, 8, qRgba(200, 100, 50, 255));
        QImage picture;
        QVERIFY(decode(encode(src, o), &picture));
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        // red = C x K / 255 on the stored bytes, which hold 200, 100, 50 and K 255.
        QVERIFY(channelDistance(picture.pixel(4, 4), qRgb(200, 100, 50)) <= 3);
    }

    void cmykUsesGenericProfileFile()
    {
        setIccProfileFolder(TestSupport::sourceDir() + QStringLiteral("/resources/res/icc"));
        Options o;
        o.kind = Options::Cmyk;
        // Pure cyan ink: stored inverted as 0 for cyan, 255 for the others.
        const QImage src = solid(8, 8, qRgba(0, 255, 255, 255));
        QImage picture;
        QVERIFY(decode(encode(src, o), &picture));
        const QRgb p = picture.pixel(4, 4);
        // The formula would give pure (0, 255, 255); the profile's cyan ink is not that pure.
        QVERIFY2(channelDistance(p, qRgb(0, 255, 255)) > 10, qPrintable(QColor(p).name()));
        QVERIFY(qBlue(p) > qRed(p) + 60);
        QCOMPARE(qAlpha(p), 255);
        setIccProfileFolder(QString());
    }

    void cmykWithEmbeddedRgbProfileUsesGenericProfile()
    {
        setIccProfileFolder(TestSupport::sourceDir() + QStringLiteral("/resources/res/icc"));
        Options o;
        o.kind = Options::Cmyk;
        o.app2 = iccMarkers(linearRgbProfile(), 1);
        QImage withRgbProfile;
        QVERIFY(decode(encode(solid(8, 8, qRgba(0, 255, 255, 255)), o), &withRgbProfile));
        o.app2.clear();
        QImage plain;
        QVERIFY(decode(encode(solid(8, 8, qRgba(0, 255, 255, 255)), o), &plain));
        QCOMPARE(withRgbProfile.pixel(4, 4), plain.pixel(4, 4));
        // IgnoreColorProfile never stops CMYK conversion.
        QImage ignored;
        QVERIFY(decode(encode(solid(8, 8, qRgba(0, 255, 255, 255)), o), &ignored, nullptr, QSize(), 0,
                       IMG::Image::IgnoreColorProfile));
        QCOMPARE(ignored.pixel(4, 4), plain.pixel(4, 4));
        setIccProfileFolder(QString());
    }

    void density_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("density");
        QTest::addColumn<int>("dotsPerMeter");
        QTest::newRow("inch 300") << 1 << 300 << 11811;
        QTest::newRow("centimetre 118") << 2 << 118 << 11800;
    }

    void density()
    {
        QFETCH(int, unit);
        QFETCH(int, density);
        QFETCH(int, dotsPerMeter);
        Options o;
        o.densityUnit = unit;
        o.xDensity = o.yDensity = density;
        QImage picture;
        QVERIFY(decode(encode(gradient(8, 8), o), &picture));
        QCOMPARE(picture.dotsPerMeterX(), dotsPerMeter);
        QCOMPARE(picture.dotsPerMeterY(), dotsPerMeter);
    }

    void pictureOfRightSizeIsReused()
    {
        const QByteArray data = encode(gradient(64, 48));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::black);
        const uchar* before = picture.constBits();
        QVERIFY(decode(data, &picture));
        QCOMPARE(picture.constBits(), before);
        QVERIFY(picture.pixel(63, 0) != qRgb(0, 0, 0));
    }

    void truncatedStreamIsReported()
    {
        const QByteArray data = encode(gradient(256, 256));
        QImage picture;
        IMG::JpegReadInfo info;
        QVERIFY(decode(data.left(data.size() / 2), &picture, nullptr, QSize(), 0, 0, &info));
        QCOMPARE(picture.size(), QSize(256, 256));
        QVERIFY(info.truncated);

        IMG::JpegReadInfo whole;
        QVERIFY(decode(data, &picture, nullptr, QSize(), 0, 0, &whole));
        QVERIFY(!whole.truncated);
    }

    void corruptDataIsReported_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("truncated");
        const QByteArray good = DamagedJpeg::goodJpeg(160, 120);
        QTest::newRow("whole file") << good << false << false;
        QTest::newRow("cut at 25 %") << DamagedJpeg::cut(good, 0.25) << true << true;
        QTest::newRow("marker inside the scan") << DamagedJpeg::markerInScan(good) << true << false;
    }

    void corruptDataIsReported()
    {
        // The decoder fills what it could not read; the caller is told, with libjpeg's words.
        QFETCH(QByteArray, data);
        QFETCH(bool, damaged);
        QFETCH(bool, truncated);
        QVERIFY(!data.isEmpty());
        QImage picture;
        IMG::JpegReadInfo info;
        QVERIFY(decode(data, &picture, nullptr, QSize(), 0, 0, &info));
        QCOMPARE(picture.size(), QSize(160, 120));
        QCOMPARE(info.damaged, damaged);
        QCOMPARE(info.truncated, truncated);
        QCOMPARE(info.warningText.isEmpty(), !damaged);
        if (damaged)
            QVERIFY2(info.warningText.contains(QLatin1String("Corrupt JPEG data")), qPrintable(info.warningText));
    }

    void truncatedFileReadsAsBuffer_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = encode(gradient(96, 64));
        QTest::newRow("half") << good.left(good.size() / 2);
        QTest::newRow("all but the end marker") << good.left(good.size() - 2);
        // A segment claiming far more bytes than follow: the library skips past the end.
        const int sof = good.indexOf(QByteArray("\xFF\xC0", 2));
        QTest::newRow("segment past the end") << good.left(sof) + QByteArray("\xFF\xE5\xEA\x60", 4) + QByteArray(50, 'x');
        QTest::newRow("odd segment past the end") << good.left(sof) + QByteArray("\xFF\xE5\xEA\x61", 4);
    }

    void truncatedFileReadsAsBuffer()
    {
        // The buffer route never asks its data again once at the end; the file route must
        // decode the same.
        QFETCH(QByteArray, data);
        QImage fromBuffer;
        IMG::JpegReadInfo bufferInfo;
        const bool bufferOk = decode(data, &fromBuffer, nullptr, QSize(), 0, 0, &bufferInfo);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(data);
        file.seek(0);
        QImage fromFile;
        QSize full;
        IMG::JpegReadInfo fileInfo;
        QCOMPARE(IMG::readJpeg(&file, QSize(), 0, &full, &fromFile, 0, &fileInfo), bufferOk);
        QCOMPARE(fileInfo.truncated, bufferInfo.truncated);
        QCOMPARE(fromFile, fromBuffer);
    }

    void badHeaders_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = encode(gradient(32, 32));
        QTest::newRow("soi only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("header cut") << good.left(40);
        QByteArray garbage = good.left(2);
        garbage.append(QByteArray(200, '\x5A'));
        QTest::newRow("garbage after soi") << garbage;
        // A frame header claiming 60000 x 60000.
        QByteArray huge = good;
        const int sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
        huge[sof + 5] = char(0xEA);
        huge[sof + 6] = char(0x60);
        huge[sof + 7] = char(0xEA);
        huge[sof + 8] = char(0x60);
        QTest::newRow("absurd dimensions") << huge;
    }

    void badHeaders()
    {
        QFETCH(QByteArray, data);
        QImage picture;
        IMG::JpegReadInfo info;
        QVERIFY(!decode(data, &picture, nullptr, QSize(), 0, 0, &info));
        QVERIFY(!info.errorText.isEmpty());
    }

    void readsThroughSequentialDevice()
    {
        // A device that is no QBuffer goes through the 4096-byte buffer.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(encode(gradient(300, 200)));
        file.seek(0);
        QImage picture;
        QSize full;
        QVERIFY(IMG::readJpeg(&file, QSize(), 0, &full, &picture, 0));
        QCOMPARE(picture.size(), QSize(300, 200));
    }

    // Real pictures as encoders write them open on the picture road at a real photo's size,
    // however tightly their coding packs them: their decode costs no more than a real photo's.
    void realPicturesOpen_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QRgb>("colour");
        const int side = int(std::sqrt(double(IMG::RealPhotoPixels)));
        const QRgb light = qRgb(250, 250, 250);
        const QImage flat = solid(side, side, light);
        Options arithmetic;
        arithmetic.arithmetic = true;
        Options arithmeticProgressive = arithmetic;
        arithmeticProgressive.progressive = true;
        Options greyArithmetic = arithmeticProgressive;
        greyArithmetic.kind = Options::Grey;
        Options progressive;
        progressive.progressive = true;
        Options optimised;
        optimised.optimised = true;
        // Four components at full size: the costliest default progression there is.
        Options cmykArithmetic = arithmeticProgressive;
        cmykArithmetic.kind = Options::Cmyk;
        QTest::newRow("flat arithmetic") << encode(flat, arithmetic) << light;
        QTest::newRow("flat arithmetic progressive") << encode(flat, arithmeticProgressive) << light;
        QTest::newRow("flat grey arithmetic progressive") << encode(flat, greyArithmetic) << light;
        QTest::newRow("flat baseline") << encode(flat) << light;
        QTest::newRow("flat progressive") << encode(flat, progressive) << light;
        QTest::newRow("flat optimised") << encode(flat, optimised) << light;
        // Its inks come out as a small picture of them does.
        const QRgb inks = IMG::loadImageData(encode(solid(8, 8, light), cmykArithmetic)).pixel(4, 4);
        QTest::newRow("flat CMYK arithmetic progressive") << encode(flat, cmykArithmetic) << inks;
    }

    void realPicturesOpen()
    {
        QFETCH(QByteArray, data);
        QFETCH(QRgb, colour);
        IMG::Image image;
        QVERIFY2(image.loadFromData(data, 0u, 0), qPrintable(image.errorText()));
        const int side = int(std::sqrt(double(IMG::RealPhotoPixels)));
        QCOMPARE(image.image().size(), QSize(side, side));
        QVERIFY(channelDistance(image.image().pixel(side / 2, side / 3), colour) <= 2);
    }

    // The header walk holds a JPEG to the work of the dearest scan script real encoders write
    // for its own stated size and layout, and 3 s of the dearest step more. Real files past a
    // 64 MP photo up to the decode limit pass it, whoever wrote them and in whatever script: small
    // pictures as libjpeg writes them (its default progression is the one cjpeg, jpegtran, PIL
    // and ImageMagick write; the refinement scripts are jpegtran -scans'), their frame header
    // stating the large size and their last scan padded to the bytes a Huffman file of that size
    // holds at least. Scans past the dearest script pass up to its allowance and not one scan
    // further.
    void walkHoldsAJpegToItsOwnAllowance_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("stated");
        QTest::addColumn<QString>("refusal");
        struct Layout {
            const char* name;
            Options::Kind kind;
            bool fullChroma, progressive, arithmetic;
            int width, height;
        };
        const Layout layouts[] = {
            {"4:4:4 progressive 16384 x 8192", Options::Rgb, true, true, false, 16384, 8192},
            {"4:4:4 progressive 16000 x 10000", Options::Rgb, true, true, false, 16000, 10000},
            {"4:4:4 progressive 30000 x 6000", Options::Rgb, true, true, false, 30000, 6000},
            {"4:4:4 progressive 16384 x 16384 (the decode limit)", Options::Rgb, true, true, false, 16384, 16384},
            {"4:2:0 progressive 20000 x 12800", Options::Rgb, false, true, false, 20000, 12800},
            {"4:2:0 progressive 16384 x 16384", Options::Rgb, false, true, false, 16384, 16384},
            {"4:2:0 progressive 60000 x 4000", Options::Rgb, false, true, false, 60000, 4000},
            {"CMYK progressive 12000 x 8334", Options::Cmyk, false, true, false, 12000, 8334},
            {"CMYK progressive 16384 x 16384 (the decode limit)", Options::Cmyk, false, true, false, 16384, 16384},
            {"CMYK baseline 20000 x 12800", Options::Cmyk, false, false, false, 20000, 12800},
            {"arithmetic 4:2:0 progressive 20000 x 12800", Options::Rgb, false, true, true, 20000, 12800},
            {"arithmetic 4:2:0 progressive 60000 x 4000", Options::Rgb, false, true, true, 60000, 4000},
            {"arithmetic 4:4:4 progressive 16384 x 8192", Options::Rgb, true, true, true, 16384, 8192},
            {"4:2:0 progressive 8192 x 6144, well within", Options::Rgb, false, true, false, 8192, 6144},
        };
        for (const Layout& l : layouts) {
            Options o;
            o.kind = l.kind;
            o.fullChroma = l.fullChroma;
            o.progressive = l.progressive;
            o.arithmetic = l.arithmetic;
            const QByteArray small = encode(gradient(64, 48), o);
            const int components = l.kind == Options::Cmyk ? 4 : 3;
            QTest::newRow(l.name) << HostilePictures::statingPadded(small, l.width, l.height, components)
                                  << QSize(l.width, l.height) << QString();
        }
        // The scripts real encoders and jpegtran -scans write past libjpeg's default: successive
        // approximation refined in three steps, bands split per component, a restart at every MCU
        // (jpegtran -restart 1B), each restart counted; up to the dearest of them (JpegFixtures'
        // dearestRealScript, jpegStatedWork's count) and JpegSlackWork more.
        struct Script {
            const char* name;
            Options::Kind kind;
            bool fullChroma;
            bool dearest; // dearestRealScript, else refinedInThreeSteps
            unsigned restartInterval;
            int extraScans; // the last scan repeated
            int width, height;
            bool refused;
        };
        const Script scripts[] = {
            {"CMYK 16384 x 16384 refined in three steps (19 scans)", Options::Cmyk, false, false, 0, 0, 16384, 16384, false},
            {"4:4:4 16384 x 16384 refined in three steps, a restart at every MCU", Options::Rgb, true, false, 1, 0, 16384,
             16384, false},
            {"CMYK 18000 x 11111 refined in three steps, a restart at every MCU", Options::Cmyk, false, false, 1, 0, 18000,
             11111, false},
            {"4:2:0 20000 x 12800 refined in three steps, a restart every 4 MCUs", Options::Rgb, false, false, 4, 0, 20000,
             12800, false},
            {"CMYK 16384 x 16384 of the dearest real script: bands split per component, a restart at every MCU",
             Options::Cmyk, false, true, 1, 0, 16384, 16384, false},
            {"4:4:4 16384 x 16384 of the dearest real script", Options::Rgb, true, true, 1, 0, 16384, 16384, false},
            {"4:2:0 60000 x 4000 of the dearest real script", Options::Rgb, false, true, 1, 0, 60000, 4000, false},
            // Each scan more costs its band and a restart a block: 290 million steps at 4:4:4.
            {"4:4:4 16384 x 16384 of the dearest real script and three scans more, within its slack", Options::Rgb, true,
             true, 1, 3, 16384, 16384, false},
            {"4:4:4 16384 x 16384 of the dearest real script and four scans more, past its slack", Options::Rgb, true,
             true, 1, 4, 16384, 16384, true},
        };
        for (const Script& s : scripts) {
            Options o;
            o.kind = s.kind;
            o.fullChroma = s.fullChroma;
            const int components = s.kind == Options::Cmyk ? 4 : 3;
            o.script = s.dearest ? dearestRealScript(components) : refinedInThreeSteps(components);
            o.restartInterval = s.restartInterval;
            QByteArray small = encode(gradient(64, 48), o);
            if (s.extraScans > 0)
                small = HostilePictures::withLastScanRepeated(small, int(o.script.size()) + s.extraScans);
            QTest::newRow(s.name) << HostilePictures::statingPadded(small, s.width, s.height, components)
                                  << QSize(s.width, s.height) << (s.refused ? "image/toocostly" : "");
        }
        QTest::newRow("arithmetic 4096 x 4096 of 69 refinement scans, within")
            << HostilePictures::manyRefinements(4096, 69) << QSize(4096, 4096) << QString();
        QTest::newRow("arithmetic 4096 x 4096 of 70 refinement scans, one past")
            << HostilePictures::manyRefinements(4096, 70) << QSize(4096, 4096) << "image/toocostly";
    }

    void walkHoldsAJpegToItsOwnAllowance()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, stated);
        QFETCH(QString, refusal);
        QVERIFY(!data.isEmpty());
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::jpegFrameSize(&buffer), stated);
        QCOMPARE(QString::fromLatin1(IMG::jpegRefusal(&buffer)), refusal);
    }

    // Files whose decode would cost far more than their data is worth are refused before any
    // picture is allocated, each saying why, on the full road and at the listing's scale.
    void costlyFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("maxPixels");
        QTest::addColumn<QString>("reason");
        // Refinement decisions cost no data: a hundred scans of them over a few hundred bytes.
        const QByteArray refinements = HostilePictures::manyRefinements(4096, 100);
        QVERIFY(refinements.size() < 4096);
        QTest::newRow("arithmetic 4096 x 4096 of 100 refinement scans") << refinements << 0u << "image/toocostly";
        QTest::newRow("arithmetic 4096 x 4096 of 100 refinement scans at the listing's scale")
            << refinements << 256u * 256u << "image/toocostly";
        // Only the scans' coded bytes fill a picture, not comments. (Huffman coding spends a bit
        // a block; arithmetic coding has no least, and its stated pictures cost their work.)
        HostilePictures::JpegCoding grey;
        grey.grey = true;
        const QByteArray stated = HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16), grey),
                                                           16384, 16384);
        QTest::newRow("grey 16384 x 16384 over a 16 x 16 scan") << stated << 0u << "image/datashort";
        QTest::newRow("the same after 262 KB of comments") << HostilePictures::withComments(stated, 262144) << 0u
                                                           << "image/datashort";
        // A picture the decoder could scale down for the listing still reads every block.
        QTest::newRow("flat baseline 65500 x 65500 at the listing's scale")
            << HostilePictures::flatBaseline(65500) << 256u * 256u << "image/toocostly";
        // Every block its own restart interval, each read from zero bits at its whole band: the
        // scans' headers say what they can cost, whatever their data.
        const QByteArray restarts = HostilePictures::zeroFilledRestarts(8192, 8192, 30, false);
        QVERIFY(restarts.size() < 4096);
        QTest::newRow("huffman progressive 8192 x 8192 of 30 first AC scans in one-block restart intervals")
            << restarts << 0u << "image/toocostly";
        QTest::newRow("the same at the listing's scale") << restarts << 256u * 256u << "image/toocostly";
        // One scan past its own allowance.
        QTest::newRow("arithmetic 4096 x 4096 of 70 refinement scans")
            << HostilePictures::manyRefinements(4096, 70) << 0u << "image/toocostly";
    }

    void costlyFilesAreRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, maxPixels);
        QFETCH(QString, reason);
        QVERIFY(!data.isEmpty());
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        QElapsedTimer clock;
        clock.start();
        IMG::Image image;
        QVERIFY(!image.loadFromData(data, maxPixels, 0));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                     qPrintable(QString::number(TestSupport::peakMemory() - before)));
        QCOMPARE(image.errorText(), reason);
        QVERIFY(image.image().isNull());
    }

    // What no walk before the decode sees (a device read only forward) is stopped by the
    // decoder's own count of its work, each scan counted at its band in every block and at its
    // restart intervals, past the allowance of a real picture of the frame's size and layout: a
    // hundred arithmetic refinement scans of a 4096 x 4096 picture; 60 Huffman first AC scans
    // whose one-block restart intervals hold only their markers, each block read from zero bits.
    void decoderStopsPastItsWorkCeiling_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("arithmetic 4096 x 4096 of 100 refinement scans") << HostilePictures::manyScans(4096, 100, true);
        QTest::newRow("huffman 4096 x 4096 of 70 first AC scans in one-block restart intervals")
            << HostilePictures::zeroFilledRestarts(4096, 4096, 70, true);
    }
    void decoderStopsPastItsWorkCeiling()
    {
        QFETCH(QByteArray, data);
        TestSupport::ForwardDevice device(data);
        QImage picture;
        QSize full;
        IMG::JpegReadInfo info;
        QVERIFY(!IMG::readJpeg(&device, QSize(), 0, &full, &picture, 0, &info));
        // Only the decoder's count stops it here: nothing walked the data before (how long the
        // count lets it run is bench_decode_ceilings' to measure).
        QCOMPARE(QString(IMG::DecodeControl::stopReason()), QString("image/toocostly"));
        QVERIFY(picture.isNull());
    }

    // A request's cancel stops its decode from inside the decoder, on every coding.
    void cancelStopsTheDecode_data()
    {
        QTest::addColumn<QByteArray>("data");
        Options progressive;
        progressive.progressive = true;
        QTest::newRow("baseline") << encode(gradient(640, 480));
        QTest::newRow("progressive") << encode(gradient(640, 480), progressive);
    }

    void cancelStopsTheDecode()
    {
        QFETCH(QByteArray, data);
        std::atomic<bool> cancel{false};
        {
            const IMG::DecodeControl::Scope scope(&cancel);
            IMG::Image image;
            QVERIFY(image.loadFromData(data, 0u, 0));
            cancel = true;
            QVERIFY(!image.loadFromData(data, 0u, 0));
            QCOMPARE(image.errorText(), QString("image/cancelled"));
            QVERIFY(image.image().isNull());
        }
        // The cancel was the request's: a decode outside its scope goes on.
        IMG::Image after;
        QVERIFY(after.loadFromData(data, 0u, 0));
    }

    void conformanceFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reference");
        QTest::newRow("cmyk") << "jpeg/cmyk/video-001.cmyk.jpeg" << "jpeg/cmyk/video-001.cmyk.png";
        QTest::newRow("progressive") << "jpeg/progressive/video-001.progressive.jpeg" << "jpeg/progressive/video-001.png";
        QTest::newRow("baseline") << "jpeg/progressive/video-001.jpeg" << "jpeg/progressive/video-001.png";
    }

    void conformanceFiles()
    {
        DMX_REQUIRE_TESTDATA();
        QFETCH(QString, file);
        QFETCH(QString, reference);
        setIccProfileFolder(QString());
        QFile f(TestSupport::testDataFile(file));
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("file not present");
        QImage picture;
        QVERIFY(decode(f.readAll(), &picture));
        const QImage ref(TestSupport::testDataFile(reference));
        QVERIFY(!ref.isNull());
        QCOMPARE(picture.size(), ref.size());
        // Mean difference over the picture stays small: colours are right side up and in place.
        qint64 total = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
                total += channelDistance(picture.pixel(x, y), ref.pixel(x, y));
        const double mean = double(total) / (ref.width() * ref.height());
        QVERIFY2(mean < 12.0, qPrintable(QString::number(mean)));
    }

    void embeddedProfileConformance()
    {
        DMX_REQUIRE_TESTDATA();
        QFile f(TestSupport::testDataFile(QStringLiteral("jpeg/icc/icc-profile.jpeg")));
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("file not present");
        const QByteArray data = f.readAll();
        QImage converted, plain;
        QVERIFY(decode(data, &converted));
        QVERIFY(decode(data, &plain, nullptr, QSize(), 0, IMG::Image::IgnoreColorProfile));
        QCOMPARE(converted.size(), plain.size());
    }
};

QTEST_GUILESS_MAIN(TestJpegReader)
#include "tst_jpegreader.moc"
