/*
 * Checks that the gradient preset folders in the resource bundle can be parsed and hold the
 * expected numbers of files and gradients. initTestCase() registers the bundle first, since the
 * folders are resource paths. folders() then reads each file with GrdParser, checks the names and
 * stops of its gradients, and writes the collected items back through GrdWriter, expecting the
 * same bytes.
 */
#include "common/pickers/GrdParser.h"
#include "common/pickers/GrdWriter.h"
#include "common/shell/Resources.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace CoGradientPolyEngine;

namespace {

// An unreadable file gives an empty array, not an error; folders() has parsed one file and saved
// the other before it compares them.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The preset folders of the gradient editor, as the program's bundle holds them.
class TestGradientPresets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void folders_data();
    void folders();

private:
    QTemporaryDir m_dir;
};

void TestGradientPresets::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
}

void TestGradientPresets::folders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("gradients");
    QTest::addColumn<QString>("kind");
    QTest::newRow("gradient fill and map") << "://res/filter/grd" << 2 << 24 << "colour";
    QTest::newRow("gradient opacity") << "://res/object/grd/opacity" << 1 << 8 << "opacity";
    QTest::newRow("poly ramps") << ":/res/object/grd/poly" << 1 << 12 << "colour";
    QTest::newRow("mono grey ramps") << ":/res/object/grd/mono" << 1 << 8 << "grey";
}

void TestGradientPresets::folders()
{
    QFETCH(QString, folder);
    QFETCH(int, files);
    QFETCH(int, gradients);
    QFETCH(QString, kind);
    const QStringList names = QDir(folder).entryList({"*.grd"}, QDir::Files, QDir::Name);
    QCOMPARE(names.size(), files);
    int total = 0;
    for (const QString& file : names) {
        const QString path = folder + "/" + file;
        GrdParser parser(path);
        QVERIFY2(parser.parse(), qPrintable(path));
        QVERIFY(parser.count() > 0);
        QList<GradientItem> items;
        // Names have to be unique within one file; another file may use them again.
        QStringList seen;
        for (int i = 0; i < parser.count(); ++i) {
            GradientItem item;
            QVERIFY(parser.gradient(i, item.name, item.colorStops, item.opacityStops));
            QVERIFY2(!item.name.isEmpty() && !seen.contains(item.name), qPrintable(item.name));
            seen << item.name;
            QVERIFY(item.colorStops.size() >= 1 && item.opacityStops.size() >= 2);
            QCOMPARE(item.colorStops.first().location, 0.0f);
            QCOMPARE(item.colorStops.last().location, 100.0f);
            for (const SliderHandle& h : qAsConst(item.colorStops)) {
                // Colour stops have to be opaque, as transparency is held by the opacity stops.
                QVERIFY(h.color.isValid() && h.color.alpha() == 255);
                if (kind == "grey")
                    QVERIFY(h.color.red() == h.color.green() && h.color.green() == h.color.blue());
                if (kind == "opacity")
                    QCOMPARE(h.color, QColor(Qt::white));
            }
            // Starts below 0 so that a first stop at 0 passes. After it each location has to be
            // greater than the one before, so two opacity stops at one place fail.
            float previous = -1;
            for (const SliderHandle& h : qAsConst(item.opacityStops)) {
                QVERIFY(h.location > previous);
                previous = h.location;
            }
            items << item;
        }
        total += items.size();
        // The script writes exactly what the program's own writer writes.
        const QString copy = m_dir.filePath(file);
        QVERIFY(GrdWriter(copy).save({{"save", QVariant::fromValue(items)}}));
        QCOMPARE(readAll(copy), readAll(path));
    }
    // Summed over the files of the folder, so the 24 of the first row is the total of its two
    // files.
    QCOMPARE(total, gradients);
}

QTEST_MAIN(TestGradientPresets)
#include "tst_gradientpresets.moc"
