/*
 * Checks the lookups in LensProfiles and the pictures FilterLensfunWorker makes from a parameter
 * map. The lookup tests pin down lists, names and limits from the test database; the picture tests
 * name a camera and a lens in "lensinfo", add four switches and run the worker. For the expected
 * picture, byHand() sets up an lfModifier with explicit crop, focal length, scale and flags and
 * sends it through the same "Lensfun" kernel. A mismatch therefore points at the values or passes
 * the worker chose, not at the kernel's arithmetic. Vignetting, where it runs, comes first and
 * feeds the geometric pass.
 */
#include "KernelTestSupport.h"

#include "editor/color/FilterLensfunWorker.h"
#include "imageworker/LensDatabase.h"

#include <lensfun.h>

#include <QtTest>

#include <limits>
#include <memory>

// The test's own lens database (lensfun/testlenses.xml) is built in under ":/res/filter/lensfun".

namespace {

constexpr int kW = 48;
constexpr int kH = 32;

// Plain C strings, because databaseLens() passes them straight to lensfun; a QString is made from
// them where one is needed.
const char* const kZoom = "Quillfield Zoom 24-70mm f/2.8";
const char* const kPrime = "Hollin Prime 50mm f/1.8";
const char* const kFisheye = "Brackwater Fisheye 8mm f/3.5";

// Sharp colour edges, so every shift of a channel shows.
QImage edgesPicture()
{
    // Cells change every 6 columns and 5 rows, and every other cell carries stripes 4 pixels wide.
    // All pixels are opaque.
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] =
                ((x / 6 + y / 5) & 1) ? 0xffe03c10u : ((x / 4) & 1 ? 0xff1040f0u : 0xff80a0c0u);
    return img;
}

// Builds the nested layout the worker reads: camera, lens and numbers inside "lensinfo", the four
// switches beside it. The distance is fixed at 1.0, and byHand() has to use the same value for the
// vignetting to agree.
QVariantMap lensParameters(const QString& make, const QString& model, const QString& lens, double focal,
                           double aperture, bool vignetting, bool chromatic, bool distortion, bool scale)
{
    return {{"lensinfo", QVariantMap{{"make", make},
                                     {"model", model},
                                     {"lensmodel", lens},
                                     {"focallength", focal},
                                     {"aperture", aperture},
                                     {"distance", 1.0}}},
            {"vignetting", vignetting},
            {"chromatic", chromatic},
            {"distortion", distortion},
            {"scale", scale}};
}

const lfLens* databaseLens(const char* model)
{
    // Null for camera and maker leaves the search open to the model name alone, and the result is
    // null when nothing matches. The array belongs to the caller and is freed below, while the
    // lenses stay with the database, so the returned pointer is good for as long as the database
    // is.
    const lfLens** found = LensProfiles::lensDatabase()->FindLenses(nullptr, nullptr, model);
    const lfLens* lens = found ? found[0] : nullptr;
    lf_free(found);
    return lens;
}

// What the passes give for a modifier set up by hand, through the kernel itself.
QImage byHand(const QImage& src, const char* lensModel, float crop, float focal, float aperture, float scale,
              int flags, bool vignettingPass, const QString& geometricPass)
{
    const lfLens* lens = databaseLens(lensModel);
    // A null image can never equal a worker's picture, so an unknown lens fails the comparison
    // instead of crashing.
    if (!lens)
        return QImage();
    lfModifier modifier(lens, crop, src.width(), src.height());
    // The 1.0f before scale is the subject distance from lensParameters(). A scale of 0 asks
    // lensfun to work out the enlargement by itself, any other value is used as given.
    modifier.Initialize(lens, LF_PF_U8, focal, aperture, 1.0f, scale, LF_RECTILINEAR, flags, false);
    // Each pass reads working and writes into a separate copy of it. Rows the kernel leaves alone
    // thus keep the result so far, and the geometric pass never samples pixels it has already
    // replaced.
    QImage working = src;
    if (vignettingPass)
        working = runKernel(1, "Lensfun", working, {{"func", "vignetting"}, {"modifier", ptr(&modifier)}},
                            KernelWorker::Rows, working.copy());
    if (geometricPass.isEmpty())
        return working;
    return runKernel(1, "Lensfun", working, {{"func", geometricPass}, {"modifier", ptr(&modifier)}},
                     KernelWorker::Rows, working.copy());
}

} // namespace

class TestLensfunWorker : public QObject {
    Q_OBJECT
private slots:
    void databaseLists();
    void databaseLensInfo();
    void metadataNumbers_data();
    void metadataNumbers();

    void unchangedPicture_data();
    void unchangedPicture();
    void passesFollowTheProfile_data();
    void passesFollowTheProfile();
    void focalLengthIsLimitedToTheLens();
    void vignettingWithoutDataKeepsThePixels();
    void wildNumbersStayHarmless();
};

void TestLensfunWorker::databaseLists()
{
    QCOMPARE(LensProfiles::lensCameraMakers(), (QStringList{"Brackwater", "Nikon Corporation", "Quillfield"}));
    // Natural order: 2 before 10.
    QCOMPARE(LensProfiles::lensCameraModels("Quillfield"), (QStringList{"QF 2", "QF 10"}));
    QCOMPARE(LensProfiles::lensCameraModels("Nobody"), QStringList());
    // The prime fits through the mount the camera's mount lists as compatible.
    QCOMPARE(LensProfiles::lensesForCamera("Quillfield", "QF 10"), (QStringList{kPrime, kZoom}));
    QCOMPARE(LensProfiles::lensesForCamera("Brackwater", "Solo Z"), (QStringList{kFisheye}));
    // The model has to belong to the maker: "QF 10" is in the database, but under Quillfield.
    QCOMPARE(LensProfiles::lensesForCamera("Brackwater", "QF 10"), QStringList());

    // Both strings are rewritten in place to the database's spelling. The model differs only in
    // case, while the maker carries an extra "CORP." and is still put right.
    QString maker = "QUILLFIELD CORP.", model = "qf 10";
    QVERIFY(LensProfiles::matchCameraByModel(maker, model));
    QCOMPARE(maker, QStringLiteral("Quillfield"));
    QCOMPARE(model, QStringLiteral("QF 10"));
    QString unknownMaker = "X", unknownModel = "Nothing 3000";
    // With no match the call returns false and the model text stays as it was.
    QVERIFY(!LensProfiles::matchCameraByModel(unknownMaker, unknownModel));
    QCOMPARE(unknownModel, QStringLiteral("Nothing 3000"));

    // Already spelled as in the database, so a match must leave it unchanged.
    QString lens = "Hollin Prime 50mm f/1.8";
    QVERIFY(LensProfiles::matchLensByName(lens));
    QCOMPARE(lens, QString(kPrime));
}

void TestLensfunWorker::databaseLensInfo()
{
    const QVariantMap zoom = LensProfiles::lensOptions(kZoom);
    QCOMPARE(zoom.value("useVignetting").toBool(), true);
    QCOMPARE(zoom.value("useTCA").toBool(), true);
    QCOMPARE(zoom.value("useDistortion").toBool(), true);
    QCOMPARE(zoom.value("minFocal").toDouble(), 24.0);
    QCOMPARE(zoom.value("maxFocal").toDouble(), 70.0);
    // Stops are 32-bit floats.
    QCOMPARE(zoom.value("minAperture").toFloat(), 2.8f);
    QCOMPARE(zoom.value("maxAperture").toFloat(), 22.0f);
    const QStringList list = zoom.value("apertureList").toStringList();
    // The list runs from the widest to the smallest stop with both ends included, written with one
    // decimal: 22 becomes "22.0".
    QCOMPARE(list.first(), QStringLiteral("\u0192/2.8"));
    QCOMPARE(list.last(), QStringLiteral("\u0192/22.0"));
    QCOMPARE(list.size(), 24);

    // Any calibration counts as distortion data for the page.
    const QVariantMap prime = LensProfiles::lensOptions(kPrime);
    QCOMPARE(prime.value("useVignetting").toBool(), true);
    // For the prime this key is absent, not false. value().toBool() would read both as false, so
    // only contains() can tell them apart.
    QVERIFY(!prime.contains("useTCA"));
    QCOMPARE(prime.value("useDistortion").toBool(), true);

    const QVariantMap fisheye = LensProfiles::lensOptions(kFisheye);
    QCOMPARE(fisheye.value("useDistortion").toBool(), false);
    QCOMPARE(fisheye.value("apertureList").toStringList(), QStringList{"\u0192/3.5"});
    QCOMPARE(fisheye.value("minFocal").toDouble(), 8.0);

    // An empty map stands for an unknown lens, unlike the fisheye, which lacks calibration but
    // still reports its stops and focal length.
    QVERIFY(LensProfiles::lensOptions("Nothing like it 3000").isEmpty());
}

void TestLensfunWorker::metadataNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("rational") << "28/10" << 2.8;
    QTest::newRow("plain number") << "5.6" << 5.6;
    // Dividing by 0 is avoided by converting the whole text instead; "28/0" is not a number as it
    // stands, so the result is 0.
    QTest::newRow("zero denominator reads the whole text") << "28/0" << 0.0;
    QTest::newRow("not a number") << "f" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestLensfunWorker::metadataNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative error. Against an expected 0 that leaves no room,
    // so unreadable text has to give exactly 0.
    QCOMPARE(LensProfiles::parseRational(text), value);
    QCOMPARE(LensProfiles::apertureTextPrefix(), QStringLiteral("\u0192/"));
}

void TestLensfunWorker::unchangedPicture_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // Except in the fisheye row, corrections are switched on, so it is the unusable lens
    // information that has to stop them.
    QTest::newRow("no lens info") << QVariantMap{{"vignetting", true}, {"distortion", true}};
    // The zoom is in the database, but a known lens is not enough when the camera is unknown.
    QTest::newRow("unknown camera") << lensParameters("Nobody", "Nothing", kZoom, 24, 4, true, true, true, true);
    // This is what the page sends when the metadata match nothing: the placeholder texts and an
    // aperture of 0.
    QTest::newRow("page placeholders")
        << lensParameters("<metadata/make>", "<metadata/model>", "<metadata/lensmodel>", 50, 0, true, true, true, true);
    QTest::newRow("unknown lens")
        << lensParameters("Quillfield", "QF 10", "Nothing like it 3000", 24, 4, true, true, true, true);
    // Camera and lens are both known here, so only the switches hold the work back; with
    // distortion on, the same lens is remapped to rectilinear.
    QTest::newRow("fisheye with every switch off")
        << lensParameters("Brackwater", "Solo Z", kFisheye, 8, 3.5, false, false, false, false);
    // A number converts to an empty map, which has to end like the row without any lens info.
    QTest::newRow("lens info that is not a map") << QVariantMap{{"lensinfo", 7}, {"distortion", true}};
}

void TestLensfunWorker::unchangedPicture()
{
    QFETCH(QVariantMap, parameters);
    FilterLensfunWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage source = edgesPicture();
    const QImage result = runWorkerOnAnyBands(worker, source, parameters);
    QCOMPARE(result, source);
    // Equal pixels are not enough: the result needs a buffer of its own. constBits() does not
    // detach, so this compares the real addresses.
    QVERIFY(result.constBits() != source.constBits());
}

void TestLensfunWorker::passesFollowTheProfile_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("lens");
    // Nothing in the parameters states the crop factor, so the worker has to find it through the
    // names: 1.5 for "QF 10" and 1.0 for "Solo Z".
    QTest::addColumn<float>("crop");
    QTest::addColumn<float>("focal");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("vignettingPass");
    // The chromatic switch leads to the "distortion" stage, which samples each channel separately;
    // distortion without it leads to "geometry", with one sample per pixel. Empty means no
    // geometric pass.
    QTest::addColumn<QString>("geometricPass");
    // Geometry and scale are requested in every row, whatever the switches say; the switches only
    // add to them.
    const int base = LF_MODIFY_GEOMETRY | LF_MODIFY_SCALE;
    QTest::newRow("everything on: vignetting, then each channel at its place")
        << lensParameters("Quillfield", "QF 10", kZoom, 30, 4, true, true, true, false) << kZoom << 1.5f << 30.0f
        << 0.0f << (base | LF_MODIFY_TCA | LF_MODIFY_VIGNETTING | LF_MODIFY_DISTORTION) << true << "distortion";
    QTest::newRow("only vignetting runs no geometric pass")
        << lensParameters("Quillfield", "QF 10", kZoom, 30, 4, true, false, false, false) << kZoom << 1.5f << 30.0f
        << 0.0f << (base | LF_MODIFY_VIGNETTING) << true << "";
    QTest::newRow("distortion alone samples once per pixel")
        << lensParameters("Quillfield", "QF 10", kZoom, 30, 4, false, false, true, false) << kZoom << 1.5f << 30.0f
        << 0.0f << (base | LF_MODIFY_DISTORTION) << false << "geometry";
    QTest::newRow("chromatic without distortion still applies geometry and scale")
        << lensParameters("Quillfield", "QF 10", kZoom, 30, 4, false, true, false, false) << kZoom << 1.5f << 30.0f
        << 0.0f << (base | LF_MODIFY_TCA) << false << "distortion";
    // With the scale switch off the zoom rows expect 0, the automatic enlargement; switching it on
    // replaces that with a fixed 1.024.
    QTest::newRow("scale fixes the enlargement at 1.024")
        << lensParameters("Quillfield", "QF 10", kZoom, 30, 4, false, false, true, true) << kZoom << 1.5f << 30.0f
        << 1.024f << (base | LF_MODIFY_DISTORTION) << false << "geometry";
    // The distortion switch is on, yet LF_MODIFY_DISTORTION is not expected because the lens has
    // no such data. The change comes from LF_MODIFY_GEOMETRY alone, and the scale is 1.01 although
    // its switch is off.
    QTest::newRow("fisheye without distortion data maps to rectilinear at 1.01")
        << lensParameters("Brackwater", "Solo Z", kFisheye, 8, 3.5, false, false, true, false) << kFisheye << 1.0f
        << 8.0f << 1.01f << base << false << "geometry";
}

void TestLensfunWorker::passesFollowTheProfile()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, lens);
    QFETCH(float, crop);
    QFETCH(float, focal);
    QFETCH(float, scale);
    QFETCH(int, flags);
    QFETCH(bool, vignettingPass);
    QFETCH(QString, geometricPass);
    const QImage source = edgesPicture();
    FilterLensfunWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, parameters);
    QVERIFY(!result.isNull());
    // Rules out a match between two pictures that were both left alone.
    QVERIFY(result != source);
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // The aperture is read from the same parameters. Crop, focal length, scale and flags have
    // their own columns because the worker works them out.
    const QImage expected = byHand(source, lens.toUtf8().constData(), crop, focal,
                                   float(parameters.value("lensinfo").toMap().value("aperture").toDouble()), scale,
                                   flags, vignettingPass, geometricPass);
    QCOMPARE(result, expected);
}

void TestLensfunWorker::focalLengthIsLimitedToTheLens()
{
    const QImage source = edgesPicture();
    FilterLensfunWorker worker;
    const int flags = LF_MODIFY_GEOMETRY | LF_MODIFY_SCALE | LF_MODIFY_DISTORTION;
    // 0 mm lies below the zoom's range and has to be modelled at 24 mm; 500 mm further down ends
    // at 70 mm.
    const QImage atZero =
        runWorker(worker, 1, source, lensParameters("Quillfield", "QF 10", kZoom, 0, 4, false, false, true, false));
    QCOMPARE(atZero, byHand(source, kZoom, 1.5f, 24.0f, 4.0f, 0.0f, flags, false, "geometry"));
    // Shows that the focal length matters for this picture. If 24 mm and 70 mm gave the same
    // pixels, the other comparisons would prove nothing.
    QVERIFY(atZero != byHand(source, kZoom, 1.5f, 70.0f, 4.0f, 0.0f, flags, false, "geometry"));
    const QImage far =
        runWorker(worker, 1, source, lensParameters("Quillfield", "QF 10", kZoom, 500, 4, false, false, true, false));
    QCOMPARE(far, byHand(source, kZoom, 1.5f, 70.0f, 4.0f, 0.0f, flags, false, "geometry"));
}

void TestLensfunWorker::vignettingWithoutDataKeepsThePixels()
{
    const QImage source = generatedPicture(kW, kH, 3);
    FilterLensfunWorker worker;
    // The vignetting switch is on, but the fisheye has no vignetting data, so even a picture of
    // varied pixels must come back exactly as it was.
    QCOMPARE(runWorkerOnAnyBands(worker, source,
                                 lensParameters("Brackwater", "Solo Z", kFisheye, 8, 3.5, true, false, false, false)),
             source);
    // With data the corners grow brighter than the middle.
    const QImage grey = solid(kW, kH, 0xff808080u);
    const QImage lifted = runWorkerOnAnyBands(
        worker, grey, lensParameters("Quillfield", "QF 10", kPrime, 50, 1.8, true, false, false, false));
    // Mid grey leaves room to brighten, so the corner at (0, 0) can rise above the centre at (24,
    // 16) without both being cut at 255.
    QVERIFY(qRed(lifted.pixel(0, 0)) > qRed(lifted.pixel(kW / 2, kH / 2)));
}

void TestLensfunWorker::wildNumbersStayHarmless()
{
    // Comparisons with not-a-number are false, so it can slip through a plain minimum and maximum
    // check; infinity is ordered and tests the limits themselves.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QImage source = edgesPicture();
    FilterLensfunWorker worker;
    // Not-a-number focal lengths read as 0, so the zoom is modelled at 24 mm.
    const QImage result =
        runWorker(worker, 1, source, lensParameters("Quillfield", "QF 10", kZoom, nan, inf, true, true, true, true));
    QCOMPARE(result.size(), source.size());
    // Size and alpha are checked before the exact comparison, so a broken picture is reported as
    // such and not merely as a different one.
    QVERIFY(channelsWithinAlpha(result));
    // Same switches with both numbers at 0: an infinite aperture, too, has to give the picture
    // that 0 gives.
    const QImage atZero =
        runWorker(worker, 1, source, lensParameters("Quillfield", "QF 10", kZoom, 0, 0, true, true, true, true));
    QCOMPARE(result, atZero);
}

QTEST_MAIN(TestLensfunWorker)
#include "tst_lensfunworker.moc"
