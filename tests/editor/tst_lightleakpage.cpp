/*
 * Drives the light leak property page as a user would and checks its preset list, its controls,
 * the action it builds, its preview and the history entry it applies. The first test step writes a
 * small resource tree to a temporary folder and makes it the external resource path, which later
 * tests share. A test opens the page over a flat photo, waits until it has settled, picks a preset
 * by its thumbnail path and then reads or changes controls. Tests on the bundled presets clear the
 * external path while the page opens and set it back afterwards, because the other tests depend on
 * it.
 */
#include "PropertyPageSupport.h"

#include "common/pickers/CoColorButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/area/EditorArea.h"
#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/core/HistoryManager.h"
#include "editor/light/EditorPropertyLightleak.h"
#include "editor/pagebase/EditorPointSelectItem.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// A grey square picture beside the presets, drawn at the light point.
const char* const Glow = "\"objects\": [{\"file\": \"dot.png\"}]";

// Total grey level, used to tell whether a picture became brighter. The sum is 64-bit because an
// int would overflow at about 8.4 million white pixels.
qint64 lightSum(const QImage& image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum;
}

} // namespace

// The page over a resource folder of its own: "warm-light-02" (no controls), "warm-glow"
// (a slider, a check box and a colour), "cold-bad" (controls with a bad range and a bad colour),
// "stray-one" (a prefix no category lists) and "cold-dup" in a sub-folder.
class TestLightleakPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The files have to be complete before the external path is set at
    // the end, and a failing check here stops the whole test class from running.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.path() + "/res/filter/lightleak";
        QVERIFY(QDir().mkpath(folder + "/test/sub"));
        // The prefix "warm" is listed by both categories and "cold" only by the second, while
        // "stray" appears in neither.
        QVERIFY(write(folder + "/category.ini",
                      "[w]\ntitle = Warm\nprefix = warm\n[c]\ntitle = Cold\nprefix = cold, warm\n"));
        // Has no "controls" key at all, which the page treats differently from a list whose
        // entries are unusable.
        QVERIFY(write(folder + "/test/warm-light-02.len", "{" + QByteArray(Glow) + "}"));
        // The default of 300 lies above the slider's last range number, 200. The entry "form" has
        // a control kind for which the page makes no widget, so this preset lists four controls
        // but shows three.
        QVERIFY(write(folder + "/test/warm-glow.len",
                      "{" + QByteArray(Glow) +
                          ", \"controls\": [{\"name\": \"size\", \"title\": \"scale\", \"control\": \"sliderbox\","
                          " \"range\": \"0,50,200\", \"default\": 300},"
                          " {\"name\": \"soft\", \"title\": \"Soft\", \"control\": \"checkbox\", \"default\": true},"
                          " {\"name\": \"shade\", \"title\": \"Shade\", \"control\": \"color\", \"default\": \"0,128,255\"},"
                          " {\"name\": \"form\", \"control\": \"lightshape\"}]}"));
        QVERIFY(write(folder + "/test/cold-bad.len",
                      "{" + QByteArray(Glow) +
                          ", \"controls\": [{\"name\": \"a\", \"control\": \"sliderbox\", \"range\": \"5\"},"
                          " {\"name\": \"b\", \"control\": \"color\", \"default\": \"1,2\"}]}"));
        // A further preset whose sliders have unusual but accepted ranges, next to a constant that
        // has no slider.
        QVERIFY(write(folder + "/test/cold-ranges.len",
                      "{" + QByteArray(Glow) +
                          ", \"controls\": [{\"name\": \"stops\", \"control\": \"sliderbox\", \"range\": \"0,10,20,100\","
                          " \"default\": 50},"
                          " {\"name\": \"partly\", \"control\": \"sliderbox\", \"range\": \"x,80\", \"default\": 40},"
                          " {\"name\": \"mirrored\", \"control\": \"sliderbox\", \"range\": \"0,100\", \"reverse\": true,"
                          " \"default\": 30},"
                          " {\"name\": \"fixed\", \"control\": \"constant\", \"default\": 7}]}"));
        QVERIFY(write(folder + "/test/stray-one.len", "{" + QByteArray(Glow) + "}"));
        // Shares the "cold" prefix but lies one folder deeper, so it would raise the count for
        // "cold" from 2 to 3 if sub-folders were read.
        QVERIFY(write(folder + "/test/sub/cold-dup.len", "{" + QByteArray(Glow) + "}"));
        QImage thumb(14, 10, QImage::Format_RGB32);
        thumb.fill(Qt::gray);
        // The list finds its items by thumbnail, so the presets need a picture each; "warm-glow"
        // is left out here because it gets its own pair below.
        for (const char* name : {"warm-light-02", "cold-bad", "cold-ranges", "stray-one"})
            QVERIFY(thumb.save(folder + "/test/" + name + "-t.png"));
        // A JPEG thumbnail wins over the PNG one.
        QVERIFY(thumb.save(folder + "/test/warm-glow-t.jpg"));
        QVERIFY(thumb.save(folder + "/test/warm-glow-t.png"));
        // The picture that the presets name as "dot.png". Its grey of 100 is brighter than the
        // photos used here, so drawing it can be seen as added light.
        QImage dot(96, 96, QImage::Format_RGB32);
        dot.fill(qRgb(100, 100, 100));
        QVERIFY(dot.save(folder + "/test/dot.png"));
        // From here on toResourceUrl leads ":/res" paths into the temporary folder, which the path
        // helpers below rely on.
        setExternalResourcePath(m_dir.path());
    }
    // Qt Test calls init before each test and cleanup after it, even when the test failed, so the
    // fixed screen size does not outlast a test.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void presetsListed();
    void pageOpens();
    void sameLightKeepsItsSeed();
    void presetControls();
    void badControlsSkipped();
    void presetRangesAsThePageReadsThem();
    void tintShowsColour();
    void resetRestoresDefaults();
    void pageApplies();
    void shippedPaintedLeakRenders();
    void shippedTestLeaksAreListed();
    void shippedLeakControlsChangeThePreview();
    void shippedLeakAppliesAndReplays();

private:
    // A short write counts as a failure, just like a file that cannot be opened. The file is
    // flushed and closed when the local object goes out of scope.
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // The list identifies an item by its thumbnail and not by its preset file, so the extension is
    // part of the key. The path is resolved on each call and so follows the external path set at
    // that moment.
    static QString thumbnail(const char* name, const char* ext = "png")
    {
        return toResourceUrl(QStringLiteral(":/res/filter/lightleak/test/%1-t.%2")
                                 .arg(QLatin1String(name), QLatin1String(ext)));
    }
    // The file that a picked preset puts into the action's "path", in contrast to the thumbnail
    // path used for picking.
    static QString preset(const char* name)
    {
        return toResourceUrl(QStringLiteral(":/res/filter/lightleak/test/%1.len").arg(QLatin1String(name)));
    }
    // Takes the list item as a click would.
    static void pick(EditorPropertyLightleak* page, const QString& path)
    {
        // A failed QVERIFY returns from this helper only: the test is marked as failed, but its
        // next lines still run.
        QVERIFY(page->presetList()->indexOf(path) >= 0);
        page->presetList()->setCurrentFilePath(path);
        emit page->presetList()->fileSelected(path, false);
        // Waits for the page to settle and then for the worker to finish, so that callers start
        // from a finished preview and their next change is not mixed up with this run.
        QVERIFY(pageSettled(page));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    }
    // Gives null for an unknown name and also for an entry without a widget, such as "form". The
    // stored void pointer is turned back into a QObject without a check, so it must have been
    // stored as one; callers then use qobject_cast, which gives null for the wrong widget type.
    static QObject* controlNamed(EditorPropertyLightleak* page, const QString& name)
    {
        for (const QVariant& entry : page->controlList()) {
            const QVariantMap map = entry.toMap();
            if (map.value("name").toString() == name)
                return static_cast<QObject*>(map.value("widget").value<void*>());
        }
        return nullptr;
    }

    // The page over the bundled tree, as the application shows it.
    static std::unique_ptr<EditorPropertyLightleak> openBundled(PageEditor& editor, const QString& written)
    {
        // The path is cleared only while the page is created and reads its presets. It is set back
        // before returning, even if no page could be opened, so the caller has nothing to restore.
        setExternalResourcePath(QString());
        auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
        setExternalResourcePath(written);
        return page;
    }
    // Does not go through toResourceUrl, so the result stays the bundled path whatever external
    // path is set.
    static QString shipped(const char* name)
    {
        return QStringLiteral(":/res/filter/lightleak/test/%1-t.png").arg(QLatin1String(name));
    }
    // Waits for the preview of a change: the page's last run carries the value.
    static bool previewed(EditorPropertyLightleak* page, const std::function<bool(const ActionProperty&)>& holds)
    {
        // The order matters. Right after a change the worker may not have started yet, so asking
        // first whether it is idle could succeed on the old picture. Waiting for the last run to
        // carry the new value comes first, and the later waits are skipped if that one times out.
        return QTest::qWaitFor([&] { return holds(page->lastProperty()); }, 10000) && pageSettled(page)
            && QTest::qWaitFor([page] { return !page->isProcessing(); }, 10000);
    }

    // Deletes the folder when destroyed, so it is a member and lives as long as the tests that
    // read from it.
    QTemporaryDir m_dir;
};

// Checks the folder scan by itself first, then the list the page builds from it with the
// categories.
void TestLightleakPage::presetsListed()
{
    QHash<QString, QList<CoImageListItem>> hash;
    EditorPropertyLightleak::scanPresetFolder(toResourceUrl(":/res/filter/lightleak/test"), &hash);
    // The scan groups presets by the part of the name before the first dash. "cold" has two,
    // "cold-bad" and "cold-ranges", which shows that the copy in the sub-folder was not counted.
    QCOMPARE(hash.value("warm").size(), 2);
    QCOMPARE(hash.value("cold").size(), 2);
    // Items are in name order, so "warm-glow" comes before "warm-light-02".
    const CoImageListItem glow = hash.value("warm").at(0);
    QCOMPARE(glow.name, QStringLiteral("warm-glow"));
    QCOMPARE(glow.filePath, thumbnail("warm-glow", "jpg"));
    const CoImageListItem light = hash.value("warm").at(1);
    // The title is made from the file name: dashes become spaces and the first letter a capital.
    QCOMPARE(light.title, QStringLiteral("Warm light 02"));
    QCOMPARE(light.filePath, thumbnail("warm-light-02"));
    // The item shows the thumbnail, and its data carries the path of the preset file that goes
    // with it.
    QCOMPARE(light.data.toMap().value("lenpath").toString(), preset("warm-light-02"));

    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    CoImageListWidget* list = page->presetList();
    QVERIFY(list->indexOf(thumbnail("warm-light-02")) >= 0);
    QVERIFY(list->indexOf(thumbnail("warm-glow", "jpg")) >= 0);
    QVERIFY(list->indexOf(thumbnail("cold-bad")) >= 0);
    // No category lists "stray"; sub-folders are not read.
    QCOMPARE(list->indexOf(thumbnail("stray-one")), -1);
    QCOMPARE(list->indexOf(toResourceUrl(":/res/filter/lightleak/test/sub/cold-dup-t.png")), -1);
    page->deactivate();
}

void TestLightleakPage::pageOpens()
{
    const QImage photo = filledPhoto(QSize(480, 320), qRgb(20, 20, 30));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("Lightleak"));
    // Ties a slider to the range and start value expected of it, so that one loop can check the
    // five sliders.
    struct Row {
        CoSliderBox* box;
        double minimum, maximum, value;
    };
    for (const Row& row : {Row{page->brightnessBox(), -100, 100, 0}, Row{page->scaleBox(), 10, 1000, 100},
                           Row{page->angleBox(), -180, 180, 0}, Row{page->aspectRatioBox(), 10, 1000, 100},
                           Row{page->edgeGlareBox(), 0, 100, 100}}) {
        QCOMPARE(row.box->minimum(), row.minimum);
        QCOMPARE(row.box->maximum(), row.maximum);
        QCOMPARE(row.box->value(), row.value);
        QVERIFY(row.box->hasTracking());
    }
    // isHidden looks at the widget's own flag, so the check does not depend on whether the
    // surrounding window is shown.
    QVERIFY(page->tintColorButton()->isHidden());
    // The handle for the light point is in the scene as long as the page is active; the end of
    // this test checks that it leaves again.
    QVERIFY(page->pointItem()->scene());
    QVERIFY(!page->isModified());
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(page->separator()->isHidden());

    pick(page.get(), thumbnail("warm-light-02"));
    QVERIFY(page->separator()->isHidden());
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/lightleak"));
    // The keys come back sorted, so the expected list is alphabetical. It is also complete: a new
    // parameter has to be added here, and "controlparameters" must be absent because this preset
    // has no controls.
    QCOMPARE(property.parameters().keys(),
             (QStringList{"angle", "aspectratio", "brightness", "edgeglare", "path", "pointparameters", "scale",
                          "seed", "tint", "tintcolor"}));
    QCOMPARE(property.value("path").toString(), preset("warm-light-02"));
    // The type is checked as well as the presence, since a QVariant would convert a number of
    // another type without complaint.
    QCOMPARE(property.value("seed").userType(), int(QMetaType::Int));
    // The colour is sent even while the tint is off, and starts as opaque white.
    QCOMPARE(property.value("tintcolor").toUInt(), 0xffffffffu);
    QVERIFY(property.value("pointparameters").toMap().contains("centerpos"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    // The square lies over the dark photo.
    QVERIFY(lightSum(page->resultImage()) > lightSum(photo));
    // Leaving the page must take the light point out of the scene and drop the preview picture.
    page->deactivate();
    QVERIFY(!page->pointItem()->scene());
    QVERIFY(page->resultImage().isNull());
}

// Picking the same preset again must not change the picture, so the seed stays; a different preset
// gets a new one. The action has to carry the same seed as the page, or the applied result would
// differ from the preview.
void TestLightleakPage::sameLightKeepsItsSeed()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), thumbnail("warm-light-02"));
    const int seed = page->seed();
    pick(page.get(), thumbnail("warm-light-02"));
    QCOMPARE(page->seed(), seed);
    pick(page.get(), thumbnail("cold-bad"));
    QVERIFY(page->seed() != seed);
    QCOMPARE(page->buildActionProperty(false).value("seed").toInt(), page->seed());
    page->deactivate();
}

void TestLightleakPage::presetControls()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), thumbnail("warm-glow", "jpg"));
    QVERIFY(!page->separator()->isHidden());
    // The entry without a widget is counted here, but not among the three control widgets checked
    // below.
    QCOMPARE(page->controlList().size(), 4);
    auto* size = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "size"));
    auto* soft = qobject_cast<QCheckBox*>(controlNamed(page.get(), "soft"));
    auto* shade = qobject_cast<CoColorButton*>(controlNamed(page.get(), "shade"));
    QVERIFY(size && soft && shade);
    QVERIFY(!controlNamed(page.get(), "form"));
    QCOMPARE(size->minimum(), 0.0);
    // The maximum is the last of the three range numbers, 200, and not the middle one, 50.
    QCOMPARE(size->maximum(), 200.0);
    QVERIFY(soft->isChecked());
    QCOMPARE(soft->text(), QStringLiteral("Soft"));
    QCOMPARE(shade->color(), QColor(0, 128, 255));
    QCOMPARE(page->controlWidgets().size(), size_t(3));

    size->setValue(120);
    QVERIFY(page->resetButton()->isEnabled());
    // The action is built straight from the controls, so there is no need to wait for the preview
    // first.
    const QVariantMap values = page->buildActionProperty(false).value("controlparameters").toMap();
    QCOMPARE(values.value("size").toDouble(), 120.0);
    QCOMPARE(values.value("soft").toBool(), true);
    // A colour travels as an opaque ARGB word: 0, 128, 255 becomes 0xff0080ff.
    QCOMPARE(values.value("shade").toUInt(), 0xff0080ffu);

    // Another preset replaces the controls; one without controls hides the separator.
    pick(page.get(), thumbnail("warm-light-02"));
    QVERIFY(page->controlList().isEmpty());
    QVERIFY(page->separator()->isHidden());
    QVERIFY(!page->buildActionProperty(false).contains("controlparameters"));
    page->deactivate();
}

void TestLightleakPage::badControlsSkipped()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), thumbnail("cold-bad"));
    // A one-number range and a two-number colour are skipped whole.
    QVERIFY(page->controlList().isEmpty());
    QVERIFY(page->controlWidgets().empty());
    // The separator depends on the preset having a list of controls and not on how many survive,
    // so it is shown here with nothing below it.
    QVERIFY(!page->separator()->isHidden());
    page->deactivate();
}

// A preset's sliders on this page: the last range number is the maximum, a part that is not a
// number counts as 0, "reverse" is not read and constants are not sent.
void TestLightleakPage::presetRangesAsThePageReadsThem()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), thumbnail("cold-ranges"));
    auto* stops = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "stops"));
    auto* partly = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "partly"));
    auto* mirrored = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "mirrored"));
    QVERIFY(stops && partly && mirrored);
    // The four numbers "0,10,20,100" give a slider from 0 to 100; the two in between do not affect
    // its ends.
    QCOMPARE(stops->minimum(), 0.0);
    QCOMPARE(stops->maximum(), 100.0);
    QCOMPARE(stops->value(), 50.0);
    // The "x" in "x,80" is read as 0, so the slider is kept, whereas a range of a single number
    // drops the control.
    QCOMPARE(partly->minimum(), 0.0);
    QCOMPARE(partly->maximum(), 80.0);
    // Reversing 30 on a range of 0 to 100 would show 70, so a value of 30 proves that the setting
    // has no effect here.
    QCOMPARE(mirrored->value(), 30.0);
    const QVariantMap values = page->buildActionProperty(false).value("controlparameters").toMap();
    QCOMPARE(values.value("stops").toDouble(), 50.0);
    QCOMPARE(values.value("partly").toDouble(), 40.0);
    QCOMPARE(values.value("mirrored").toDouble(), 30.0);
    QVERIFY(!values.contains("fixed"));
    page->deactivate();
}

// Follows the colour button through on, off, on and reset. It has to be visible exactly while the
// tint box is checked, whether the box changed by a click or by the reset.
void TestLightleakPage::tintShowsColour()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->tintColorButton()->isHidden());
    page->tintBox()->click();
    QVERIFY(page->tintBox()->isChecked());
    QVERIFY(!page->tintColorButton()->isHidden());
    QVERIFY(page->resetButton()->isEnabled());
    // The chosen colour must reach the action with full alpha, so plain red becomes 0xffff0000.
    page->tintColorButton()->setColor(QColor(255, 0, 0));
    QCOMPARE(page->buildActionProperty(false).value("tintcolor").toUInt(), 0xffff0000u);
    QCOMPARE(page->buildActionProperty(false).value("tint").toBool(), true);
    page->tintBox()->click();
    QVERIFY(page->tintColorButton()->isHidden());
    // Switches the tint on once more, so that the reset below has something to undo.
    page->tintBox()->click();
    QVERIFY(pageSettled(page.get()));
    page->resetButton()->click();
    QVERIFY(page->tintColorButton()->isHidden());
    QVERIFY(!page->tintBox()->isChecked());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLightleakPage::resetRestoresDefaults()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->resetButton()->isEnabled());
    pick(page.get(), thumbnail("warm-light-02"));
    const int seed = page->seed();
    // Choosing a preset is not a change in the sense of the reset button; only moving a control
    // away from its default enables it.
    QVERIFY(!page->resetButton()->isEnabled());
    page->brightnessBox()->setValue(40);
    QVERIFY(page->resetButton()->isEnabled());
    QVERIFY(page->isModified());
    page->scaleBox()->setValue(300);
    page->angleBox()->setValue(45);
    page->aspectRatioBox()->setValue(50);
    page->edgeGlareBox()->setValue(20);
    // Lets the preview of the five changes finish, so that the reset is checked on a page at rest.
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->resetButton()->click();
    QVERIFY(!page->isModified());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->brightnessBox()->value(), 0.0);
    QCOMPARE(page->scaleBox()->value(), 100.0);
    QCOMPARE(page->angleBox()->value(), 0.0);
    QCOMPARE(page->aspectRatioBox()->value(), 100.0);
    // Its maximum, although the centre is 50.
    QCOMPARE(page->edgeGlareBox()->value(), 100.0);
    // Reset concerns the controls only: the chosen preset and its seed stay, so the light keeps
    // its form.
    QCOMPARE(page->seed(), seed);
    QCOMPARE(page->buildActionProperty(false).value("path").toString(), preset("warm-light-02"));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLightleakPage::pageApplies()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(10, 10, 10));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), thumbnail("warm-light-02"));
    page->scaleBox()->setValue(200);
    // Waits until a run has really used the new scale; an idle worker alone could still mean the
    // run made before the change.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("scale").toDouble(), 200.0, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history already holds one entry when the photo is open, so the applied action is the
    // second, at index 1. Applying finishes later than the click, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Lightleak"));
    QCOMPARE(recorded.value("scale").toDouble(), 200.0);
    // Scale, seed and preset path are recorded together because the picture can only be repeated
    // with the same values for them.
    QCOMPARE(recorded.value("seed").toInt(), page->seed());
    QCOMPARE(recorded.value("path").toString(), preset("warm-light-02"));
}

void TestLightleakPage::shippedPaintedLeakRenders()
{
    // The bundled tree: its painted leak draws a gradient read from the ".grd" beside it.
    setExternalResourcePath(QString());
    // The photo is black, so a grey level above 30 in the result can only come from the leak.
    const QImage photo = filledPhoto(QSize(120, 80), qRgb(0, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLightleak>(editor, "Lightleak");
    setExternalResourcePath(m_dir.path());
    QVERIFY(pageSettled(page.get()));
    const QString thumb = QStringLiteral(":/res/filter/lightleak/test/leak-painted-t.png");
    QVERIFY(page->presetList()->indexOf(thumb) >= 0);
    // The same steps as in pick, but with 20 seconds instead of 10 for the render to finish.
    page->presetList()->setCurrentFilePath(thumb);
    emit page->presetList()->fileSelected(thumb, false);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 20000);
    const QImage result = page->resultImage();
    int lit = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            lit += qGray(result.pixel(x, y)) > 30;
    // The wash covers much of the photo, not only the glow.
    QVERIFY2(lit > result.width() * result.height() / 4, qPrintable(QString::number(lit)));
    page->deactivate();
}

void TestLightleakPage::shippedTestLeaksAreListed()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(10, 10, 10)));
    auto page = openBundled(editor, m_dir.path());
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    CoImageListWidget* list = page->presetList();
    // The categories in their order ("leak", "warm", "cool"), each in name order; no "none".
    const int painted = list->indexOf(shipped("leak-painted"));
    const int warm2 = list->indexOf(shipped("warm-light-02"));
    const int warm5 = list->indexOf(shipped("warm-light-05"));
    const int cool = list->indexOf(shipped("cool-haze-01"));
    // Index 0 shows two things at once: the first category leads, and no entry for "no preset"
    // stands before it.
    QCOMPARE(painted, 0);
    QVERIFY(painted < warm2 && warm2 < warm5 && warm5 < cool);
    QCOMPARE(list->indexOf(QString()), -1);
    QHash<QString, QList<CoImageListItem>> hash;
    // The bundled path is passed as it is, so the scan reads the bundled presets although the
    // external path points to the written folder again.
    EditorPropertyLightleak::scanPresetFolder(QStringLiteral(":/res/filter/lightleak/test"), &hash);
    QCOMPARE(hash.value("warm").size(), 2);
    QCOMPARE(hash.value("cool").size(), 1);
    QCOMPARE(hash.value("warm").at(0).title, QStringLiteral("Warm light 02"));
    page->deactivate();
}

// Changes a slider, a check box and a colour one after the other. After each change it waits for a
// run that carries the new value and then expects a picture different from the one before, which
// shows that the preset really uses the control.
void TestLightleakPage::shippedLeakControlsChangeThePreview()
{
    PageEditor editor(filledPhoto(QSize(160, 120), qRgb(20, 20, 20)));
    auto page = openBundled(editor, m_dir.path());
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), shipped("warm-light-02"));
    const int seed = page->seed();
    QVERIFY(!page->separator()->isHidden());
    // The slider, the check box and the colour; the two-number colour and the one-number
    // slider are left out whole.
    auto* size = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "size"));
    auto* glow = qobject_cast<QCheckBox*>(controlNamed(page.get(), "glow"));
    auto* shade = qobject_cast<CoColorButton*>(controlNamed(page.get(), "shade"));
    QVERIFY(size && glow && shade);
    QCOMPARE(page->controlList().size(), 3);
    QCOMPARE(page->controlWidgets().size(), size_t(3));
    QCOMPARE(size->value(), 4.0);
    QVERIFY(glow->isChecked());
    QCOMPARE(shade->color(), QColor(255, 170, 90));
    QVERIFY(page->resultImage().size() == QSize(160, 120));

    // The preset's own controls travel in a nested map, apart from the page's fixed parameters.
    auto controls = [](const ActionProperty& p) { return p.value("controlparameters").toMap(); };
    // Keeps the old pixels for comparison; the page's next result is a new picture and leaves this
    // copy alone.
    QImage before = page->resultImage();
    size->setValue(5);
    QVERIFY(previewed(page.get(), [&](const ActionProperty& p) { return controls(p).value("size").toDouble() == 5.0; }));
    QVERIFY(page->resultImage() != before);
    before = page->resultImage();
    glow->setChecked(false);
    QVERIFY(previewed(page.get(), [&](const ActionProperty& p) { return !controls(p).value("glow").toBool(); }));
    QVERIFY(page->resultImage() != before);
    before = page->resultImage();
    // As the colour picker reports a choice.
    shade->onColorChanged(QColor(0, 80, 255));
    // The new colour 0, 80, 255 arrives as 0xff0050ff, since 80 is 0x50.
    QVERIFY(previewed(page.get(), [&](const ActionProperty& p) { return controls(p).value("shade").toUInt() == 0xff0050ffu; }));
    QVERIFY(page->resultImage() != before);
    QVERIFY(page->resetButton()->isEnabled());

    // The same preset keeps its seed, another draws a new one.
    pick(page.get(), shipped("warm-light-02"));
    // The changes to the controls in between did not touch the seed either.
    QCOMPARE(page->seed(), seed);
    pick(page.get(), shipped("cool-haze-01"));
    QVERIFY(page->seed() != seed);
    QCOMPARE(page->controlList().size(), 3);
    // Reset: edge glare at its maximum, reset disabled.
    page->edgeGlareBox()->setValue(30);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->resetButton()->click();
    QCOMPARE(page->edgeGlareBox()->value(), 100.0);
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->deactivate();
}

// Applies a bundled preset and then renders the recorded action again without the page. Equal
// pictures prove that the history entry holds what is needed to repeat the effect, including the
// seed and the preset's own controls.
void TestLightleakPage::shippedLeakAppliesAndReplays()
{
    const QImage photo = filledPhoto(QSize(160, 120), qRgb(20, 20, 20));
    PageEditor editor(photo);
    auto page = openBundled(editor, m_dir.path());
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), shipped("warm-light-05"));
    qobject_cast<CoSliderBox*>(controlNamed(page.get(), "size"))->setValue(4);
    // The apply below must not come before a run with the new size, or the recorded action might
    // not match the preview.
    QVERIFY(previewed(page.get(), [](const ActionProperty& p) {
        return p.value("controlparameters").toMap().value("size").toDouble() == 4.0;
    }));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Lightleak"));
    QCOMPARE(recorded.text(), QStringLiteral("filter/lightleak"));
    QCOMPARE(recorded.value("controlparameters").toMap().value("size").toDouble(), 4.0);
    // The replay finds the preset's files in the bundled tree, as the page did when it was opened.
    // The written folder is set again at once, before the checks, so that a failing check cannot
    // leave the path cleared.
    setExternalResourcePath(QString());
    const QImage replayed = FilterLensFlareWorker().process(photo, recorded.parameters(), 0, 100);
    setExternalResourcePath(m_dir.path());
    // Rules out the case where neither side drew anything, in which the comparison below would
    // hold without meaning.
    QVERIFY(replayed != photo);
    // Both pictures are brought to one format first, because QImage treats images of different
    // formats as unequal.
    QCOMPARE(editor.area->image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             replayed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The page is made of widgets, so the test needs a full QApplication, which this macro creates.
QTEST_MAIN(TestLightleakPage)
#include "tst_lightleakpage.moc"
