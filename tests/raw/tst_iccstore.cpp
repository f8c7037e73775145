/*
 * Checks how ICC profiles, working-space matrices and camera constants are read, looked up and
 * refused, from raw bytes up to the loading of whole folders. Slots ending in _data supply rows,
 * and the slot of the same name runs once per row. Inputs are written into temporary folders,
 * while messages are captured from the standard streams and compared as whole texts. The stores
 * are shared by the whole process, so what one slot files can still be there for a later one;
 * names and slot order have to respect that.
 */
#include "IccTestSupport.h"

#include "raw/color/ICCStore.h"
#include "raw/color/ProfileOpening.h"
#include "raw/decoder/CameraConstantsStore.h"
#include "raw/decoder/TextConversion.h"
#include "raw/exif/PathUtils.h"
#include "raw/pipeline/EngineSettings.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace IccTest;

namespace {

// These profiles come from system packages, so the slots that use them first check that the file
// exists.
const char* const kColordSrgb = "/usr/share/color/icc/colord/sRGB.icc";
const char* const kFreeGray = "/usr/share/color/icc/Gray.icc";

// Turns the engine's messages on for one scope. Qt Test's checks return from the function on
// failure, and the destructor still switches the messages off then. It sets false and does not
// restore an earlier value.
struct Verbose {
    Verbose() { engineSettings().verbose = true; }
    ~Verbose() { engineSettings().verbose = false; }
};

// Serves as a start value for matrices passed to a loader that should refuse: if it comes back
// unchanged, the loader wrote nothing.
Matrix3x3 identity()
{
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// The path is appended exactly as given, without tidying. fileNameReadsOnce depends on this to
// form two names for one file.
QString fileName(const QString& path)
{
    return QStringLiteral("file:") + path;
}

// The red curve's parametric type and parameters; type 0 for a sampled curve.
int curveType(cmsHPROFILE h, cmsTagSignature tag, std::vector<double>* params = nullptr)
{
    // The curve belongs to the open profile, so its parameters are copied below and stay usable
    // after the profile is closed. A missing tag gives -1, which keeps it apart from a sampled
    // curve's 0.
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(h, tag));
    if (!curve)
        return -1;
    const int type = cmsGetToneCurveParametricType(curve);
    if (params && type != 0) {
        const cmsFloat64Number* p = cmsGetToneCurveParams(curve);
        params->assign(p, p + 7);
    }
    return type;
}

} // namespace

// The slots run in the order declared here. unknownNamesGiveSrgb must come before
// workingSpaceFiles, because one row there adds a space with the empty name, and the empty name
// would then no longer fall back to sRGB.
class TstIccStore : public QObject {
    Q_OBJECT

private slots:
    void builtInSpaces_data();
    void builtInSpaces();
    void unknownNamesGiveSrgb();
    void pathRules();
    void textConversion();
    void fileNamesThatGiveNothing_data();
    void fileNamesThatGiveNothing();
    void fileNameReadsOnce();
    void installedProfileMatrices();
    void toneCurveRebuild_data();
    void toneCurveRebuild();
    void rebuildMessages();
    void badFiles_data();
    void badFiles();
    void folderScanAndInit();
    void workingSpaceFiles_data();
    void workingSpaceFiles();
    void nothingFromTheCurrentFolder();
    void cameraConstants();
    void lookupsFromManyThreads();
    void getProfileWaitsForInit();
};

void TstIccStore::builtInSpaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("m00");
    QTest::addColumn<double>("inv00");
    // The white columns hold the XYZ of D50, the white point of ICC profile connection space; its
    // Y is 1 and needs no column.
    QTest::addColumn<double>("whiteX");
    QTest::addColumn<double>("whiteZ");
    QTest::newRow("sRGB") << "sRGB" << 0.4360747 << 3.1338561 << 0.96422 << 0.82521;
    QTest::newRow("Adobe RGB") << "Adobe RGB" << 0.6097559 << 1.9624274 << 0.96422 << 0.82521;
    QTest::newRow("ZudPhoto") << "ZudPhoto" << 0.7976749 << 1.3459433 << 0.96422 << 0.82521;
    QTest::newRow("WideGamut") << "WideGamut" << 0.7161046 << 1.4628067 << 0.96422 << 0.82521;
    QTest::newRow("BruceRGB") << "BruceRGB" << 0.4941816 << 2.6502856 << 0.96422 << 0.82521;
    QTest::newRow("Beta RGB") << "Beta RGB" << 0.6712537 << 1.683227 << 0.96422 << 0.82521;
    QTest::newRow("BestRGB") << "BestRGB" << 0.6326696 << 1.7552599 << 0.96422 << 0.82521;
    QTest::newRow("Rec2020") << "Rec2020" << 0.6734241 << 1.6473376 << 0.96422 << 0.82521;
    QTest::newRow("ACESp0") << "ACESp0" << 0.9908526 << 1.0158332 << 0.96422 << 0.82521;
    // This space carries a white rounded to four decimals. Its Z differs from 0.82521 by 0.00031,
    // more than the 0.0002 that builtInSpaces allows, so the row needs its own values.
    QTest::newRow("ACESp1") << "ACESp1" << 0.689697 << 1.5932624 << 0.9642 << 0.8249;
}

void TstIccStore::builtInSpaces()
{
    QFETCH(QString, name);
    QFETCH(double, m00);
    QFETCH(double, inv00);
    QFETCH(double, whiteX);
    QFETCH(double, whiteZ);
    const ICCStore* store = ICCStore::getInstance();
    const Matrix3x3& m = store->workingSpaceMatrix(name);
    const Matrix3x3& inv = store->workingSpaceInverseMatrix(name);
    QCOMPARE(m[0][0], m00);
    QCOMPARE(inv[0][0], inv00);
    const double white[3] = {whiteX, 1.0, whiteZ};
    // The matrix columns are the XYZ values of red, green and blue. A row's sum is therefore one
    // coordinate of RGB (1, 1, 1), which must be the white point; the middle row has to add up to
    // 1.
    for (int r = 0; r < 3; ++r)
        QVERIFY2(std::fabs(m[r][0] + m[r][1] + m[r][2] - white[r]) < 2e-4, qPrintable(QString::number(r)));
    // The product is near the identity: matrix and inverse belong together.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The entries are decimal numbers of limited length, so the product misses the
            // identity by small amounts and exact comparison would fail.
            const double p = inv[i][0] * m[0][j] + inv[i][1] * m[1][j] + inv[i][2] * m[2][j];
            QVERIFY(std::fabs(p - (i == j ? 1.0 : 0.0)) < 1e-3);
        }
    }
    if (name == QLatin1String("ACESp0")) {
        // The stored inverse, not a computed one.
        QCOMPARE(inv[0][1], -0.01772807);
        QCOMPARE(inv[2][2], 1.21893277);
    }
}

void TstIccStore::unknownNamesGiveSrgb()
{
    const ICCStore* store = ICCStore::getInstance();
    const Matrix3x3& srgb = store->workingSpaceMatrix(QStringLiteral("sRGB"));
    const Matrix3x3& srgbInverse = store->workingSpaceInverseMatrix(QStringLiteral("sRGB"));
    // The last name differs from sRGB in letter case and by a trailing blank, so a lookup that
    // both folds case and trims would wrongly find it. Addresses are compared because the fallback
    // hands out the sRGB object itself, not a matrix with equal numbers.
    for (const QString& name : {QString(), QStringLiteral("no such space"), QStringLiteral("SRGB ")}) {
        QCOMPARE(&store->workingSpaceMatrix(name), &srgb);
        QCOMPARE(&store->workingSpaceInverseMatrix(name), &srgbInverse);
    }
    // Without this check, a store that answered every name with sRGB would pass the loop above.
    QVERIFY(&store->workingSpaceMatrix(QStringLiteral("Rec2020")) != &srgb);
}

void TstIccStore::pathRules()
{
    // An empty folder adds no slash, since "/camconst.json" would name a file in the root folder.
    // The result is a relative path, which is why loaders given an empty folder must stop before
    // opening it; nothingFromTheCurrentFolder checks that.
    QCOMPARE(buildFilename("", "camconst.json"), std::string("camconst.json"));
    // Exactly one slash joins the parts, whether the folder ends with one or the name begins with
    // one.
    QCOMPARE(buildFilename("/a/", "b"), std::string("/a/b"));
    QCOMPARE(buildFilename("/a", "/b"), std::string("/a/b"));
    QCOMPARE(buildFilename(":/res/data", "iccprofiles"), std::string(":/res/data/iccprofiles"));
    QVERIFY(isAbsolutePath("/usr"));
    QVERIFY(!isAbsolutePath("usr/share"));
    QVERIFY(!isAbsolutePath(""));
}

void TstIccStore::textConversion()
{
    // wchar_t has 32 bits on Linux, so 0x1F600 fits in one element and becomes the four bytes F0
    // 9F 98 80. The zero element ends the text, and the x after it must not appear. The size
    // passed along is in bytes, not elements.
    const wchar_t text[] = {L'g', 0xE9, 0x20AC, 0x1F600, 0, L'x'};
    QCOMPARE(utf16ToUtf8(text, sizeof text), std::string("g\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // The size ends the text even without a zero unit.
    QCOMPARE(utf16ToUtf8(text, 2 * sizeof(wchar_t)), std::string("g\xC3\xA9"));
    // A lone surrogate and a value above 0x10FFFF are not characters. Each is replaced by U+FFFD,
    // the bytes EF BF BD, and the conversion goes on.
    const wchar_t bad[] = {wchar_t(0xD800), wchar_t(0x110000)};
    QCOMPARE(utf16ToUtf8(bad, sizeof bad), std::string("\xEF\xBF\xBD\xEF\xBF\xBD"));
}

void TstIccStore::fileNamesThatGiveNothing_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("writeLater");
    QTest::newRow("file: alone") << "file:" << false;
    QTest::newRow("missing path, then written") << "file:" << true;
    QTest::newRow("File: in other letter case") << "File:" << false;
}

void TstIccStore::fileNamesThatGiveNothing()
{
    QFETCH(QString, prefix);
    QFETCH(bool, writeLater);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later.icc"));
    // The three rows give the bare "file:", then "file:" with the path, then "File:" with the
    // path.
    const QString name = prefix == QLatin1String("file:") && !writeLater ? prefix : prefix + path;
    ICCStore* store = ICCStore::getInstance();
    // This request has to come before the file is written: it gives the store the chance to
    // remember a failure, which the last part of the slot shows it does not do.
    QVERIFY(!store->getProfile(name));
    if (!writeLater) {
        if (prefix == QLatin1String("File:")) {
            // Even when the file is there.
            QVERIFY(writeFile(path, matrixProfile(4.3, nullptr, nullptr, "later")));
            QVERIFY(!store->getProfile(name));
        }
        return;
    }
    // Nothing was filed for the missing file, so the next request tries again.
    QVERIFY(writeFile(path, matrixProfile(4.3, nullptr, nullptr, "later")));
    cmsHPROFILE h = store->getProfile(name);
    QVERIFY(h);
    QCOMPARE(profileDescription(h), std::string("later"));
}

void TstIccStore::fileNameReadsOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("once.icc"));
    QVERIFY(writeFile(path, matrixProfile(2.1, nullptr, nullptr, "first")));
    ICCStore* store = ICCStore::getInstance();
    // The store keeps this handle and gives it out again below, so it must not be closed here.
    cmsHPROFILE first = store->getProfile(fileName(path));
    QVERIFY(first);
    // The file changes, the answer does not: it was read once.
    QVERIFY(writeFile(path, matrixProfile(2.1, nullptr, nullptr, "second")));
    // The same handle comes back although the file on disk now says "second", so the store looked
    // at the name and not at the file.
    QCOMPARE(store->getProfile(fileName(path)), first);
    QCOMPARE(profileDescription(first), std::string("first"));
    // Another name of the same file is another handle.
    cmsHPROFILE other = store->getProfile(fileName(dir.path() + QStringLiteral("//once.icc")));
    // The doubled slash names the same file but is a different text, and the text is the key. This
    // first request under the new name reads the disk and so finds the second version.
    QVERIFY(other && other != first);
    QCOMPARE(profileDescription(other), std::string("second"));
}

void TstIccStore::installedProfileMatrices()
{
    if (!QFile::exists(QString::fromLatin1(kColordSrgb)))
        QSKIP("colord-data's profiles are not installed");
    // The expected numbers are read with the library directly, which keeps them independent of the
    // loader under test.
    cmsHPROFILE reference = cmsOpenProfileFromFile(kColordSrgb, "r");
    QVERIFY(reference);
    // The tag values live inside the open profile, so it may be closed only after the last
    // comparison that uses them.
    const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(reference, cmsSigRedColorantTag));
    const auto* blue = static_cast<const cmsCIEXYZ*>(cmsReadTag(reference, cmsSigBlueColorantTag));
    QVERIFY(red && blue);
    Matrix3x3 m{};
    // The folder does not exist, yet loading works: an absolute name is used as it is and the
    // folder is ignored.
    QVERIFY(loadMatrixFromProfileFile("/no/such/folder", kColordSrgb, m));
    // A colorant fills a column: red's X, Y and Z go to rows 0, 1 and 2 of column 0. A transposed
    // matrix would fail at m[1][0].
    QCOMPARE(m[0][0], red->X);
    QCOMPARE(m[1][0], red->Y);
    QCOMPARE(m[2][0], red->Z);
    QCOMPARE(m[2][2], blue->Z);
    QVERIFY(std::fabs(m[0][0] - 0.4361) < 1e-3);
    // A relative name is taken inside the folder.
    Matrix3x3 relative{};
    QVERIFY(loadMatrixFromProfileFile("/usr/share/color/icc/colord", "sRGB.icc", relative));
    QCOMPARE(relative, m);
    cmsCloseProfile(reference);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("lut.icc"), lutProfile()));
    // From here on the same matrix goes through each refusal, and it has to come out untouched
    // each time.
    Matrix3x3 kept = identity();
    QVERIFY(!loadMatrixFromProfileFile(dir.path().toStdString(), "lut.icc", kept));
    QCOMPARE(kept, identity());
    if (QFile::exists(QString::fromLatin1(kFreeGray))) {
        QVERIFY(!loadMatrixFromProfileFile("", kFreeGray, kept));
        QCOMPARE(kept, identity());
    }
    QVERIFY(!loadMatrixFromProfileFile(dir.path().toStdString(), "missing.icc", kept));
    QCOMPARE(kept, identity());
}

void TstIccStore::toneCurveRebuild_data()
{
    QTest::addColumn<double>("version");
    QTest::addColumn<QByteArray>("maker");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gamma");
    // In the model text the number after g is the gamma and the number after s is the slope of the
    // straight part. In rows that end in type 1 with gamma 1.0, the profile's own linear curve was
    // left alone.
    QTest::newRow("Quillfen g2.4s12.92! gives the sRGB type-5 curve") << 2.1 << QByteArray("Quillfen")
                                                                      << QByteArray("g2.4s12.92!") << 5 << 2.4;
    // With slope 0 there is no straight part, so a one-parameter power curve replaces the
    // five-piece form of type 5.
    QTest::newRow("g1.8s0! gives a pure power") << 2.1 << QByteArray("Quillfen") << QByteArray("g1.8s0!") << 1
                                               << 1.8;
    QTest::newRow("s before g still reads both") << 2.4 << QByteArray("Quillfen") << QByteArray("s12.92 g2.2!")
                                                 << 5 << 2.2;
    QTest::newRow("version 4 stays") << 4.3 << QByteArray("Quillfen") << QByteArray("g2.4s12.92!") << 1 << 1.0;
    QTest::newRow("other letter case stays") << 2.1 << QByteArray("quillfen") << QByteArray("g2.4s12.92!") << 1
                                             << 1.0;
    QTest::newRow("trailing blank stays") << 2.1 << QByteArray("Quillfen ") << QByteArray("g2.4s12.92!") << 1
                                          << 1.0;
    // The null array stands for a profile without the maker text; toneCurveRebuild turns it into a
    // null pointer.
    QTest::newRow("no maker text stays") << 2.1 << QByteArray() << QByteArray("g2.4s12.92!") << 1 << 1.0;
    QTest::newRow("without ! stays") << 2.1 << QByteArray("Quillfen") << QByteArray("g2.4s12.92") << 1 << 1.0;
    QTest::newRow("gamma 0 stays") << 2.1 << QByteArray("Quillfen") << QByteArray("g0s12.92!") << 1 << 1.0;
    QTest::newRow("negative gamma stays") << 2.1 << QByteArray("Quillfen") << QByteArray("g-2.2s1!") << 1 << 1.0;
    QTest::newRow("negative slope stays") << 2.1 << QByteArray("Quillfen") << QByteArray("g2.2s-1!") << 1 << 1.0;
    QTest::newRow("no number stays") << 2.1 << QByteArray("Quillfen") << QByteArray("gxs1!") << 1 << 1.0;
    // 1e999 is too large for a double and is read as infinity, which passes a check that merely
    // asks for a positive gamma.
    QTest::newRow("infinite gamma stays") << 2.1 << QByteArray("Quillfen") << QByteArray("g1e999s1!") << 1 << 1.0;
    // The text nan can be read as a number, and NaN compares false with every bound. A test such
    // as slope < 0 would therefore not catch it.
    QTest::newRow("NaN slope stays") << 2.1 << QByteArray("Quillfen") << QByteArray("g2.2snan!") << 1 << 1.0;
}

void TstIccStore::toneCurveRebuild()
{
    QFETCH(double, version);
    QFETCH(QByteArray, maker);
    QFETCH(QByteArray, model);
    QFETCH(int, type);
    QFETCH(double, gamma);
    // A null array and an empty one are different here: null leaves the maker text out, while an
    // empty array would pass an empty text.
    const QByteArray bytes = matrixProfile(version, maker.isNull() ? nullptr : maker.constData(), model.constData(),
                                           "test profile");
    cmsHPROFILE h = openProfileFromData(bytesOf(bytes));
    QVERIFY(h);
    std::vector<double> red, green, blue;
    QCOMPARE(curveType(h, cmsSigRedTRCTag, &red), type);
    QCOMPARE(curveType(h, cmsSigGreenTRCTag, &green), type);
    QCOMPARE(curveType(h, cmsSigBlueTRCTag, &blue), type);
    QCOMPARE(green, red);
    QCOMPARE(blue, red);
    // Indexing is fine because the rows expect type 1 or 5, and curveType fills the vector for
    // both. Blue and green were compared with red as whole vectors, so one channel is enough from
    // here on.
    QCOMPARE(red[0], gamma);
    if (type == 5 && model == "g2.4s12.92!") {
        // The two parts of the curve must meet at parameter 4. The straight part gives 0.0392934 /
        // 12.92, about 0.00304, and the power part gives (0.0392934 / 1.0550107 + 0.0521423) to
        // the power 2.4, also about 0.00304.
        QVERIFY(std::fabs(red[1] - 1.0 / 1.0550107) < 1e-7);
        QVERIFY(std::fabs(red[2] - 0.0521423) < 1e-7);
        QVERIFY(std::fabs(red[3] - 1.0 / 12.92) < 1e-12);
        QVERIFY(std::fabs(red[4] - 0.0392934) < 1e-7);
        QCOMPARE(red[5], 0.0);
        QCOMPARE(red[6], 0.0);
    }
    // The other coefficients depend on the gamma as well, but parameter 3 is simply one over the
    // slope, whichever order g and s were written in.
    if (type == 5 && gamma == 2.2)
        QVERIFY(std::fabs(red[3] - 1.0 / 12.92) < 1e-12);
    cmsCloseProfile(h);
}

void TstIccStore::rebuildMessages()
{
    Verbose verbose;
    cmsHPROFILE rebuilt = nullptr;
    // The first argument is the descriptor to capture, 1 for standard output. The handle is stored
    // outside the lambda so that it can be checked and closed after the output is back to normal.
    const QByteArray out = capture(1, [&] {
        rebuilt = openProfileFromData(bytesOf(matrixProfile(2.1, "Quillfen", "g2.4s12.92!", "QF test")));
    });
    QVERIFY(rebuilt);
    QCOMPARE(out, QByteArray("ICCStore: rebuilt TRC for QFv2 profile QF test: gamma=2.4, slope=12.92\n"));
    cmsCloseProfile(rebuilt);
    cmsHPROFILE kept = nullptr;
    // Version and maker match here, but the model text lacks the closing exclamation mark. That
    // case has a message of its own, and the curve is kept.
    const QByteArray none = capture(1, [&] {
        kept = openProfileFromData(bytesOf(matrixProfile(2.1, "Quillfen", "g2.4s12.92", "QF plain")));
    });
    QVERIFY(kept);
    QCOMPARE(none, QByteArray("ICCStore: no gamma/slope info found for QFv2 profile QF plain\n"));
    cmsCloseProfile(kept);
    // Quiet without the setting.
    engineSettings().verbose = false;
    // The same profile as in the first capture, so the switched-off setting is what makes the
    // difference.
    const QByteArray quiet = capture(1, [&] {
        cmsCloseProfile(openProfileFromData(bytesOf(matrixProfile(2.1, "Quillfen", "g2.4s12.92!", "QF"))));
    });
    QCOMPARE(quiet, QByteArray());
}

void TstIccStore::badFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty") << "empty";
    QTest::newRow("text named .icc") << "text";
    QTest::newRow("truncated profile") << "truncated";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("over 64 MiB") << "huge";
    QTest::newRow("folder named .icc") << "folder";
}

void TstIccStore::badFiles()
{
    // Each kind is put at the same path and then offered to the file reader, the store, the folder
    // scan and the matrix loader. A refusal in one of them does not prove the others.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.icc"));
    if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == QLatin1String("text")) {
        QVERIFY(writeFile(path, "This is no colour profile.\n"));
    } else if (kind == QLatin1String("truncated")) {
        // An ICC header takes 128 bytes, so 200 bytes keep the whole header while the data it
        // promises is missing. A check of the header alone would accept this file.
        QVERIFY(writeFile(path, matrixProfile(2.1, nullptr, nullptr, "cut").left(200)));
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer appears, and here none does. A
        // reader that fails to rule this out hangs the test instead of failing it.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        // A real profile at the start, then a hole up to 65 MiB.
        QVERIFY(writeFile(path, matrixProfile(2.1, nullptr, nullptr, "huge")));
        QFile file(path);
        // Growing the file leaves a hole that takes hardly any disk space. Since the start is a
        // real profile, the size is the one reason to refuse it.
        QVERIFY(file.resize(65ll * 1024 * 1024));
    } else {
        // A folder passes a filter on the name's ending, so the scan has to look at the kind of
        // entry too.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bad.icc")));
    }
    // Readable bytes that are no profile come back as they are; the rest is not read at all.
    const bool readable = kind == QLatin1String("text") || kind == QLatin1String("truncated");
    // An empty string is how the reader reports a refusal, so an empty file and an unreadable one
    // look the same to callers.
    QCOMPARE(readFileToString(path.toStdString()).empty(), !readable);
    QVERIFY(!openProfileFromData(readFileToString(path.toStdString())));
    QVERIFY(!ICCStore::getInstance()->getProfile(fileName(path)));
    // The map must stay without entries; a null handle filed under "bad" would also count as a
    // failure.
    std::map<std::string, cmsHPROFILE> profiles;
    scanProfileFolder(dir.path().toStdString(), profiles);
    QVERIFY(profiles.empty());
    Matrix3x3 kept = identity();
    QVERIFY(!loadMatrixFromProfileFile(dir.path().toStdString(), "bad.icc", kept));
    QCOMPARE(kept, identity());
}

void TstIccStore::folderScanAndInit()
{
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("icc/output/sub")));
    QVERIFY(dir.mkpath(QStringLiteral("user")));
    const QString out = root.filePath(QStringLiteral("icc/output/"));
    const QString user = root.filePath(QStringLiteral("user/"));
    const auto profile = [](const char* description) { return matrixProfile(4.3, nullptr, nullptr, description); };
    // The ending matches in any letter case, but the name before it keeps its case. This file and
    // the next therefore become two entries, "Wide" and "wide".
    QVERIFY(writeFile(out + "Wide.ICC", profile("upper")));
    QVERIFY(writeFile(out + "wide.Icm", profile("lower")));
    // Just the last ending is cut off, which leaves "a.b" as the name.
    QVERIFY(writeFile(out + "a.b.icc", profile("a.b")));
    QVERIFY(writeFile(out + "abc.icc.bak", profile("bak")));
    // Without a dot this is a plain name and not an ending, so the file is passed over. The next
    // one, ".icc", does have the ending and is filed under the empty name.
    QVERIFY(writeFile(out + "icc", profile("bare")));
    QVERIFY(writeFile(out + ".icc", profile("empty name")));
    QVERIFY(writeFile(out + "sub/inner.icc", profile("inner")));
    // Both folders supply the name "shared", with different endings and descriptions, to show
    // which folder wins.
    QVERIFY(writeFile(out + "shared.icc", profile("from output")));
    QVERIFY(writeFile(user + "shared.icm", profile("from user")));
    QVERIFY(writeFile(user + "userOnly.icc", profile("user only")));

    std::map<std::string, cmsHPROFILE> scanned;
    scanProfileFolder(out.toStdString(), scanned);
    QStringList names;
    for (const auto& entry : scanned) {
        names << QString::fromStdString(entry.first);
        // A direct scan hands its handles to the caller, unlike getProfile, so they are closed
        // here.
        cmsCloseProfile(entry.second);
    }
    // std::map sorts by byte value, which puts capital letters before small ones: "Wide" comes
    // ahead of "a.b".
    QCOMPARE(names, QStringList({"", "Wide", "a.b", "shared", "wide"}));

    EngineSettings settings;
    settings.userIccFolder = user.toStdString();
    ICCStore* store = ICCStore::getInstance();
    cmsUInt16Number before[cmsMAXCHANNELS];
    for (cmsUInt16Number& v : before)
        v = 7;
    // Alarm codes are global in Little CMS. Setting all channels to 7 first proves that the zeros
    // found later were written by init and were not there before.
    cmsSetAlarmCodes(before);
    // init receives the parent folder and scans its "output" subfolder, while the user folder from
    // the settings is scanned directly.
    store->init(settings, root.filePath(QStringLiteral("icc")).toStdString());
    const auto description = [store](const char* name) {
        cmsHPROFILE h = store->getProfile(QString::fromUtf8(name));
        // A missing profile becomes a text, so that found and missing names can be compared in the
        // same way below.
        return h ? profileDescription(h) : std::string("(none)");
    };
    QCOMPARE(description("Wide"), std::string("upper"));
    QCOMPARE(description("wide"), std::string("lower"));
    QCOMPARE(description("a.b"), std::string("a.b"));
    QCOMPARE(description(""), std::string("empty name"));
    QCOMPARE(description("abc.icc"), std::string("(none)"));
    QCOMPARE(description("icc"), std::string("(none)"));
    QCOMPARE(description("inner"), std::string("(none)"));
    QCOMPARE(description("sub/inner"), std::string("(none)"));
    // The output folder is filed before the user folder and the first profile of a name stays, so
    // a user file cannot replace one of the engine's.
    QCOMPARE(description("shared"), std::string("from output"));
    QCOMPARE(description("userOnly"), std::string("user only"));
    QCOMPARE(description("WIDE"), std::string("(none)"));

    cmsUInt16Number alarm[cmsMAXCHANNELS];
    cmsGetAlarmCodes(alarm);
    // Zero red with full green and blue is cyan in an RGB output.
    QCOMPARE(alarm[0], cmsUInt16Number(0));
    QCOMPARE(alarm[1], cmsUInt16Number(65535));
    QCOMPARE(alarm[2], cmsUInt16Number(65535));
    for (int i = 3; i < cmsMAXCHANNELS; ++i)
        QCOMPARE(alarm[i], cmsUInt16Number(0));
}

void TstIccStore::workingSpaceFiles_data()
{
    // Added spaces stay in the store between rows, so each row adds names of its own. A name
    // already known would be skipped, and its "Added" line would be missing from the output.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("notAdded");
    QTest::addColumn<QByteArray>("expected"); // standard output after the path, "%1" for the path

    QTest::newRow("comments and keys in any case")
        << QByteArray("// line comment\n{ /* block */ \"Working_Spaces\": [ // entries\n"
                      "  {\"Name\": \"ws case\", /* between */ \"MATRIX\": [1,0,0, 0,1,0, 0,0,1]} ] }\n")
        << true << QStringList{"ws case"} << QStringList{}
        << QByteArray("Added working space: ws case\n  matrix: [ [ 1 0 0] [ 0 1 0] [ 0 0 1] ]\n OK\n");
    // The known name is passed over before its matrix is looked at; otherwise the text in place of
    // numbers would stop the file. Names are compared with their letter case, so "srgb" is a new
    // space.
    QTest::newRow("sRGB skipped silently, srgb added")
        << QByteArray("{\"working_spaces\": [{\"name\": \"sRGB\", \"matrix\": \"not looked at\"},"
                      "{\"name\": \"srgb\", \"matrix\": [2,0,0,0,2,0,0,0,2]}]}")
        << true << QStringList{"srgb"} << QStringList{}
        << QByteArray("Added working space: srgb\n  matrix: [ [ 2 0 0] [ 0 2 0] [ 0 0 2] ]\n OK\n");
    // Entries take effect one by one and nothing is rolled back. The space before the bad entry
    // remains, while the good one after it is not reached.
    QTest::newRow("eight numbers stop the file")
        << QByteArray("{\"working_spaces\": [{\"name\": \"ws8 first\", \"matrix\": [1,0,0,0,1,0,0,0,1]},"
                      "{\"name\": \"ws8\", \"matrix\": [1,0,0,0,1,0,0,0]},"
                      "{\"name\": \"ws8 after\", \"matrix\": [1,0,0,0,1,0,0,0,1]}]}")
        << false << QStringList{"ws8 first"} << QStringList{"ws8", "ws8 after"}
        << QByteArray("Added working space: ws8 first\n  matrix: [ [ 1 0 0] [ 0 1 0] [ 0 0 1] ]\n"
                      " ERROR in parsing %1\n");
    QTest::newRow("ten numbers stop the file")
        << QByteArray("{\"working_spaces\": [{\"name\": \"ws10\", \"matrix\": [1,0,0,0,1,0,0,0,1,0]}]}") << false
        << QStringList{} << QStringList{"ws10"} << QByteArray(" ERROR in parsing %1\n");
    QTest::newRow("numbers as strings stop the file")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wsstr\", "
                      "\"matrix\": [\"1\",\"0\",\"0\",\"0\",\"1\",\"0\",\"0\",\"0\",\"1\"]}]}")
        << false << QStringList{} << QStringList{"wsstr"} << QByteArray(" ERROR in parsing %1\n");
    QTest::newRow("nested rows stop the file")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wsnest\", \"matrix\": [[1,0,0],[0,1,0],[0,0,1]]}]}")
        << false << QStringList{} << QStringList{"wsnest"} << QByteArray(" ERROR in parsing %1\n");
    QTest::newRow("entry without a name stops the file")
        << QByteArray("{\"working_spaces\": [{\"matrix\": [1,0,0,0,1,0,0,0,1]}]}") << false << QStringList{}
        << QStringList{} << QByteArray(" ERROR in parsing %1\n");
    // The first two rows are equal, so the determinant is 0. Unlike a malformed entry, this skips
    // just the one space, and the call still reports success.
    QTest::newRow("singular matrix skipped with its line")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wssing\", \"matrix\": [1,2,3,1,2,3,0,0,1]},"
                      "{\"name\": \"wssing after\", \"matrix\": [0.5,0,0,0,0.5,0,0,0,0.5]}]}")
        << true << QStringList{"wssing after"} << QStringList{"wssing"}
        << QByteArray("Matrix for working space: wssing is not invertible, skipping\n"
                      "Added working space: wssing after\n  matrix: [ [ 0.5 0 0] [ 0 0.5 0] [ 0 0 0.5] ]\n OK\n");
    QTest::newRow("infinite number refused as not invertible")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wsinf\", \"matrix\": [1e999,0,0,0,1,0,0,0,1]}]}")
        << true << QStringList{} << QStringList{"wsinf"}
        << QByteArray("Matrix for working space: wsinf is not invertible, skipping\n OK\n");
    // The determinant contains infinity minus infinity, which is NaN. NaN is not equal to zero, so
    // a comparison with zero alone would accept this matrix.
    QTest::newRow("NaN from inf minus inf refused")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wsnan\", \"matrix\": [1e999,1e999,0,1e999,1e999,0,0,0,1]}]}")
        << true << QStringList{} << QStringList{"wsnan"}
        << QByteArray("Matrix for working space: wsnan is not invertible, skipping\n OK\n");
    // The printed matrix is the transpose of the array in workingSpaceFiles, because that array
    // lists one colour per row and the matrix holds one per column. A missing profile skips its
    // entry and does not stop the file.
    QTest::newRow("profile file relative to the folder")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wsfile\", \"file\": \"space.icc\"},"
                      "{\"name\": \"wsmissing\", \"file\": \"missing.icc\"}]}")
        << true << QStringList{"wsfile"} << QStringList{"wsmissing"}
        << QByteArray("Added working space: wsfile\n  matrix: [ [ 0.5 0.25 0.125] [ 0.25 0.6875 0.0625] [ 0 0.0625 0.75] ]\n"
                      "Could not find suitable matrix for working space: wsmissing\n OK\n");
    // The missing file causes no message, since a matrix in the entry makes the file name
    // irrelevant.
    QTest::newRow("matrix wins over a missing file")
        << QByteArray("{\"working_spaces\": [{\"name\": \"wsboth\", \"file\": \"missing.icc\", "
                      "\"matrix\": [1,0,0,0,1,0,0,0,1]}]}")
        << true << QStringList{"wsboth"} << QStringList{}
        << QByteArray("Added working space: wsboth\n  matrix: [ [ 1 0 0] [ 0 1 0] [ 0 0 1] ]\n OK\n");
    // The members' values are walked like list items, and the key "first" plays no part.
    QTest::newRow("an object in place of the list")
        << QByteArray("{\"working_spaces\": {\"first\": {\"name\": \"wsobj\", \"matrix\": [1,0,0,0,1,0,0,0,1]}}}")
        << true << QStringList{"wsobj"} << QStringList{}
        << QByteArray("Added working space: wsobj\n  matrix: [ [ 1 0 0] [ 0 1 0] [ 0 0 1] ]\n OK\n");
    // A matrix of one number would stop the file if it were read, so success here shows that the
    // check for a known name comes first.
    QTest::newRow("known name with a bad matrix skipped, first of a name stays")
        << QByteArray("{\"working_spaces\": [{\"name\": \"ZudPhoto\", \"matrix\": [1]},"
                      "{\"name\": \"wsdup\", \"matrix\": [1,0,0,0,1,0,0,0,1]},"
                      "{\"name\": \"wsdup\", \"matrix\": [3,0,0,0,3,0,0,0,3]}]}")
        << true << QStringList{"wsdup", "ZudPhoto"} << QStringList{}
        << QByteArray("Added working space: wsdup\n  matrix: [ [ 1 0 0] [ 0 1 0] [ 0 0 1] ]\n OK\n");
    QTest::newRow("the empty name is a name")
        << QByteArray("{\"working_spaces\": [{\"name\": \"\", \"matrix\": [4,0,0,0,4,0,0,0,4]}]}")
        << true << QStringList{""} << QStringList{}
        << QByteArray("Added working space: \n  matrix: [ [ 4 0 0] [ 0 4 0] [ 0 0 4] ]\n OK\n");
    // This text is valid JSON of the wrong shape and gives the ERROR line. Text that cannot be
    // parsed, or no file at all, gives FAIL as in the next two rows.
    QTest::newRow("no working_spaces member")
        << QByteArray("{\"spaces\": []}") << false << QStringList{} << QStringList{}
        << QByteArray(" ERROR in parsing %1\n");
    QTest::newRow("not JSON") << QByteArray("{\"working_spaces\": [") << false << QStringList{} << QStringList{}
                              << QByteArray(" FAIL\n");
    QTest::newRow("no file") << QByteArray() << false << QStringList{} << QStringList{} << QByteArray(" FAIL\n");
    QTest::newRow("empty list") << QByteArray("{\"working_spaces\": []}") << true << QStringList{}
                                << QStringList{} << QByteArray(" OK\n");
}

void TstIccStore::workingSpaceFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, result);
    QFETCH(QStringList, added);
    QFETCH(QStringList, notAdded);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("workingspaces.json"));
    // Empty bytes in a row mean that no file is written, so the loader meets a missing file and
    // not an empty one.
    if (!json.isEmpty())
        QVERIFY(writeFile(path, json));
    // Binary fractions, so the profile's fixed-point numbers print as written.
    const double columns[3][3] = {{0.5, 0.25, 0.0}, {0.25, 0.6875, 0.0625}, {0.125, 0.0625, 0.75}};
    // Steps of 1/65536 hold these values exactly: 0.6875, for example, is 45056 of them. Other
    // fractions would come back with extra digits and spoil the comparison of the printed text.
    QVERIFY(writeFile(dir.filePath("space.icc"), matrixProfile(4.3, nullptr, nullptr, "space", columns)));
    ICCStore* store = ICCStore::getInstance();
    // A copy, not a reference, since a reference would show the values after loading and the later
    // comparison would prove nothing.
    const Matrix3x3 srgbBefore = store->workingSpaceMatrix(QStringLiteral("sRGB"));
    bool ok = false;
    Verbose verbose;
    const QByteArray out = capture(1, [&] { ok = store->loadWorkingSpaces(dir.path().toStdString()); });
    QCOMPARE(ok, result);
    const QByteArray head = "trying to load extra working spaces from " + path.toUtf8();
    // replace changes the array it is called on, so it works on a copy of the fetched text.
    QCOMPARE(out, head + QByteArray(expected).replace("%1", path.toUtf8()));
    const Matrix3x3* srgb = &store->workingSpaceMatrix(QStringLiteral("sRGB"));
    QCOMPARE(*srgb, srgbBefore);
    for (const QString& name : added) {
        const Matrix3x3& m = store->workingSpaceMatrix(name);
        // An address other than sRGB's shows that the name was really found and did not fall back.
        QVERIFY2(&m != srgb, qPrintable(name));
        const Matrix3x3& inv = store->workingSpaceInverseMatrix(name);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // This multiplies matrix by inverse and checks against the identity; a matrix of 4
                // on the diagonal, for example, needs 0.25 in its inverse.
                const double p = m[i][0] * inv[0][j] + m[i][1] * inv[1][j] + m[i][2] * inv[2][j];
                QVERIFY(std::fabs(p - (i == j ? 1.0 : 0.0)) < 1e-6);
            }
        }
    }
    for (const QString& name : notAdded)
        QVERIFY2(&store->workingSpaceMatrix(name) == srgb, qPrintable(name));
    // Of two definitions of a name the first accepted one stays, a built-in one above all.
    if (added.contains(QStringLiteral("wsdup"))) {
        // The second definition would have given 3.0 here, and ZudPhoto must still have its
        // built-in value despite the entry in the file.
        QCOMPARE(store->workingSpaceMatrix(QStringLiteral("wsdup"))[0][0], 1.0);
        QCOMPARE(store->workingSpaceMatrix(QStringLiteral("ZudPhoto"))[0][0], 0.7976749);
    }
}

void TstIccStore::nothingFromTheCurrentFolder()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("workingspaces.json"),
                      "{\"working_spaces\": [{\"name\": \"from cwd\", \"matrix\": [1,0,0,0,1,0,0,0,1]}]}"));
    QVERIFY(writeFile(dir.filePath("camconst.json"),
                      "{\"camera_constants\": [{\"make_model\": \"Cwd Camera\", \"ranges\": {\"white\": 9}}]}"));
    QVERIFY(QDir(dir.path()).mkpath("output"));
    QVERIFY(writeFile(dir.filePath("output/cwd.icc"), matrixProfile(2.1, nullptr, nullptr, "cwd")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    ICCStore* store = ICCStore::getInstance();
    // Joining an empty folder with "workingspaces.json" gives a relative path, which would find
    // the file written above. The loader has to refuse the empty folder itself.
    QVERIFY(!store->loadWorkingSpaces(std::string()));
    store->init(EngineSettings(), std::string());
    CameraConstantsStore::getInstance()->init(std::string(), std::string());
    // The current folder belongs to the whole process. It is put back before the checks below,
    // which return from the function at the first failure, and before the temporary folder is
    // removed.
    QDir::setCurrent(previous);
    QCOMPARE(&store->workingSpaceMatrix(QStringLiteral("from cwd")),
             &store->workingSpaceMatrix(QStringLiteral("sRGB")));
    QVERIFY(!store->getProfile(QStringLiteral("cwd")));
    QVERIFY(!CameraConstantsStore::getInstance()->get("cwd camera"));
}

void TstIccStore::cameraConstants()
{
    QTemporaryDir data;
    QTemporaryDir user;
    QVERIFY(writeFile(data.filePath("camconst.json"),
                      "// the engine's own\n{\"camera_constants\": ["
                      "{\"make_model\": [\"Maker One\", \"Maker Two\"], \"dcraw_matrix\": [1,2,3,4,5,6,7,8,9],"
                      " \"ranges\": {\"black\": 10, \"white\": 100}}]}"));
    QVERIFY(writeFile(user.filePath("camconst.json"),
                      "{\"camera_constants\": [{\"make_model\": \"maker one\", \"ranges\": {\"white\": 200}}]}"));
    CameraConstantsStore* store = CameraConstantsStore::getInstance();
    // The user's file is merged over the engine's one field at a time. For Maker One it gives just
    // the white level, so 200 replaces 100 while black stays 10 and the matrix is kept.
    store->init(data.path().toStdString(), user.path().toStdString());
    const CameraConstants* one = store->get("MAKER ONE");
    QVERIFY(one);
    QCOMPARE(one->blackLevel, 10);
    QCOMPARE(one->whiteLevel, 200);
    QCOMPARE(one->dcrawMatrix, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const CameraConstants* two = store->get("maker two");
    QVERIFY(two);
    // Both makers come from one entry, but the user's change to the first must not reach the
    // second, so they cannot share one record.
    QCOMPARE(two->whiteLevel, 100);

    // Malformed entries empty the store with a line on standard error.
    QTemporaryDir bad;
    QVERIFY(writeFile(bad.filePath("camconst.json"),
                      "{\"camera_constants\": [{\"make_model\": \"X\", \"dcraw_matrix\": [1, \"2\"]}]}"));
    // Descriptor 2 is standard error. The matrix mixes a number with a text, which makes a
    // well-formed JSON file invalid in content.
    const QByteArray err = capture(2, [&] { store->init(bad.path().toStdString(), std::string()); });
    const QString expected = QStringLiteral("failed to parse camera constants file \"%1\"\n")
                                 .arg(bad.filePath("camconst.json"));
    QCOMPARE(QString::fromUtf8(err), expected);
    // The entries from the first init are gone too, so a failed load does not leave old constants
    // behind.
    QCOMPARE(store->size(), std::size_t(0));
    // Text that is no JSON is skipped without a word.
    QVERIFY(writeFile(bad.filePath("camconst.json"), "{ not json"));
    QCOMPARE(capture(2, [&] { store->init(bad.path().toStdString(), std::string()); }), QByteArray());
}

void TstIccStore::lookupsFromManyThreads()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("threads.icc"), matrixProfile(2.1, "Quillfen", "g2.4s12.92!", "threads")));
    ICCStore* store = ICCStore::getInstance();
    // This name has not been requested before, so the sixteen threads also compete for the first
    // reading of the file.
    const QString fileProfile = fileName(dir.filePath("threads.icc"));
    const QStringList names = {"sRGB", "Rec2020", "ACESp1", "nothing", "ZudPhoto"};
    std::vector<const Matrix3x3*> expected;
    for (const QString& n : names)
        expected.push_back(&store->workingSpaceMatrix(n));
    // Qt Test's checks would merely return from the lambda they stand in, so the threads count
    // their failures and the main thread compares the total after joining them.
    std::atomic<int> wrong{0};
    std::atomic<cmsHPROFILE> seen{nullptr};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The start is shifted by the thread number, so threads ask for different names at
                // the same moment: thread 3 begins with "nothing" and thread 4 with "ZudPhoto".
                const int k = (t + i) % names.size();
                if (&store->workingSpaceMatrix(names[k]) != expected[size_t(k)])
                    ++wrong;
                cmsHPROFILE h = store->getProfile(fileProfile);
                // A failed exchange writes the current value into this variable, so it has to
                // start as null in each round.
                cmsHPROFILE none = nullptr;
                // The first thread to get here stores its handle; the others fail the exchange and
                // must hold that same handle. Two different handles would mean that the file was
                // opened twice.
                if (!h || (!seen.compare_exchange_strong(none, h) && seen.load() != h))
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

void TstIccStore::getProfileWaitsForInit()
{
    // Init is held inside its output-folder scan by a full pipe on standard output (each of the
    // engine's own profiles prints a line when verbose); a lookup meanwhile must wait for the
    // whole init, so it finds the user folder's profile that is filed last.
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath("icc/output") && dir.mkpath("user"));
    const QByteArray own = matrixProfile(2.1, "Quillfen", "g2.4s12.92!", "a description long enough to fill lines");
    // Each of these files prints a line of about 100 bytes, roughly 20 kB together, far more than
    // the small pipe below can take.
    for (int i = 0; i < 200; ++i)
        QVERIFY(writeFile(root.filePath(QStringLiteral("icc/output/p%1.icc").arg(i)), own));
    QVERIFY(writeFile(root.filePath("user/lastly.icc"), matrixProfile(4.3, nullptr, nullptr, "lastly")));
    EngineSettings settings;
    settings.userIccFolder = root.filePath("user").toStdString();
    ICCStore* store = ICCStore::getInstance();

    int fds[2];
    QCOMPARE(pipe(fds), 0);
    // A Linux pipe normally holds 64 KiB, which would take in all the lines and let init finish
    // before the lookup begins. With 4096 bytes init gets stuck partway.
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    // Text still buffered has to leave before descriptor 1 is redirected; otherwise it would end
    // up in the pipe, and the first byte read would not prove that init is running.
    std::cout.flush();
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fds[1], 1);
    engineSettings().verbose = true;
    std::thread loader([&] { store->init(settings, root.filePath("icc").toStdString()); });
    char c = 0;
    const bool started = read(fds[0], &c, 1) == 1; // init is running and holds the lock
    std::atomic<bool> asked{false};
    cmsHPROFILE found = nullptr;
    std::thread asker([&] {
        asked = true;
        found = store->getProfile(QStringLiteral("lastly"));
    });
    // The lookup has to be under way before anything drains the pipe, or init could finish first
    // and the test would show nothing about waiting.
    while (!asked)
        std::this_thread::yield();
    // Let init go on: drain its lines until it has written them all.
    std::thread drain([&] {
        char buffer[4096];
        // read returns 0 once no write end of the pipe is open, and that is what ends this loop.
        while (read(fds[0], buffer, sizeof buffer) > 0) {
        }
    });
    loader.join();
    asker.join();
    // Remaining lines must go into the pipe while descriptor 1 still leads there, so the flush
    // comes before the descriptor is restored.
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    // This is the last write end, since dup2 has already replaced the one on descriptor 1. Joining
    // the drain thread before this close would wait forever.
    close(fds[1]);
    drain.join();
    close(fds[0]);
    engineSettings().verbose = false;
    // The checks wait until the threads are joined and the output is restored. An earlier failure
    // would return with threads still joinable, and their destructors would end the program.
    QVERIFY(started);
    QVERIFY(found);
    QCOMPARE(profileDescription(found), std::string("lastly"));
}

QTEST_GUILESS_MAIN(TstIccStore)
#include "tst_iccstore.moc"
