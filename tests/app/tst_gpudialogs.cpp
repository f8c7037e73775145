/*
 * Checks the GPU information, GPU selection and GPU test dialogs, for the most part with hand-made
 * device maps, so the expected numbers do not depend on the machine. Tests that need a working
 * device call enableGpuRoad() and skip when no device is available. The program has two roles:
 * normally it runs the tests, but started with ChildSwitch it performs one complete GPU test
 * through runChild() and reports by exit code and screenshot. The settings store and the filter
 * worker holder are shared by all tests: init() empties the store before each one, while the
 * holder's switches stay as the last test left them.
 */
#include "TestSupport.h"
#include "ProgramResources.h"

#include "app/GpuinfoDialog.h"
#include "app/GpuselectDialog.h"
#include "app/GputestDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/GpuDevice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

namespace {

// Used on both sides: fullRunPassesUnderXvfb() passes it to the child process, and main()
// recognises it there.
const char* const ChildSwitch = "--gputest-under-xvfb";
const QString nameKey = QStringLiteral("System/GpuSelection.Name");
const QString indexKey = QStringLiteral("System/GpuSelection.Index");

// The store object is a direct child of the application. Deleting it makes the next access open
// the settings again, so a test reads what was really saved rather than values held in memory.
// With no store open, the null pointer makes this a no-op.
void reopenStore()
{
    delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

// A CPU gets no "isgpu" entry at all, rather than one that is false. The last info line has no tab
// on purpose: the report has to drop it.
QVariantMap device(const QString& name, uint devno, bool gpu)
{
    QVariantMap d;
    d.insert(QStringLiteral("info"), QStringList{gpuInfoLine(QStringLiteral("DEVICE TYPE"), gpu ? "GPU" : "CPU"),
                                                 gpuInfoLine(QStringLiteral("DEVICE NAME"), name),
                                                 QStringLiteral("no tab on this line")});
    d.insert(QStringLiteral("devno"), devno);
    d.insert(QStringLiteral("devname"), name);
    if (gpu)
        d.insert(QStringLiteral("isgpu"), true);
    return d;
}

// Two platforms: a CPU and a GPU on the first, one GPU on the second (devno 100).
QVariantMap twoPlatforms()
{
    // The device numbers are 0, 1 and 100, while the positions in the report are 0, 1 and 2. The
    // gap on the second platform shows whether code mixes up a device number and a position.
    QVariantMap first{{QStringLiteral("vendor"), QStringLiteral("A")},
                      {QStringLiteral("device"), QVariantList{device("Cpu A", 0, false), device("Card A", 1, true)}}};
    QVariantMap second{{QStringLiteral("vendor"), QStringLiteral("B")},
                       {QStringLiteral("device"), QVariantList{device("Card B", 100, true)}}};
    return {{QStringLiteral("num"), 2u},
            {QStringLiteral("platform"), QVariantList{first, second}},
            {QStringLiteral("usedevnum"), 1}};
}

// The CPU fallback is off so that a filter step cannot pass without OpenCL. The environment
// variable admits OpenCL devices that are CPUs, which lets machines without a graphics card run
// these tests. Both settings last beyond the calling test.
void enableGpuRoad()
{
    qputenv("DMX_OPENCL_ALLOW_CPU", "1");
    FilterWorkerControllerHolder::instance()->setGpuEnabled(true);
    FilterWorkerControllerHolder::instance()->setCpuFallbackEnabled(false);
}

// The child under Xvfb: one full test run against the bundle's references; 0 when it passed.
int runChild(const QString& shotPath)
{
    enableGpuRoad();
    // Both start at -1, so a dialog that never finishes cannot be taken for a pass.
    int result = -1;
    int progress = -1;
    {
        // The inner block destroys the dialog before onQuit() is called on the worker holder.
        GputestDialog dialog;
        // The picture and the progress are taken at the moment the dialog finishes, while its
        // widgets still show the final state.
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&] {
            dialog.grab().save(shotPath);
            progress = dialog.findChild<QProgressBar*>()->value();
        });
        result = dialog.exec();
    }
    FilterWorkerControllerHolder::instance()->onQuit();
    // Acceptance alone is not enough: the bar must also have reached 100.
    return result == QDialog::Accepted && progress == 100 ? 0 : 1;
}

} // namespace

class TestGpuDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so a selection stored by one row is never seen by
    // the next.
    void init()
    {
        CoConfigStore::reset();
        reopenStore();
    }
    void cleanupTestCase() { FilterWorkerControllerHolder::instance()->onQuit(); }

    void reportNumbersDevicesAcrossPlatforms()
    {
        // Card B is the first device of the second platform and has device number 100, yet the
        // report must call it 2, because the count runs on across platforms.
        const QString html = GpuinfoDialog::reportHtml(twoPlatforms(), true, QStringLiteral("Card B"), 100);
        QVERIFY(html.startsWith(QLatin1String("<table><tr><td><b>Selected device : 2</b></td></tr>")));
        QVERIFY(html.contains(QLatin1String("\n#Device : 0 </b>")));
        QVERIFY(html.contains(QLatin1String("\n#Device : 1 </b>")));
        QVERIFY(html.contains(QLatin1String("\n#Device : 2 <font color=\"red\">[selected]</font>")));
        QCOMPARE(html.count(QLatin1String("[selected]")), 1);
        QVERIFY(html.contains(
                QLatin1String("<tr><td>DEVICE NAME:</td><td style='padding-left:10px;'>Card B</td></tr>")));
        QVERIFY(!html.contains(QLatin1String("no tab")));
        // Three blank rows for the three devices.
        QCOMPARE(html.count(QLatin1String("<tr><td></td><td style='padding-left:10px;'></td></tr>")), 3);
        QVERIFY(html.endsWith(QLatin1String("</table>")));
    }

    void reportMarksOnlyWithTheSwitchOnAndAMatch_data()
    {
        QTest::addColumn<bool>("gpuOn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // Name and index do match Card A here, so the switch alone prevents the mark.
        QTest::newRow("switch off") << false << "Card A" << 1;
        // Index 1 belongs to Card A, so the name Card B does not fit: both have to agree before a
        // device is marked.
        QTest::newRow("index matches, name differs") << true << "Card B" << 1;
        QTest::newRow("nothing stored") << true << "" << -1;
    }
    void reportMarksOnlyWithTheSwitchOnAndAMatch()
    {
        QFETCH(bool, gpuOn);
        QFETCH(QString, name);
        QFETCH(int, index);
        const QString html = GpuinfoDialog::reportHtml(twoPlatforms(), gpuOn, name, index);
        QVERIFY(html.contains(QLatin1String("Selected device : none")));
        QVERIFY(!html.contains(QLatin1String("[selected]")));
    }

    void reportEscapesDeviceTexts()
    {
        QVariantMap devices = twoPlatforms();
        // The nested lists and maps come out as copies, so after the change each level has to be
        // put back into the one above it.
        QVariantList platforms = devices.value(QStringLiteral("platform")).toList();
        QVariantMap p = platforms[1].toMap();
        p.insert(QStringLiteral("device"), QVariantList{device(QStringLiteral("<img src=x>&<b>"), 100, true)});
        platforms[1] = p;
        devices.insert(QStringLiteral("platform"), platforms);
        const QString html = GpuinfoDialog::reportHtml(devices, true, QStringLiteral("<img src=x>&<b>"), 100);
        QVERIFY(!html.contains(QLatin1String("<img")));
        QVERIFY(html.contains(QLatin1String("&lt;img src=x&gt;&amp;&lt;b&gt;")));
        // Rendering the report shows the other half: the escaped text must read as the original
        // device name again.
        QTextBrowser browser;
        browser.setHtml(html);
        QVERIFY(browser.toPlainText().contains(QLatin1String("<img src=x>&<b>")));
    }

    void infoDialogShowsTheInstalledDevices()
    {
        qputenv("DMX_OPENCL_ALLOW_CPU", "1");
        const QVariantMap installed = enumerateGpuDevices();
        GpuinfoDialog dialog;
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("GPU Information"));
        auto* browser = dialog.findChild<QTextBrowser*>();
        QVERIFY(browser);
        QVERIFY(browser->minimumWidth() >= 640 && browser->minimumHeight() >= 480);
        const QString text = browser->toPlainText();
        // Holds with and without a device, as init() has emptied the store; the checks after the
        // skip need at least one device.
        QVERIFY(text.contains(QLatin1String("Selected device : none")));
        if (installed.isEmpty())
            DMX_SKIP_WITHOUT_OPENCL("no OpenCL device to list");
        QVERIFY(text.contains(QLatin1String("#Device : 0")));
        const QString firstName = installed.value("platform").toList().first().toMap().value("device").toList().value(0)
                                          .toMap().value("devname").toString();
        // The rendered text need not keep blanks around a name, so the name is trimmed before the
        // search.
        QVERIFY(text.contains(firstName.trimmed()));
    }

    void selectionFromStoredSettings_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // Position among the radio buttons, which exist for GPUs only: Card A is 0 and Card B is
        // 1, as the CPU has no button.
        QTest::addColumn<int>("checkedRadio");
        QTest::newRow("matching second GPU") << "Card B" << 100 << "Card B" << 100 << 1;
        QTest::newRow("nothing stored: the first GPU") << "" << -1 << "Card A" << 1 << 0;
        QTest::newRow("no match: the first GPU") << "Gone" << 7 << "Card A" << 1 << 0;
        // Index 100 alone would pick Card B. Because the stored name differs, the selection falls
        // back to the first GPU.
        QTest::newRow("index of the second, other name: the first") << "Other" << 100 << "Card A" << 1 << 0;
    }
    void selectionFromStoredSettings()
    {
        QFETCH(QString, storedName);
        QFETCH(int, storedIndex);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, checkedRadio);
        // A negative index stands for a store without these keys, so nothing is written in that
        // row.
        if (storedIndex >= 0) {
            CoConfigStore::setValue(nameKey, storedName);
            CoConfigStore::setValue(indexKey, storedIndex);
        }
        GpuselectDialog dialog(twoPlatforms(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select GPU"));
        // The result is the number of GPUs offered, so the CPU of the first platform is not
        // counted.
        QCOMPARE(dialog.loadSelection(), 2);
        dialog.checkSelected();
        const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        QCOMPARE(radios[0]->text(), QStringLiteral("Card A"));
        QCOMPARE(radios[1]->text(), QStringLiteral("Card B"));
        QVERIFY(radios[checkedRadio]->isChecked());
        QVERIFY(!radios[1 - checkedRadio]->isChecked());

        // OK stores the selection; it reads back from config.sqlite.
        QTimer::singleShot(0, &dialog, [&] {
            // Queued before exec(), since exec() blocks until the dialog is closed.
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        dialog.saveSelection();
        // Forces the values to be read back from the saved settings. In the fallback rows this
        // also shows the old entry being replaced: "Gone" with 7 becomes "Card A" with 1.
        reopenStore();
        QCOMPARE(CoConfigStore::stringValue(nameKey), name);
        QCOMPARE(CoConfigStore::intValue(indexKey, -1), index);
    }

    void clickingARadioChangesOnlyTheDialog()
    {
        GpuselectDialog dialog(twoPlatforms(), nullptr);
        dialog.loadSelection();
        dialog.checkSelected();
        const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
        radios[1]->click();
        QVERIFY(radios[1]->isChecked());
        QVERIFY(!radios[0]->isChecked());
        QCOMPARE(dialog.selection().value("name").toString(), QStringLiteral("Card B"));
        QCOMPARE(dialog.selection().value("index").toInt(), 100);
        reopenStore();
        // The click has changed selection() but must not reach the store; that happens in
        // saveSelection() below.
        QVERIFY(!CoConfigStore::value(nameKey).isValid());
        dialog.saveSelection();
        reopenStore();
        QCOMPARE(CoConfigStore::stringValue(nameKey), QStringLiteral("Card B"));
        QCOMPARE(CoConfigStore::intValue(indexKey, -1), 100);
    }

    void noGpuEmptiesTheSelection()
    {
        CoConfigStore::setValue(nameKey, QStringLiteral("Card A"));
        CoConfigStore::setValue(indexKey, 1);
        QVariantMap devices = twoPlatforms();
        // Replaces the whole platform list by one that has just a CPU. The stored Card A with
        // index 1 is then no longer on offer and must not survive as the selection.
        devices.insert(QStringLiteral("platform"),
                       QVariantList{QVariantMap{{QStringLiteral("device"), QVariantList{device("Cpu", 0, false)}}}});
        GpuselectDialog dialog(devices, nullptr);
        QCOMPARE(dialog.loadSelection(), 0);
        QVERIFY(dialog.findChildren<QRadioButton*>().isEmpty());
        QCOMPARE(dialog.selection().value("name").toString(), QString());
        // -1 means no device; 0 would not do, as it is a valid device number.
        QCOMPARE(dialog.selection().value("index").toInt(), -1);
    }

    void installedDevicesOffered()
    {
        qputenv("DMX_OPENCL_ALLOW_CPU", "1");
        GpuselectDialog dialog;
        const int count = dialog.loadSelection();
        // The machine decides how many devices there are, so the test only demands one button for
        // each counted GPU.
        QCOMPARE(dialog.findChildren<QRadioButton*>().size(), count);
        if (count == 0)
            DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");
        dialog.checkSelected();
        QVERIFY(dialog.findChildren<QRadioButton*>().first()->isChecked());
        QVERIFY(dialog.selection().value("index").toInt() >= 0);
    }

    void tileValues_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        // The expected colours agree with level * 255 / 63, rounded down and limited to the alpha:
        // 10, 20 and 30 give 40, 80 and 121 under alpha 207, while 63 would give 255 and is cut to
        // 207. A premultiplied colour may not exceed its alpha.
        QTest::addColumn<uint>("pixel");
        QTest::newRow("(0, 0, 0): alpha 192, black") << 0 << 0 << 0 << uint(qRgba(0, 0, 0, 192));
        QTest::newRow("(63, 63, 63): alpha 239, clipped") << 63 << 63 << 63 << uint(qRgba(239, 239, 239, 239));
        QTest::newRow("(63, 0, 0): red clipped to alpha 207") << 63 << 0 << 0 << uint(qRgba(207, 0, 0, 207));
        QTest::newRow("(10, 20, 30): levels under alpha") << 10 << 20 << 30 << uint(qRgba(40, 80, 121, 207));
    }
    void tileValues()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(uint, pixel);
        const QImage tile = GputestDialog::testTile();
        // 64 levels for each of three channels make 262144 colours, exactly the 512 * 512 pixels
        // of the tile.
        QCOMPARE(tile.size(), QSize(512, 512));
        QCOMPARE(tile.format(), QImage::Format_ARGB32_Premultiplied);
        const auto* bits = reinterpret_cast<const quint32*>(tile.constBits());
        // Red runs fastest, then green, then blue. For (10, 20, 30) the position is 30 * 4096 + 20
        // * 64 + 10 = 124170. Counting through the whole image works because a line of 512
        // four-byte pixels has no padding.
        QCOMPARE(bits[b * 4096 + g * 64 + r], quint32(pixel));
        const auto* line = reinterpret_cast<const quint32*>(tile.constScanLine(8 * b + g / 8));
        QCOMPARE(line[64 * (g % 8) + r], quint32(pixel));
    }

    void testImageRepeatsTheTile()
    {
        const QImage tile = GputestDialog::testTile();
        const QImage image = GputestDialog::testImage();
        QCOMPARE(image.size(), QSize(6000, 6000));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // The points include the tile's last pixel and the first column of the next tile, where
        // (512, 3) must equal (0, 3). 6000 is no multiple of 512, so the last tile is cut: 5999
        // maps to 367.
        for (const QPoint p : {QPoint(0, 0), QPoint(511, 511), QPoint(512, 3), QPoint(5999, 5999), QPoint(1234, 4321)})
            QCOMPARE(image.pixel(p), tile.pixel(p.x() % 512, p.y() % 512));
    }

    void stepParameters()
    {
        QCOMPARE(GputestDialog::stepProperty(2).parameters().value("radius").type(), QVariant::Double);
        QCOMPARE(GputestDialog::stepProperty(3).parameters().value("blendMode").toString(), QStringLiteral("screen"));
        QCOMPARE(GputestDialog::stepProperty(0).parameters().value("amount").toInt(), 50);
        // A step's name is its number as text. cancelDuringStepTwo() relies on this to tell the
        // results apart.
        QCOMPARE(GputestDialog::stepProperty(3).name(), QStringLiteral("3"));
    }

    void referenceComparison_data()
    {
        QTest::addColumn<QImage>("reference");
        QTest::addColumn<bool>("passes");
        QImage crop(100, 100, QImage::Format_ARGB32_Premultiplied);
        crop.fill(qRgba(10, 20, 30, 200));
        QImage differs = crop.copy();
        // One level of blue in the last corner is enough to fail, so the comparison has no
        // tolerance and must reach the final pixel.
        differs.setPixel(99, 99, qRgba(10, 20, 31, 200));
        QImage bigger(101, 100, QImage::Format_ARGB32_Premultiplied);
        bigger.fill(qRgba(10, 20, 30, 200));
        QTest::newRow("equal") << crop << true;
        // Only the pixel format differs here, which must not count as a difference.
        QTest::newRow("equal after conversion") << crop.convertToFormat(QImage::Format_ARGB32) << true;
        QTest::newRow("one pixel differs") << differs << false;
        // A reference that could not be loaded is a null image and has to fail the test rather
        // than pass for lack of anything to compare.
        QTest::newRow("missing reference") << QImage() << false;
        QTest::newRow("reference of another size") << bigger << false;
    }
    void referenceComparison()
    {
        QFETCH(QImage, reference);
        QFETCH(bool, passes);
        QImage crop(100, 100, QImage::Format_ARGB32_Premultiplied);
        crop.fill(qRgba(10, 20, 30, 200));
        QCOMPARE(GputestDialog::matchesReference(crop, reference), passes);
    }

    void referencesAreShipped()
    {
        for (const char* name : {":/res/img/gputestlt.png", ":/res/img/gputestrb.png"}) {
            const QImage ref(toResourceUrl(QString::fromLatin1(name)));
            if (ref.isNull())
                DMX_SKIP_WITHOUT_OPENCL("the build found no OpenCL device to render the references");
            QCOMPARE(ref.size(), QSize(100, 100));
        }
    }

    void noGpuContextFailsWithTheMessage()
    {
        // Earlier tests set this variable for the whole process, so it is removed here to keep CPU
        // devices from being accepted.
        qunsetenv("DMX_OPENCL_ALLOW_CPU");
        if (isGpuAvailable())
            QSKIP("a real GPU is present");
        GputestDialog dialog;
        QString shown;
        // The message box appears at some point inside exec() below, so a repeating timer looks
        // for it. Timers keep running in nested event loops, and a tick without a box does
        // nothing.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(10);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(shown, QStringLiteral("The GPU test failed. GPU acceleration stays off."));
    }

    // Cancel while step "2" runs: that step ends (its progress shows), the dialog then rejects
    // and step "3" is never queued.
    void cancelDuringStepTwo()
    {
        enableGpuRoad();
        if (!isGpuAvailable())
            DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");
        GputestDialog dialog;
        auto* processor = dialog.findChild<FilterProcessor*>();
        QVERIFY(processor);
        QSignalSpy finished(processor, &FilterProcessor::processFinished);
        QSignalSpy closed(&dialog, &QDialog::finished);
        bool visibleAfterCancel = false;
        connect(processor, &FilterProcessor::processFinished, this,
                [&](const QImage&, const ActionProperty& property) {
                    // The result of step "1" is the cue for the cancel; rejecting here reaches the
                    // dialog while the next step is under way.
                    if (property.name() == QLatin1String("1")) {
                        dialog.reject();
                        // Still visible right after reject(), because the dialog waits for the
                        // running step before it closes.
                        visibleAfterCancel = dialog.isVisible();
                    }
                });
        dialog.open();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 240000);
        QCOMPARE(closed.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(visibleAfterCancel);
        QVERIFY(dialog.findChild<QProgressBar*>()->value() >= 50);
        // A request sent now comes back after anything queued before it.
        processor->process(nullptr, QImage(1, 1, QImage::Format_ARGB32_Premultiplied),
                           ActionProperty(QStringLiteral("after"), QVariantMap()), 0, 0, 100);
        // Four results are expected: steps "0", "1" and "2" and the extra request. A step "3"
        // queued before that request would have come back ahead of it and spoiled the list of
        // names below.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 60000);
        QStringList names;
        for (const QList<QVariant>& args : qAsConst(finished))
            names << args.at(1).value<ActionProperty>().name();
        QCOMPARE(names, (QStringList{"0", "1", "2", "after"}));
    }

    void fullRunPassesUnderXvfb()
    {
        DMX_REQUIRE_XVFB();
        enableGpuRoad();
        if (!isGpuAvailable())
            DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");
        QTemporaryDir dir;
        const QString shot = TestSupport::screenshotPath(QStringLiteral("gputest.png"), dir.path());
        // Starts this same program again with the switch and the picture's path, and allows it
        // 600000 ms, or ten minutes.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch), shot},
                                          600000));
        const QImage image(shot);
        QVERIFY(!image.isNull());
        // A picture of one or two colours would mean that the dialog was not really drawn.
        QVERIFY(TestSupport::distinctColours(image, 2) > 2);
    }

    void saveModeWritesBothCrops()
    {
        enableGpuRoad();
        if (!isGpuAvailable())
            DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");
        QTemporaryDir dir;
        GputestDialog dialog;
        // With a folder set, the run writes its two crops there under the names of the shipped
        // references, which lets one name serve for both paths below.
        dialog.setSaveFolder(dir.path());
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        for (const char* name : {"/gputestlt.png", "/gputestrb.png"}) {
            const QImage crop(dir.path() + QLatin1String(name));
            QCOMPARE(crop.size(), QSize(100, 100));
            const QImage ref(toResourceUrl(QStringLiteral(":/res/img") + QLatin1String(name)));
            // The references may be absent from the build. The size of the written crops is
            // checked in either case, the pixels only when there is something to compare with.
            if (!ref.isNull())
                QVERIFY(GputestDialog::matchesReference(crop, ref));
        }
    }
};

int main(int argc, char** argv)
{
    // ChildSwitch selects between the two roles, so runChild() is used in the child process and
    // the test class otherwise.
    return TestSupport::mainWithScreenshotChild<TestGpuDialogs>(argc, argv, ChildSwitch, runChild, nullptr,
                                                                loadProgramResources);
}

#include "tst_gpudialogs.moc"
