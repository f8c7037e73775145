/*
 * Registers the built resource bundle once, then looks up a known camera and lens through
 * LensProfiles, going from the makers to a matched camera, to its lenses and to the options of one
 * lens.
 */
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "imageworker/LensDatabase.h"

#include <QtTest>

// The lens database the program ships in its resource bundle.
class TestLensProfiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the lookups, which rely on the registered bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }

    void bundleHoldsTheDatabase()
    {
        const QStringList makers = LensProfiles::lensCameraMakers();
        QVERIFY(makers.contains("Canon"));
        QVERIFY(makers.contains("Nikon Corporation") || makers.contains("Nikon"));
        QString maker = "Canon", model = "Canon EOS 5D Mark II";
        QVERIFY(LensProfiles::matchCameraByModel(maker, model));
        QCOMPARE(model, QStringLiteral("Canon EOS 5D Mark II"));
        QVERIFY(LensProfiles::lensesForCamera(maker, model).contains("Canon EF 24-70mm f/2.8L USM"));
        const QVariantMap info = LensProfiles::lensOptions("Canon EF 24-70mm f/2.8L USM");
        QVERIFY(info.value("useDistortion").toBool());
        // A zoom has two different limits, so swapped or copied ends would show.
        QCOMPARE(info.value("minFocal").toDouble(), 24.0);
        QCOMPARE(info.value("maxFocal").toDouble(), 70.0);
    }
};

QTEST_MAIN(TestLensProfiles)
#include "tst_lensprofiles.moc"
