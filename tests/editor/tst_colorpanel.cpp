// The colour controls block and the colour panel, opened from the basic mode of a real editor
// page: defaults, the magic link, loading, the "more" section, previews, compare, apply and undo.
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/pageparts/EditorColorControls.h"
#include "editor/objectpanels/EditorColorPanel.h"
#include "editor/page/EditorWidget.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "common/graphics/GraphicsView.h"
#include "image/Image.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWheelEvent>
#include <QtTest>

using namespace TestSupport;

namespace {

// Reads the first filter entry without looking at its id. A missing or empty list gives an empty
// map, so callers see missing keys and not a crash.
QVariantMap colorParameters(const ActionProperty& action)
{
    const QVariantList list = action.value(QStringLiteral("filterList")).toList();
    return list.isEmpty() ? QVariantMap() : list.first().toMap().value(QStringLiteral("parameters")).toMap();
}

// Builds the nesting that colorParameters() takes apart: an action with a list of one entry, whose
// parameters are the given map.
ActionProperty colorAction(const QVariantMap& parameters)
{
    return ActionProperty(QStringLiteral("Color"),
                          {{QStringLiteral("filterList"),
                            QVariantList{QVariantMap{{"id", "Color"}, {"parameters", parameters}}}}});
}

// Red rises to the right, green rises downwards and blue stays at 90. At 80 by 60 the top right
// pixel has red 40 + 79 * 150 / 80 = 188, so it is far from grey, and the saturation tests look
// there.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 + (x * 150) / w, 60 + (y * 120) / h, 90));
    return image;
}

class AmpersandTranslator : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // A null string tells Qt that this translator has no text, so the other labels fall
        // through to their usual ones.
        return QLatin1String(source) == QLatin1String("filter/bw") ? QStringLiteral("Black && White") : QString();
    }
    // No file is loaded, so the base class would call itself empty, and installTranslator()
    // returns false for an empty translator.
    bool isEmpty() const override { return false; }
};

// Holds a shown editor page with a photo already open. Tests declare it before anything that
// points into it, so it is destroyed last.
struct Page {
    EditorWidget page;
    explicit Page(const QImage& image = photo(80, 60))
    {
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.resize(1100, 800);
        page.show();
        // The picture is handed over in memory along with a made-up folder and file name.
        page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(image));
    }
    EditorArea* area() { return page.area(); }
    HistoryManager* history() { return area()->historyManager(); }
    QImage image() { return page.document()->document().image(); }
    // Opens the panel the way the side menu does and then looks it up in the list of panels. The
    // last colour panel found wins, and the result is null if there is none, so most callers
    // verify it first.
    EditorColorPanel* open(const ActionProperty& defined = ActionProperty())
    {
        Q_UNUSED(defined);
        // No event loop runs between this signal and the search below, so the panel must be
        // created while the signal is being handled.
        emit area()->sideFrame()->menuSelected(QStringLiteral("ColorPanel"), QStringLiteral("color/color"));
        EditorColorPanel* panel = nullptr;
        for (EditorPanel* candidate : EditorPanel::panels()) {
            if (auto* color = qobject_cast<EditorColorPanel*>(candidate))
                panel = color;
        }
        return panel;
    }
};

} // namespace

// The tests go from the controls block alone, through the worker that runs a filter list, to the
// panel in a real page. Controls and pages are local to each test, and only the temporary folder
// is shared. Panel tests end by rejecting or accepting their panel.
class TestColorPanel : public QObject {
    Q_OBJECT
private slots:
    // When initTestCase() fails QtTest skips the remaining tests, so none of them runs without a
    // folder to write to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Keys such as "hdr/ldrtonemap" are flat names in one map, with the slash as part of the key
    // and not a nested map.
    void freshBlockBuildsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("empty colour preset") << "colorFilter" << QVariant(QString());
        QTest::newRow("negative off") << "negative" << QVariant(false);
        QTest::newRow("hdr off") << "hdr" << QVariant(false);
        QTest::newRow("magic colour off") << "magiccolor" << QVariant(false);
        // A newly built block has this off, while loading with false as the first argument turns
        // it on, as resetTurnsSkinTonesOnWithoutAChange() shows.
        QTest::newRow("skin tones off when fresh") << "skintones" << QVariant(false);
        QTest::newRow("auto colour 0") << "autoColor" << QVariant(0);
        QTest::newRow("temperature 6500") << "temperature" << QVariant(6500);
        QTest::newRow("hdr tone 50") << "hdr/ldrtonemap" << QVariant(50);
        QTest::newRow("hdr vibrance 50") << "hdr/drago" << QVariant(50);
        QTest::newRow("magic dark 50") << "magiccolor/amountDrk" << QVariant(50);
        QTest::newRow("magic bright 50") << "magiccolor/amountBrt" << QVariant(50);
        QTest::newRow("hue 0") << "hue" << QVariant(0);
        QTest::newRow("vivid 0") << "vivid" << QVariant(0);
        QTest::newRow("mode Color") << "mode" << QVariant(QStringLiteral("Color"));
    }

    void freshBlockBuildsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        EditorColorControls controls;
        const ActionProperty action = controls.actionProperty(false, QSize(30, 20));
        QCOMPARE(action.name(), QStringLiteral("Color"));
        const QVariantMap p = colorParameters(action);
        // The 37 includes baseImageSize, which is present because the first argument is false. A
        // new parameter changes this count and fails every row.
        QCOMPARE(p.size(), 37);
        // Checked on its own, since value() on a missing key gives an invalid variant and would
        // hide the cause.
        QVERIFY(p.contains(key));
        QCOMPARE(p.value(key), value);
        QCOMPARE(p.value("baseImageSize").toSize(), QSize(30, 20));
        // With true as the first argument the size is left out, although one is passed in.
        QVERIFY(!colorParameters(controls.actionProperty(true, QSize(30, 20))).contains("baseImageSize"));
        QVERIFY(!controls.hasChanges());
        QCOMPARE(controls.sliders().size(), 27);
        QCOMPARE(controls.moreSliders().size(), 12);
        QVERIFY(controls.moreFrame()->isHidden());
    }

    // Loading with false restores the defaults but switches skin tones on. That switch alone
    // neither counts as a change nor shows its frame.
    void resetTurnsSkinTonesOnWithoutAChange()
    {
        EditorColorControls controls;
        controls.loadActionProperty(false, ActionProperty());
        const QVariantMap p = colorParameters(controls.actionProperty(true, QSize()));
        QCOMPARE(p.value("skintones").toBool(), true);
        QCOMPARE(p.value("temperature").toInt(), 6500);
        QVERIFY(!controls.hasChanges());
        QVERIFY(controls.skinFrame()->isHidden());
    }

    // Bright follows dark at a fixed distance and is held at 0 or above: 5 - 10 would be -5 and
    // becomes 0, while 100 - 10 gives 90.
    void magicAmountsMoveTogether_data()
    {
        QTest::addColumn<int>("dark");
        QTest::addColumn<int>("bright");
        QTest::newRow("dark 5 with offset 10 puts bright at 0") << 5 << 0;
        QTest::newRow("dark 100 with offset 10 puts bright at 90") << 100 << 90;
    }

    void magicAmountsMoveTogether()
    {
        QFETCH(int, dark);
        QFETCH(int, bright);
        EditorColorControls controls;
        CoSliderBox* darkSlider = controls.slider("magiccolor/amountDrk");
        CoSliderBox* brightSlider = controls.slider("magiccolor/amountBrt");
        QSignalSpy changed(&controls, &EditorColorControls::parameterChanged);
        // Moving bright leaves dark where it is and only sets the distance that later dark moves
        // keep.
        brightSlider->setValue(40); // dark 50: offset 10
        QCOMPARE(controls.magicOffset(), 10);
        darkSlider->setValue(dark);
        QCOMPARE(brightSlider->intValue(), bright);
        // One signal belongs to each setValue() call. Bright being moved along by dark must not
        // send a third, or one drag would report two changes.
        QCOMPARE(changed.count(), 2);
    }

    void brightSliderSetsTheOffset()
    {
        EditorColorControls controls;
        // Both start at 50 with no distance between them, so bright goes along to 60. Setting it
        // to 20 then makes the distance 60 - 20 = 40.
        controls.slider("magiccolor/amountDrk")->setValue(60);
        controls.slider("magiccolor/amountBrt")->setValue(20);
        QCOMPARE(controls.magicOffset(), 40);
    }

    // The two flags are independent: contrast is a change outside the "more" section, while hue
    // lies inside it and opens it. Switching magic colour on counts for nothing while its dark
    // amount is 0, even with bright at 30, but switching hdr on is enough by itself.
    void changes_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("hue 1 is a change and opens more") << QVariantMap{{"hue", 1}} << true << true;
        QTest::newRow("contrast 5 is a change, more stays closed") << QVariantMap{{"contrast", 5}} << true << false;
        QTest::newRow("magic on with dark 0 is no change")
            << QVariantMap{{"magiccolor", true}, {"magiccolor/amountDrk", 0}, {"magiccolor/amountBrt", 30}} << false
            << false;
        QTest::newRow("hdr on is a change") << QVariantMap{{"hdr", true}} << true << false;
        QTest::newRow("sepia is a change") << QVariantMap{{"colorFilter", "Sepia"}} << true << false;
    }

    void changes()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, changed);
        QFETCH(bool, expanded);
        EditorColorControls controls;
        QSignalSpy spy(&controls, &EditorColorControls::parameterChanged);
        controls.loadActionProperty(true, colorAction(parameters));
        // Loading is silent. A signal here would make opening a stored action look like an edit by
        // the user.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(controls.hasChanges(), changed);
        // The block is never shown in this test, so isVisible() would be false either way;
        // isHidden() tells whether the frame itself was hidden.
        QCOMPARE(!controls.moreFrame()->isHidden(), expanded);
        QCOMPARE(controls.expanderLabels().first()->text(), expanded ? tr("less") : tr("more"));
    }

    void hdrFrameFollowsTheBox()
    {
        EditorColorControls controls;
        // The frames' isVisible() is true only if their parents are shown as well, so the block
        // must be on screen first.
        controls.show();
        // A checkbox reacts only over its indicator and label, so the click goes near the left
        // edge; the middle of a wide box could miss.
        QTest::mouseClick(controls.hdrBox(), Qt::LeftButton, {}, QPoint(5, controls.hdrBox()->height() / 2));
        QVERIFY(controls.hdrBox()->isChecked());
        QVERIFY(controls.hdrFrame()->isVisible());
        QVERIFY(controls.skinFrame()->isVisible());
        QVERIFY(controls.hasChanges());
    }

    // A loaded action need not be complete: here only contrast is stored, and the other sliders
    // take their defaults instead of 0.
    void missingKeyLoadsTheDefault()
    {
        EditorColorControls controls;
        controls.loadActionProperty(true, colorAction({{"contrast", 20}}));
        QCOMPARE(controls.slider("temperature")->intValue(), 6500);
        QCOMPARE(controls.slider("hdr/ldrtonemap")->intValue(), 50);
        QCOMPARE(controls.slider("contrast")->intValue(), 20);
    }

    // An unknown name selects no item, and it is not kept either: the action built afterwards
    // carries an empty preset.
    void unknownPresetLeavesNoItem()
    {
        EditorColorControls controls;
        controls.loadActionProperty(true, colorAction({{"colorFilter", "Nothing"}}));
        QCOMPARE(controls.presetBox()->currentIndex(), -1);
        QCOMPARE(colorParameters(controls.actionProperty(true, QSize())).value("colorFilter").toString(), QString());
    }

    // Without a Color entry there is nothing to load, so the controls keep what they had, 30 here,
    // and do not fall back to defaults.
    void listWithoutColorEntryKeepsControls()
    {
        EditorColorControls controls;
        controls.slider("contrast")->setValue(30);
        controls.loadActionProperty(true, ActionProperty("Color", {{"filterList", QVariantList{QVariantMap{{"id", "Blur"}}}}}));
        QCOMPARE(controls.slider("contrast")->intValue(), 30);
    }

    void ampersandsOfTheBlackAndWhitePreset()
    {
        AmpersandTranslator translator;
        QCoreApplication::installTranslator(&translator);
        EditorColorControls controls;
        // The preset texts are fetched while the block is being built, so the translator can go
        // again before the checks.
        QCoreApplication::removeTranslator(&translator);
        // A doubled ampersand is the escape for a literal one in button and menu texts. A combo
        // box would show both, so the item text must hold a single one, while the item's data
        // stays untranslated.
        QCOMPARE(controls.presetBox()->itemText(4), QStringLiteral("Black & White"));
        QCOMPARE(controls.presetBox()->itemData(4).toString(), QStringLiteral("BlackAndWhite"));
    }

    void removeCacheFlagKeepsTheList()
    {
        ActionProperty action = colorAction({{"hue", 3}});
        action["useCache"] = true;
        const QVariant list = action.value("filterList");
        // Changes the action in place and must touch nothing but the flag.
        EditorColorControls::removeCacheFlag(action);
        QVERIFY(!action.contains("useCache"));
        QCOMPARE(action.value("filterList"), list);
    }

    // Each entry needs both a registered id and parameters to run. The Blur row repeats the
    // parameters of the first row, so only the id can explain why it has no effect.
    void managerRunsItsList_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<bool>("changes");
        QTest::newRow("the Color entry runs")
            << QVariantList{QVariantMap{{"id", "Color"}, {"parameters", QVariantMap{{"mode", "Color"}, {"saturation", -100}}}}}
            << true;
        QTest::newRow("an unknown id is skipped")
            << QVariantList{QVariantMap{{"id", "Blur"}, {"parameters", QVariantMap{{"mode", "Color"}, {"saturation", -100}}}}}
            << false;
        QTest::newRow("empty parameters are skipped") << QVariantList{QVariantMap{{"id", "Color"}}} << false;
        QTest::newRow("no list") << QVariantList() << false;
    }

    void managerRunsItsList()
    {
        QFETCH(QVariantList, list);
        QFETCH(bool, changes);
        // Declared before the manager that points to it, so it is destroyed after the manager.
        FilterWorkerController controller(2);
        Filter3DlutManagerWorker manager;
        manager.registerWorker("Color", new FilterColorWorker, 2);
        manager.setController(&controller);
        const QImage source = photo(40, 30);
        const QImage result = manager.process(source, {{"filterList", list}}, 0, 100);
        QCOMPARE(result.size(), source.size());
        // The result may come back in another format, and QImage calls different formats unequal,
        // so it is converted before deciding whether any pixel changed.
        QCOMPARE(result.convertToFormat(source.format()) != source, changes);
        if (changes) {
            // In the source this pixel has red 40 + 39 * 150 / 40 = 186 against blue 90. Red and
            // blue within 2 of each other therefore mean that the saturation of -100 was applied.
            const QRgb c = result.pixel(39, 0);
            QVERIFY(qAbs(qRed(c) - qBlue(c)) <= 2);
        }
    }

    void panelOpensFromTheBasicMode()
    {
        Page f;
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        // Unchanged: the source unprocessed and no reset.
        QCOMPARE(panel->previewItem()->image(), f.image().convertToFormat(panel->previewItem()->image().format()));
        QVERIFY(panel->resetButton()->isHidden());
        // Skin tones are on here, unlike in a fresh block, so opening the panel loads the defaults
        // through the controls.
        QVERIFY(colorParameters(panel->controls()->actionProperty(true, QSize())).value("skintones").toBool());
        QCOMPARE(panel->view()->viewport()->cursor().shape(), Qt::OpenHandCursor);
        panel->reject();
    }

    void previewAndApplyRecordOneColorEntry()
    {
        Page f;
        const QImage before = f.image();
        const int entries = f.history()->count();
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        // The spy is in place before the slider moves, so the first finished run cannot be missed.
        QSignalSpy finished(panel->processor(), &FilterProcessor::processFinished);
        panel->controls()->slider("saturation")->setValue(-100);
        QVERIFY(!panel->resetButton()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 10000);
        // The second argument of the signal is the action that was processed. It carries the size
        // of the whole picture, which the accepted action further down leaves out.
        const ActionProperty processed = finished.last().at(1).value<ActionProperty>();
        QCOMPARE(colorParameters(processed).value("baseImageSize").toSize(), before.size());
        // Saturation -100 makes the preview grey.
        const QImage preview = panel->resultImage();
        const QRgb c = preview.pixel(preview.width() - 1, 0);
        QVERIFY2(qAbs(qRed(c) - qBlue(c)) <= 2, qPrintable(QString::number(c, 16)));
        // Guards the check above: the source differs by 188 - 90 = 98 at this pixel, so the grey
        // must come from the filter.
        QVERIFY(qAbs(qRed(before.pixel(before.width() - 1, 0)) - qBlue(before.pixel(before.width() - 1, 0))) > 50);
        // Compare by the button shows the source.
        QTest::mousePress(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(panel->previewItem()->image(), panel->sourceImage());
        QTest::mouseRelease(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(panel->previewItem()->image(), panel->resultImage());
        // A press on the preview compares too.
        QTest::mousePress(panel->view()->viewport(), Qt::LeftButton, {}, panel->view()->viewport()->rect().center());
        QCOMPARE(panel->previewItem()->image(), panel->sourceImage());
        QTest::mouseRelease(panel->view()->viewport(), Qt::LeftButton, {}, panel->view()->viewport()->rect().center());
        QCOMPARE(panel->previewItem()->image(), panel->resultImage());

        QSignalSpy done(panel, &EditorPanel::finished);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 1);
        const QVariantMap accepted = colorParameters(panel->actionProperty());
        QVERIFY(!accepted.contains("baseImageSize"));
        QCOMPARE(accepted.value("saturation").toInt(), -100);
        // However many previews ran, accepting adds exactly one entry.
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 10000);
        // The entry and the new picture need not arrive together, so the picture gets a wait of
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT(f.image() != before, 10000);
        const QImage after = f.image();
        QVERIFY(qAbs(qRed(after.pixel(after.width() - 1, 0)) - qBlue(after.pixel(after.width() - 1, 0))) <= 2);
        f.history()->undo();
        QTRY_COMPARE(f.image().convertToFormat(before.format()), before);
    }

    // Builds the panel directly, without the side menu, to give it a starting action. The
    // temperature equals the default, so contrast is the only real change.
    void initialChangeProcessesAndShowsReset()
    {
        Page f;
        // The panel lives on the stack and is declared after the page, so it is gone before the
        // page is destroyed.
        EditorColorPanel panel(&f.page, QMargins(), EditorPanel::Float);
        panel.setImageItem(f.area()->imageItem());
        panel.setInitialActionProperty(colorAction({{"contrast", 30}, {"temperature", 6500}}));
        QSignalSpy finished(panel.processor(), &FilterProcessor::processFinished);
        // Image, starting action and spy are all set before this call, because showing the panel
        // starts the first run without any slider being moved.
        panel.showPanel();
        QVERIFY(!panel.resetButton()->isHidden());
        QCOMPARE(panel.controls()->slider("contrast")->intValue(), 30);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 10000);
        QVERIFY(panel.resultImage() != panel.sourceImage());
        panel.reject();
    }

    void spaceAndWheelOverThePreview()
    {
        Page f;
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        QSignalSpy finished(panel->processor(), &FilterProcessor::processFinished);
        panel->controls()->slider("saturation")->setValue(-100);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 10000);
        // The space key works like the compare button: the source shows while it is held and the
        // result returns on release.
        QTest::keyPress(panel, Qt::Key_Space);
        QCOMPARE(panel->previewItem()->image(), panel->sourceImage());
        QTest::keyRelease(panel, Qt::Key_Space);
        QCOMPARE(panel->previewItem()->image(), panel->resultImage());
        const double zoom = panel->view()->zoom();
        const QPointF centre = panel->view()->mapToScene(panel->view()->viewport()->rect().center());
        // 240 is two wheel notches of 120 each. Even with Ctrl held they must neither zoom nor
        // move the preview.
        QWheelEvent wheel(QPointF(panel->view()->viewport()->rect().center()),
                          panel->view()->viewport()->mapToGlobal(panel->view()->viewport()->rect().center()),
                          QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers the event before it returns, so the view can be checked right away.
        QCoreApplication::sendEvent(panel->view()->viewport(), &wheel);
        QCOMPARE(panel->view()->zoom(), zoom);
        QCOMPARE(panel->view()->mapToScene(panel->view()->viewport()->rect().center()), centre);
        panel->reject();
    }

    // The parameters stay at their defaults, yet accepting with a visible mask still records an
    // entry, and the mask travels in the action under "_mask".
    void maskedResultCarriesTheMask()
    {
        Page f;
        const int entries = f.history()->count();
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        QVERIFY(panel->maskItem());
        panel->maskItem()->setVisible(true);
        QSignalSpy done(panel, &EditorPanel::finished);
        panel->onAccepted();
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(panel->actionProperty().contains("_mask"));
        QCOMPARE(colorParameters(panel->actionProperty()).value("temperature").toInt(), 6500);
        // The page must outlive the mode's run of the accepted action.
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 10000);
    }

    void emptyResultKeepsTheLastPreview()
    {
        Page f;
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        const QImage shown = panel->previewItem()->image();
        // Makes sure that the comparisons below do not merely match one null image with another.
        QVERIFY(!shown.isNull());
        // Calls the handler directly with a null image, as a run without a result would. Both the
        // shown and the stored image must survive it.
        panel->onProcessFinished(QImage(), ActionProperty(), 0);
        QCOMPARE(panel->previewItem()->image(), shown);
        QCOMPARE(panel->resultImage(), shown);
        panel->reject();
    }

    void resetHidesAndRestoresDefaults()
    {
        Page f;
        EditorColorPanel* panel = f.open();
        panel->controls()->slider("contrast")->setValue(40);
        QVERIFY(!panel->resetButton()->isHidden());
        // Reset puts contrast back to 0 and hides its own button, since nothing differs from the
        // defaults any more.
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QVERIFY(panel->resetButton()->isHidden());
        QCOMPARE(panel->controls()->slider("contrast")->intValue(), 0);
        panel->reject();
    }

    void narrowPanelKeepsAHundredPixelPreview()
    {
        Page f;
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        // The layout is called with a size instead of resizing the window, so the result does not
        // depend on the window system. At 450 pixels wide the preview gets its 100 and no less.
        panel->layoutBox(QSize(450, 600));
        QCOMPARE(panel->view()->width(), 100);
        panel->reject();
    }

    void screenshotShowsThePanel()
    {
        // The offscreen platform is replaced by a run of this one test under Xvfb. In that run the
        // platform has another name, so it passes this branch and does the real work below.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            DMX_REQUIRE_XVFB();
            QVERIFY(runUnderXvfb(QStringLiteral("1200x800x24"), {QStringLiteral("screenshotShowsThePanel")}));
            return;
        }
        // A single colour makes the check independent of the zoom at which the preview shows the
        // photo.
        QImage solid(200, 150, QImage::Format_ARGB32_Premultiplied);
        solid.fill(qRgb(200, 40, 40));
        Page f(solid);
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        EditorColorPanel* panel = f.open();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        // Visible does not yet mean painted, so the event loop gets some time before the grab.
        QTest::qWait(100);
        const QImage shot = f.page.grab().toImage();
        QVERIFY(shot.save(screenshotPath(QStringLiteral("colorpanel.png"), m_dir.path())));
        // The preview's centre shows the photo's red.
        const QPoint centre = panel->view()->mapFromScene(QPointF(0, 0));
        // The grab covers the whole page, so the point is moved from the viewport's coordinates to
        // those of the page.
        const QPoint onPage = panel->view()->viewport()->mapTo(&f.page, centre);
        // One pixel near the red within the 4 by 4 square is enough, with a tolerance of 16 for
        // small colour shifts.
        QVERIFY(pixelsNear(shot, QRect(onPage - QPoint(2, 2), QSize(4, 4)), QColor(200, 40, 40), 16) > 0);
        panel->reject();
    }

private:
    // Receives the screenshot's fallback folder path and is deleted together with its content when
    // the test object goes.
    QTemporaryDir m_dir;
};

// As the class with its slots sits in a .cpp file, the moc output is included after it.
QTEST_MAIN(TestColorPanel)
#include "tst_colorpanel.moc"
