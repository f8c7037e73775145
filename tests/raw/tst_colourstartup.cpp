// The colour engine start-up in a process of its own: the first initRawEngine decides what the
// stores hold, so nothing else may start the engine before it here.
#include "raw/RawDevelopment.h"
#include "raw/color/ColourStores.h"
#include "raw/color/ICCStore.h"
#include "raw/decoder/CameraConstantsStore.h"
#include "raw/pipeline/EngineSettings.h"
#include "raw/pipeline/ProfileStore.h"

#include <QtTest>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// recordStep runs on whichever of the eight threads in startsOnceInOrder does the start-up, so the
// list it appends to needs a lock.
std::mutex g_stepsMutex;
QStringList g_steps;

void recordStep(const char* step)
{
    std::lock_guard<std::mutex> lock(g_stepsMutex);
    g_steps << QString::fromLatin1(step);
}

// QCOMPARE checks the whole list, so a missing, swapped or repeated step fails. Two complete
// start-ups would leave twelve entries instead of these six.
const QStringList kOrder = {"settings", "appearance", "profiles", "icc", "camconst", "tables"};

int curveType(cmsHPROFILE h, std::vector<double>* params)
{
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(h, cmsSigRedTRCTag));
    if (!curve)
        return -1;
    const int type = cmsGetToneCurveParametricType(curve);
    if (type != 0) {
        // The parameters belong to the curve, so they are copied out. Seven values cover a type 5
        // curve, which uses the most here; a type 1 curve uses the first.
        const cmsFloat64Number* p = cmsGetToneCurveParams(curve);
        params->assign(p, p + 7);
    }
    return type;
}

} // namespace

// Qt Test runs the slots in the order they are declared here. startsOnceInOrder has to stay first,
// because dataFolderOfTheProject fills the stores that the first slot expects to find without a
// data folder.
class TstColourStartup : public QObject {
    Q_OBJECT

private slots:
    void startsOnceInOrder();
    void dataFolderOfTheProject();
};

void TstColourStartup::startsOnceInOrder()
{
    setColourStartupTrace(&recordStep);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { initRawEngine(); });
    for (std::thread& t : threads)
        t.join();
    initRawEngine();
    QCOMPARE(g_steps, kOrder);
    QCOMPARE(&engineSettings(), &rawEngineSettings());
    QVERIFY(ProfileStore::getInstance()->isLoaded());

    // No resource bundle here: the data folder is missing, so only "file:" names answer.
    ICCStore* store = ICCStore::getInstance();
    QVERIFY(!store->getProfile(QStringLiteral("QFv2_sRGB")));
    // An unknown space is answered with the sRGB matrix object itself. Equal addresses therefore
    // show that no working-space file was read at this start-up.
    QCOMPARE(&store->workingSpaceMatrix(QStringLiteral("DCI-P3 D65")),
             &store->workingSpaceMatrix(QStringLiteral("sRGB")));
    QCOMPARE(store->workingSpaceMatrix(QStringLiteral("sRGB"))[0][0], 0.4360747);
    QCOMPARE(CameraConstantsStore::getInstance()->size(), std::size_t(0));
    const QString colord = QStringLiteral("/usr/share/color/icc/colord/sRGB.icc");
    if (QFile::exists(colord))
        QVERIFY(store->getProfile(QStringLiteral("file:") + colord));
}

void TstColourStartup::dataFolderOfTheProject()
{
    const QString source = qEnvironmentVariable("DMX_SOURCE_DIR");
    const QString build = qEnvironmentVariable("DMX_BUILD_DIR");
    const QString generated = build + QStringLiteral("/resources/generated-iccoutput");
    if (source.isEmpty() || !QFile::exists(generated + QStringLiteral("/QFv2_sRGB.icc")))
        QSKIP("the project's data folder is not built here");
    // The data folder as the build lays it out: hand-written files and the written profiles.
    QTemporaryDir data;
    QDir dir(data.path());
    QVERIFY(dir.mkpath(QStringLiteral("iccprofiles/output")));
    const QString res = source + QStringLiteral("/resources/res/data/");
    QVERIFY(QFile::copy(res + "camconst.json", data.filePath("camconst.json")));
    QVERIFY(QFile::copy(res + "iccprofiles/workingspaces.json", data.filePath("iccprofiles/workingspaces.json")));
    for (const QString& name : QDir(generated).entryList({"*.icc"}, QDir::Files))
        QVERIFY(QFile::copy(generated + "/" + name, data.filePath("iccprofiles/output/" + name)));

    {
        std::lock_guard<std::mutex> lock(g_stepsMutex);
        // The trace function set by the first slot is still installed, so old steps must go or the
        // comparison below would see both start-ups.
        g_steps.clear();
    }
    EngineSettings settings;
    QCOMPARE(initColourStores(settings, data.path().toStdString(), std::string(), true), 0);
    QCOMPARE(g_steps, kOrder);
    QCOMPARE(&engineSettings(), &settings);
    // The engine refers to the local settings object itself, as the address comparison shows. It
    // has to let go of it before this function returns.
    setEngineSettings(rawEngineSettings());

    ICCStore* store = ICCStore::getInstance();
    std::vector<double> p;
    cmsHPROFILE srgb = store->getProfile(QStringLiteral("QFv2_sRGB"));
    QVERIFY(srgb);
    QCOMPARE(cmsGetProfileVersion(srgb), 2.1);
    QCOMPARE(curveType(srgb, &p), 5);
    QCOMPARE(p[0], 2.4);
    // Parameter 4 of a type 5 curve is the input value where the straight part ends and the power
    // part begins.
    QVERIFY(std::fabs(p[4] - 0.0392934) < 1e-7);
    cmsHPROFILE adobe = store->getProfile(QStringLiteral("QFv2_AdobeRGB"));
    QVERIFY(adobe);
    QCOMPARE(curveType(adobe, &p), 1);
    // A single-gamma curve tag stores the exponent in steps of 1/256, and 563/256 is exactly
    // 2.19921875. Comparing with 2.2 would fail.
    QCOMPARE(p[0], 2.19921875);
    for (const char* name : {"QFv2_ZudPhoto", "QFv2_Rec2020"})
        QVERIFY2(store->getProfile(QString::fromLatin1(name)), name);
    // The written profiles carry the built-in primaries.
    Matrix3x3 zud{};
    QVERIFY(loadMatrixFromProfileFile(data.filePath("iccprofiles/output").toStdString(), "QFv2_ZudPhoto.icc", zud));
    const Matrix3x3& builtIn = store->workingSpaceMatrix(QStringLiteral("ZudPhoto"));
    for (int r = 0; r < 3; ++r) {
        // Profile matrices are stored as fixed-point numbers in steps of 1/65536, about 0.000015,
        // so the values read back match the built-in ones only within a tolerance.
        for (int c = 0; c < 3; ++c)
            QVERIFY(std::fabs(zud[r][c] - builtIn[r][c]) < 1e-4);
    }
    // This name fell back to sRGB's 0.4360747 in the first slot; the copied workingspaces.json now
    // supplies a matrix of its own.
    QCOMPARE(store->workingSpaceMatrix(QStringLiteral("DCI-P3 D65"))[0][0], 0.5151187);
    const CameraConstants* camera = CameraConstantsStore::getInstance()->get("DUSKMEADOW TEST CAMERA");
    QVERIFY(camera);
    QCOMPARE(camera->whiteLevel, 4095);
    QCOMPARE(camera->blackLevel, 64);
}

QTEST_GUILESS_MAIN(TstColourStartup)
#include "tst_colourstartup.moc"
