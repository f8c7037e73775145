// The lens database over a profile written by the test into an external resource folder: the
// camera and lens lists, the matches, and the lens options with their aperture stops.
#include "ExifFixture.h"
#include "LensTestProfile.h"

#include "common/shell/Resources.h"
#include "image/LensText.h"
#include "imageworker/LensDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Cameras of makers the identification knows, and lenses of their mounts, for lens ids that
// neither the built-in tables nor exiv2 name.
const QByteArray kMakerProfile = R"(<lensdatabase version="1">
    <mount><name>Test F</name></mount>
    <mount><name>Test EF</name></mount>
    <mount><name>Test E</name></mount>
    <camera><maker>Nikon Corporation</maker><model>NIKON D7</model><mount>Test F</mount><cropfactor>1.5</cropfactor></camera>
    <camera><maker>Canon</maker><model>Canon EOS 7</model><mount>Test EF</mount><cropfactor>1.6</cropfactor></camera>
    <camera><maker>Sony</maker><model>ILCE-7</model><mount>Test E</mount><cropfactor>1</cropfactor></camera>
    <lens><maker>Nikon</maker><model>Nikkor Test 18-105mm f/3.5-5.6</model><mount>Test F</mount><cropfactor>1.5</cropfactor><focal min="18" max="105"/><aperture min="3.5" max="22"/></lens>
    <lens><maker>Nikon</maker><model>Nikkor Test 18-55mm f/3.5-5.6</model><mount>Test F</mount><cropfactor>1.5</cropfactor><focal min="18" max="55"/><aperture min="3.5" max="22"/></lens>
    <lens><maker>Nikon</maker><model>Nikkor Test 55-200mm f/4-5.6</model><mount>Test F</mount><cropfactor>1.5</cropfactor><focal min="55" max="200"/><aperture min="4" max="22"/></lens>
    <lens><maker>Canon</maker><model>Canon Test 10-22mm f/3.5-4.5</model><mount>Test EF</mount><cropfactor>1.6</cropfactor><focal min="10" max="22"/><aperture min="3.5" max="22"/></lens>
    <lens><maker>Canon</maker><model>Canon Test 18-55mm f/3.5-5.6</model><mount>Test EF</mount><cropfactor>1.6</cropfactor><focal min="18" max="55"/><aperture min="3.5" max="22"/></lens>
    <lens><maker>Canon</maker><model>Canon Test 18-55mm f/4-5.6</model><mount>Test EF</mount><cropfactor>1.6</cropfactor><focal min="18" max="55"/><aperture min="4" max="22"/></lens>
    <lens><maker>Sony</maker><model>Sony Test 24-70mm f/2.8</model><mount>Test E</mount><cropfactor>1</cropfactor><focal min="24" max="70"/><aperture min="2.8" max="22"/></lens>
    <lens><maker>Sony</maker><model>Sony Test 24-70mm f/4</model><mount>Test E</mount><cropfactor>1</cropfactor><focal min="24" max="70"/><aperture min="4" max="22"/></lens>
</lensdatabase>
)";

// Nikon lens data: id, f-stops, focal lengths 5 x 2^(v/24) mm, apertures 2^(v/24), MCU, type.
QVariantMap nikonData(int minFocal, int maxFocal, int apMin, int apMax)
{
    // The two arrays run in parallel: values[i] is stored under keys[i]. Both have eight entries,
    // as the loop's literal 8 assumes, so a new entry must go into both at the same place and
    // raise that count.
    const int values[] = {0xfe, 0x47, minFocal, maxFocal, apMin, apMax, 0xfe, 0x0e};
    const char* keys[] = {"Nikon.LensIDNumber", "Nikon.LensFStops", "Nikon.MinFocalLength", "Nikon.MaxFocalLength",
                          "Nikon.MaxApertureAtMinFocal", "Nikon.MaxApertureAtMaxFocal", "Nikon.MCUVersion",
                          "Nikon.LensType"};
    QVariantMap map;
    // Each number is stored as decimal text, so 0xfe goes in as "254" and not in hexadecimal.
    for (int i = 0; i < 8; ++i)
        map.insert(keys[i], QString::number(values[i]));
    return map;
}

} // namespace

// The tests share one temporary resource folder and the state LensProfiles keeps between calls. Qt
// Test runs the slots in declaration order after initTestCase, so a test that changes the folder
// must put it back and release the database before the next one asks for its lists.
class TstLensDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs once, before the other slots. If a QVERIFY here fails, Qt Test does not run the test
    // functions, so they can take the folder and its profile for granted.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.path() + "/res/filter/lensfun";
        // mkpath creates the missing parents too, so this one call makes both the profile folder
        // and the folder below it.
        QVERIFY(QDir().mkpath(folder + "/nested"));
        QFile file(folder + "/generated.xml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lensTestProfile());
        // Closing flushes the buffered bytes to disk. The database reads the file by its path
        // later, so the content has to be complete by then.
        file.close();
        // Only "*.xml" directly in the folder is read; a broken one adds nothing.
        QFile broken(folder + "/broken.xml");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The text stops inside open elements, so it is not well-formed XML. The other profile in
        // the folder must still load in full.
        broken.write("<lensdatabase><lens><model>Half");
        broken.close();
        QFile nested(folder + "/nested/more.xml");
        QVERIFY(nested.open(QIODevice::WriteOnly));
        // The nested copy differs in its maker name, which makes a wrong read visible: if
        // subfolders were searched, "Nestedcam" would turn up as an extra maker in lists().
        nested.write(lensTestProfile().replace("Gencam", "Nestedcam"));
        nested.close();
        // The root of the temporary folder is passed, and the profiles lie under
        // res/filter/lensfun below it. This comes last, when the files are all in place, and
        // before the first query.
        setExternalResourcePath(m_dir.path());
    }

    void lists()
    {
        QCOMPARE(LensProfiles::lensCameraMakers(), (QStringList{"Gencam", "Othercam"}));
        // Natural order without case: 5 before 10.
        QCOMPARE(LensProfiles::lensCameraModels("Gencam"), (QStringList{"gc 5", "GC 10"}));
        // The compatible mount's lenses come along; the mount list itself is in code-unit order.
        QCOMPARE(LensProfiles::lensesForCamera("Gencam", "GC 10"),
                 (QStringList{"Genlens Odd 35mm f/1.9", "Genlens Prime 50mm f/1.8", "Genlens Wide 20mm f/1.6",
                              "Genlens Zoom 24-70mm f/2.8"}));
        // Asking for the mount alone gives two of the four lenses listed above for the camera. The
        // Wide and the Zoom are therefore not lenses of "Oldgen".
        QCOMPARE(LensProfiles::lensesForMount("Oldgen"),
                 (QStringList{"Genlens Odd 35mm f/1.9", "Genlens Prime 50mm f/1.8"}));
        // An unknown camera gives an empty list. It does not fall back to the lenses of other
        // cameras.
        QCOMPARE(LensProfiles::lensesForCamera("Nobody", "Nothing"), QStringList());
    }

    void matches()
    {
        // The maker is wrong on purpose, because only the model decides the match. Both arguments
        // are variables since the call writes its result back: on success the maker becomes the
        // database's own spelling.
        QString maker = "Someone else", model = "GC 10";
        QVERIFY(LensProfiles::matchCameraByModel(maker, model));
        QCOMPARE(maker, QStringLiteral("Gencam"));
        // When nothing matches, the caller's maker text must stay as it was, so a caller can go on
        // using what the photo said.
        QString otherMaker = "X", otherModel = "Nothing 3000";
        QVERIFY(!LensProfiles::matchCameraByModel(otherMaker, otherModel));
        QCOMPARE(otherMaker, QStringLiteral("X"));
        QString lens = "Genlens Prime 50mm f/1.8";
        QVERIFY(LensProfiles::matchLensByName(lens));
        QCOMPARE(lens, QStringLiteral("Genlens Prime 50mm f/1.8"));
    }

    void options_data()
    {
        QTest::addColumn<QString>("lens");
        // The expected keys have to be given in the order in which options() probes them:
        // distortion, TCA, vignetting. The lists are compared with their order.
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("stops");
        QTest::addColumn<float>("minAperture");
        QTest::addColumn<float>("maxAperture");
        const QString f = LensProfiles::apertureTextPrefix();
        QTest::newRow("zoom 2.8-22") << "Genlens Zoom 24-70mm f/2.8"
                                     << QStringList{"useDistortion", "useTCA", "useVignetting"} << f + "2.8" << 24
                                     << 2.8f << 22.0f;
        // With only the widest aperture known there is a single stop, so the smallest and the
        // largest aperture are both 1.8.
        QTest::newRow("distortion only, 1.8 with no maximum")
                << "Genlens Prime 50mm f/1.8" << QStringList{"useDistortion"} << f + "1.8" << 1 << 1.8f << 1.8f;
        QTest::newRow("no calibration, 1.9 is no stop")
                << "Genlens Odd 35mm f/1.9" << QStringList{} << QString() << 0 << 90.0f << 0.0f;
        // 1.6f is above the double 1.6: compared as floats the widest stop stays.
        QTest::newRow("1.6 keeps its widest stop") << "Genlens Wide 20mm f/1.6"
                                                   << QStringList{"useDistortion", "useVignetting"} << f + "1.6" << 27
                                                   << 1.6f << 16.0f;
    }
    // Checks one lens per row. A correction the lens has no calibration for shows as a missing
    // key, not as a key set to false, so the loop tests for presence first and then insists on
    // true.
    void options()
    {
        QFETCH(QString, lens);
        QFETCH(QStringList, uses);
        QFETCH(QString, first);
        QFETCH(int, stops);
        QFETCH(float, minAperture);
        QFETCH(float, maxAperture);
        const QVariantMap o = LensProfiles::lensOptions(lens);
        QStringList present;
        for (const char* key : {"useDistortion", "useTCA", "useVignetting"})
            if (o.contains(key)) {
                QCOMPARE(o.value(key).toBool(), true);
                present.append(key);
            }
        QCOMPARE(present, uses);
        const QStringList list = o.value("apertureList").toStringList();
        QCOMPARE(list.size(), stops);
        // first() must not be called on an empty list, and the row without stops has no first text
        // to compare.
        if (stops)
            QCOMPARE(list.first(), first);
        // QCOMPARE on floats allows a small relative difference, which shrinks to nothing at zero.
        // In the row without stops the maximum must be exactly 0; with the minimum at 90, the pair
        // forms an empty range.
        QCOMPARE(o.value("minAperture").toFloat(), minAperture);
        QCOMPARE(o.value("maxAperture").toFloat(), maxAperture);
        // The focal range is there for the lens without calibration as well, so these keys do not
        // depend on the corrections.
        QVERIFY(o.contains("minFocal") && o.contains("maxFocal"));
    }

    void zoomStopsAndNoLens()
    {
        const QVariantMap o = LensProfiles::lensOptions("Genlens Zoom 24-70mm f/2.8");
        // The text keeps its decimal for whole numbers: the last stop reads "22.0", not "22".
        QCOMPARE(o.value("apertureList").toStringList().last(), LensProfiles::apertureTextPrefix() + "22.0");
        QCOMPARE(o.value("minFocal").toFloat(), 24.0f);
        QCOMPARE(o.value("maxFocal").toFloat(), 70.0f);
        // The prefix is the character U+0192 followed by a slash, not a plain letter f. Code that
        // turns a stop's text back into a number has to strip exactly this prefix.
        QCOMPARE(LensProfiles::apertureTextPrefix(), QStringLiteral("\u0192/"));
        // An unknown lens gives an empty map, which sets it apart from a known lens without
        // calibration, whose map still holds focal and aperture keys.
        QVERIFY(LensProfiles::lensOptions("Nothing like it 3000").isEmpty());
    }

    // A query after the release has to load the profiles again by itself. The lens id test below
    // relies on this to bring its extra profile in and to get rid of it afterwards.
    void releaseAndReload()
    {
        LensProfiles::releaseLensDatabase();
        QCOMPARE(LensProfiles::lensCameraMakers(), (QStringList{"Gencam", "Othercam"}));
    }

    // Lens ids no table names are the database's lens of the camera with the range the photo
    // records, chosen by its focal length and aperture; without a range nothing is guessed.
    void unlistedLensIdsFromTheDatabase_data()
    {
        QTest::addColumn<QVariantMap>("entries");
        QTest::addColumn<QString>("lens");
        const QVariantMap nikon{{"make", "NIKON CORPORATION"}, {"model", "NIKON D7"}, {"focallength", "35/1"}};
        // 18 mm is byte 44, 55 mm 83, f/3.5 43 and f/5.6 60.
        QVariantMap n = nikon;
        // By the formulas above, the bytes give 5 x 2^(44/24) = 17.8 mm, 5 x 2^(83/24) = 55.0 mm,
        // f/3.46 and f/5.66. The match has to allow for this rounding, since the profile says 18,
        // 55 and 3.5.
        n.insert("lensmodelraw", nikonData(44, 83, 43, 60));
        QTest::newRow("Nikon lens data of 18-55mm f/3.5-5.6") << n << "Nikkor Test 18-55mm f/3.5-5.6";
        // Byte 48 is 2^(48/24), exactly f/4. The one Nikon 18-55mm in the profile opens at f/3.5,
        // so the name stays empty instead of going to the nearest lens.
        n.insert("lensmodelraw", nikonData(44, 83, 48, 60));
        QTest::newRow("Nikon f/4 at 18mm: no such lens") << n << QString();
        // "Canon.Lens" holds the long end first, so "55 18 1" is an 18-55mm range. Two lenses of
        // the profile have it, and nothing here tells them apart.
        QVariantMap canon{{"make", "Canon"}, {"model", "Canon EOS 7"}, {"focallength", "18/1"},
                          {"lensmodelraw", QVariantMap{{"Canon.LensID", "65000"}, {"Canon.Lens", "55 18 1"}}}};
        QTest::newRow("Canon 18-55mm, no aperture: the first") << canon << "Canon Test 18-55mm f/3.5-5.6";
        // APEX 4 is f/4: the aperture tells the two 18-55mm apart.
        canon.insert("maxaperture", "4/1");
        QTest::newRow("Canon 18-55mm at f/4") << canon << "Canon Test 18-55mm f/4-5.6";
        // This map replaces the one with the range, while the focal length and the aperture stay
        // set. Those two alone must not be enough to pick a lens.
        canon.insert("lensmodelraw", QVariantMap{{"Canon.LensID", "65000"}});
        QTest::newRow("Canon id without its range") << canon << QString();
        // The specification lists the shortest and longest focal length, then the widest aperture
        // at each end. 24, 70, 4 and 4 rule out the f/2.8 lens of the same range.
        QVariantMap sony{{"make", "SONY"}, {"model", "ILCE-7"}, {"focallength", "50/1"},
                         {"lensspecification", "24/1 70/1 4/1 4/1"},
                         {"lensmodelraw", QVariantMap{{"Sony.LensID", "65000"}}}};
        // Sony names lose their maker word, as the tables' do; the match finds the lens again.
        QTest::newRow("Sony by the lens range it records") << sony << "Test 24-70mm f/4";
        sony.insert("model", "ILCE-9");
        // The photo's own range text, as before.
        QTest::newRow("camera the database lacks") << sony << "24-70mm F/4";
    }
    void unlistedLensIdsFromTheDatabase()
    {
        QFETCH(QVariantMap, entries);
        QFETCH(QString, lens);
        // The maker profile exists only while a row runs. Left in the folder, it would add its
        // makers to the lists other tests expect.
        const QString file = m_dir.path() + "/res/filter/lensfun/makers.xml";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(kMakerProfile);
        out.close();
        // The database may already be loaded without the new file, so it is dropped here and the
        // next lookup reads the folder again.
        LensProfiles::releaseLensDatabase();
        const QString name = IMG::lensModelFromExif(exifWithEntries(entries));
        // The page matches the name to a lens of the database, which must be the one chosen.
        const bool fromDatabase = !lens.isEmpty() && !lens.contains(" F/");
        // matchLensByName writes the name it finds into its argument, so it works on a copy and
        // the name from the photo stays as it was for the comparison below.
        QString matched = name;
        const bool found = fromDatabase && LensProfiles::matchLensByName(matched);
        // The cleanup comes before the comparisons because a failing QCOMPARE returns from the
        // function at once, which would leave the profile behind for the next row.
        QFile::remove(file);
        LensProfiles::releaseLensDatabase();
        QCOMPARE(name, lens);
        QCOMPARE(found, fromDatabase);
        // The found name may be longer than the expected one: "Test 24-70mm f/4" leads back to
        // "Sony Test 24-70mm f/4", so only the end is compared.
        if (found)
            QVERIFY2(matched.endsWith(lens), qPrintable(matched));
    }

    void rationals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("rational") << "28/10" << 2.8;
        QTest::newRow("plain") << "7" << 7.0;
        // A zero denominator gives 0, not infinity. Unreadable text gives 0 as well, so a caller
        // cannot tell these cases from a true zero.
        QTest::newRow("zero denominator") << "3/0" << 0.0;
        QTest::newRow("later pieces ignored") << "1/2/3" << 0.5;
        QTest::newRow("not a number") << "f" << 0.0;
    }
    void rationals()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LensProfiles::parseRational(text), value);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include has to stay because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstLensDatabase)
#include "tst_lensdatabase.moc"
