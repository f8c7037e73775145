// The lens database over a profile written by the test into an external resource folder: the
// camera and lens lists, the matches, and the lens options with their aperture stops.
#include "LensTestProfile.h"

#include "common/shell/Resources.h"
#include "imageworker/LensDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstLensDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.path() + "/res/filter/lensfun";
        QVERIFY(QDir().mkpath(folder + "/nested"));
        QFile file(folder + "/generated.xml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lensTestProfile());
        file.close();
        // Only "*.xml" directly in the folder is read; a broken one adds nothing.
        QFile broken(folder + "/broken.xml");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<lensdatabase><lens><model>Half");
        broken.close();
        QFile nested(folder + "/nested/more.xml");
        QVERIFY(nested.open(QIODevice::WriteOnly));
        nested.write(lensTestProfile().replace("Gencam", "Nestedcam"));
        nested.close();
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
        QCOMPARE(LensProfiles::lensesForMount("Oldgen"),
                 (QStringList{"Genlens Odd 35mm f/1.9", "Genlens Prime 50mm f/1.8"}));
        QCOMPARE(LensProfiles::lensesForCamera("Nobody", "Nothing"), QStringList());
    }

    void matches()
    {
        QString maker = "Someone else", model = "GC 10";
        QVERIFY(LensProfiles::matchCameraByModel(maker, model));
        QCOMPARE(maker, QStringLiteral("Gencam"));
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
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("stops");
        QTest::addColumn<float>("minAperture");
        QTest::addColumn<float>("maxAperture");
        const QString f = LensProfiles::apertureTextPrefix();
        QTest::newRow("zoom 2.8-22") << "Genlens Zoom 24-70mm f/2.8"
                                     << QStringList{"useDistortion", "useTCA", "useVignetting"} << f + "2.8" << 24
                                     << 2.8f << 22.0f;
        QTest::newRow("distortion only, 1.8 with no maximum")
                << "Genlens Prime 50mm f/1.8" << QStringList{"useDistortion"} << f + "1.8" << 1 << 1.8f << 1.8f;
        QTest::newRow("no calibration, 1.9 is no stop")
                << "Genlens Odd 35mm f/1.9" << QStringList{} << QString() << 0 << 90.0f << 0.0f;
        // 1.6f is above the double 1.6: compared as floats the widest stop stays.
        QTest::newRow("1.6 keeps its widest stop") << "Genlens Wide 20mm f/1.6"
                                                   << QStringList{"useDistortion", "useVignetting"} << f + "1.6" << 27
                                                   << 1.6f << 16.0f;
    }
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
        if (stops)
            QCOMPARE(list.first(), first);
        QCOMPARE(o.value("minAperture").toFloat(), minAperture);
        QCOMPARE(o.value("maxAperture").toFloat(), maxAperture);
        QVERIFY(o.contains("minFocal") && o.contains("maxFocal"));
    }

    void zoomStopsAndNoLens()
    {
        const QVariantMap o = LensProfiles::lensOptions("Genlens Zoom 24-70mm f/2.8");
        QCOMPARE(o.value("apertureList").toStringList().last(), LensProfiles::apertureTextPrefix() + "22.0");
        QCOMPARE(o.value("minFocal").toFloat(), 24.0f);
        QCOMPARE(o.value("maxFocal").toFloat(), 70.0f);
        QCOMPARE(LensProfiles::apertureTextPrefix(), QStringLiteral("\u0192/"));
        QVERIFY(LensProfiles::lensOptions("Nothing like it 3000").isEmpty());
    }

    void releaseAndReload()
    {
        LensProfiles::releaseLensDatabase();
        QCOMPARE(LensProfiles::lensCameraMakers(), (QStringList{"Gencam", "Othercam"}));
    }

    void rationals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("rational") << "28/10" << 2.8;
        QTest::newRow("plain") << "7" << 7.0;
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

QTEST_GUILESS_MAIN(TstLensDatabase)
#include "tst_lensdatabase.moc"
