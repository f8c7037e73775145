/*
 * Drives the TypeMask property page on a real editor and checks its widgets, its preview requests
 * and the action it records. OpenPage puts a flat photo into an editor and opens the page;
 * previewed() has to succeed before a test reads the preview or the mask, because both arrive some
 * time after opening. Start values come from a stored action or from two config keys, which init()
 * resets so that one test's choices do not reach the next. Preview requests carry a mask pointer,
 * while the action recorded by Apply does not.
 */
#include "PropertyPageSupport.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoFontButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/decor/EditorPropertyTypemask.h"
#include "editor/decor/FilterTypemaskWorker.h"
#include "editor/mask/MaskClipboard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QTextEdit>
#include <QtTest>

#include <limits>

namespace {

// The fill and the text style live under separate keys. lastStateCarriesStyleAndFill() expects
// both to be written once a page has been closed.
const QString BackKey = QStringLiteral("Editor/Filter.TransformBack");
const QString TextKey = QStringLiteral("Editor/Filter.TextLastState");
// Differs from the red fill in every channel, so a single exact pixel comparison tells photo from
// fill.
const QRgb kPhoto = qRgb(20, 120, 220);

// Gives the fill in its string form, the same form the config key and the brush button use.
QString redFill()
{
    return CoBrush(QColor(255, 0, 0), QString(), 255).toString();
}

// The page on a real editor, shown and active, once its first preview has arrived.
struct OpenPage {
    // The editor is declared before the page because members are destroyed in reverse order: the
    // page goes first, while the editor it was opened on still exists.
    PageEditor editor;
    std::unique_ptr<EditorPropertyTypemask> page;

    explicit OpenPage(const ActionProperty& stored = ActionProperty(), bool history = false)
        : editor(filledPhoto(QSize(120, 80), kPhoto))
    {
        // Set before the page opens, as the flag affects the page: with history kept, Apply stays
        // enabled even for an empty text.
        editor.area->historyManager()->setKeepRedoHistory(history);
        page = openShownPage<EditorPropertyTypemask>(editor, QStringLiteral("TypeMask"), stored);
    }
    // Returns false instead of crashing when no page was opened. Otherwise it waits up to ten
    // seconds for a preview that is not null with no processing left, and then for the page to
    // settle.
    bool previewed()
    {
        return page && QTest::qWaitFor(
                               [this]() { return !page->previewResultImage().isNull() && !page->isProcessing(); },
                               10000) &&
               pageSettled(page.get());
    }
};

} // namespace

class TestTypemaskPage : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy keeps signal arguments as QVariants, so the type has to be registered before a
    // spy records a request that carries an ActionProperty.
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init()
    {
        // A fixed screen size keeps the page independent of the display the test runs on;
        // cleanup() puts an empty size back.
        EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080));
        // The expected red pixels in the tests below rest on this value, so it must be stored
        // before a page opens.
        CoConfigStore::setValue(BackKey, redFill());
        CoConfigStore::setMapValue(TextKey, QVariantMap());
    }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void defaults();
    void previewCarriesMaskApplyDoesNot();
    void invertTurnsShadowOff();
    void storedAction_data();
    void storedAction();
    void badStoredAction();
    void blankTextDisablesApply_data();
    void blankTextDisablesApply();
    void lastStateCarriesStyleAndFill();
    void copyMask();
};

// Pins the start state with no stored action and an empty last state, including the slider limits
// that badStoredAction() later sees values clamped to.
void TestTypemaskPage::defaults()
{
    OpenPage open;
    QVERIFY(open.page);
    EditorPropertyTypemask& page = *open.page;
    QVERIFY(open.previewed());
    QCOMPARE(page.textEdit()->toPlainText(), QStringLiteral("Text"));
    // Position 4 is the end of "Text", so typing continues after the default word.
    QCOMPARE(page.textEdit()->textCursor().position(), 4);
    QVERIFY(!page.textEdit()->acceptRichText());
    QCOMPARE(page.fontButton()->fontName(), QStringLiteral("Impact"));
    QVERIFY(page.centreButton()->isChecked());
    QVERIFY(!page.leftButton()->isChecked() && !page.rightButton()->isChecked());
    QVERIFY(!page.boldButton()->isChecked() && !page.strikeButton()->isChecked());
    QCOMPARE(page.letterSpacingBox()->minimum(), -50);
    QCOMPARE(page.lineSpacingBox()->maximum(), 50);
    QCOMPARE(page.scaleBox()->value(), 100.0);
    QCOMPARE(page.scaleBox()->minimum(), 50.0);
    QCOMPARE(page.scaleBox()->maximum(), 150.0);
    QCOMPARE(page.xBox()->minimum(), -90.0);
    QCOMPARE(page.angleBox()->maximum(), 180.0);
    QVERIFY(!page.stretchBox()->isChecked() && !page.invertBox()->isChecked() && !page.shadowBox()->isChecked());
    QVERIFY(!page.shadowFrame()->isVisible());
    QCOMPARE(page.shadowFrame()->objectName(), QStringLiteral("content"));
    QCOMPARE(page.shadowDistanceBox()->value(), 25.0);
    QCOMPARE(page.shadowBlurBox()->value(), 50.0);
    QCOMPARE(page.shadowAngleBox()->value(), 45.0);
    QCOMPARE(page.shadowColorButton()->color(), QColor(0, 0, 0));
    QCOMPARE(CoBrush(page.brushButton()->brush()).color(), QColor(255, 0, 0));
    QCOMPARE(page.moreButton()->text(), QStringLiteral(" ... "));
    QCOMPARE(page.moreMenu()->actions().size(), 1);

    // isVisible() is true only if the parents are visible too, so this check needs the page to be
    // shown. The second click restores the state for the pixel check below.
    page.shadowBox()->click();
    QVERIFY(page.shadowFrame()->isVisible());
    page.shadowBox()->click();
    QVERIFY(!page.shadowFrame()->isVisible());

    // The fill shows around the letters, the photo in them.
    const QImage result = page.previewResultImage();
    QCOMPARE(result.size(), QSize(120, 80));
    // The corner lies outside the centred letters, so it has the fill colour and not the photo's.
    QCOMPARE(result.pixel(1, 1), qRgb(255, 0, 0));
    page.deactivate();
}

// The mask entry is a raw pointer for the worker to write through. It has meaning only while its
// image exists, so it may travel with a preview request but must not end up in a recorded action.
void TestTypemaskPage::previewCarriesMaskApplyDoesNot()
{
    OpenPage open;
    EditorPropertyTypemask& page = *open.page;
    QVERIFY(open.previewed());
    // Created after the first preview has arrived, so the count covers only requests caused by the
    // edit below.
    QSignalSpy spy(page.processor(), &FilterProcessor::processRequested);
    page.textEdit()->setPlainText(QStringLiteral("II"));
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, 10000);
    QVERIFY(pageSettled(&page));
    // One edit may lead to more than one request; the last one is read because it reflects the
    // final text.
    const ActionProperty sent = sentAt(spy, spy.count() - 1);
    QCOMPARE(sent.value("text").toString(), QStringLiteral("II"));
    QCOMPARE(sent.value("mask").userType(), int(QMetaType::VoidStar));
    QCOMPARE(page.maskImage().size(), QSize(120, 80));
    // The action built by the page has no mask even after a preview that sent one.
    QVERIFY(!page.buildActionProperty(true).contains("mask"));

    page.applyButton()->click();
    HistoryManager* history = open.editor.area->historyManager();
    // Apply is waited for by polling. The count of 2 includes the entry that was there before, so
    // the new step is at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("TypeMask"));
    QVERIFY(!recorded.contains("mask"));
    QCOMPARE(recorded.value("text").toString(), QStringLiteral("II"));
    // 4 is the stored value for the centre button, which is checked by default.
    QCOMPARE(recorded.value("alignment").toInt(), 4);
    // The shadow box was never checked, so its colour is left out of the action.
    QVERIFY(!recorded.contains("dropshadowcolor"));
    const QImage applied = open.editor.area->currentImage();
    QCOMPARE(applied.pixel(1, 1), qRgb(255, 0, 0));
    // A macro replaying the step gets the same picture through the action table's worker.
    QCOMPARE(replayThroughMacroTable(recorded, filledPhoto(QSize(120, 80), kPhoto))
                     .convertToFormat(QImage::Format_ARGB32),
             applied.convertToFormat(QImage::Format_ARGB32));
}

// Inverting suppresses the shadow without unchecking its box: the controls are disabled and the
// built action says false, but the chosen values survive for when inversion is turned off.
void TestTypemaskPage::invertTurnsShadowOff()
{
    OpenPage open;
    EditorPropertyTypemask& page = *open.page;
    QVERIFY(open.previewed());
    page.shadowBox()->click();
    // 70 is not the default of 25, so finding it in the action proves that it was read from the
    // box.
    page.shadowDistanceBox()->setValue(70);
    ActionProperty built = page.buildActionProperty(true);
    QVERIFY(built.value("dropshadow").toBool());
    QCOMPARE(built.value("dropshadowlength").toDouble(), 70.0);
    QCOMPARE(built.value("dropshadowcolor").toUInt(), 0xff000000u);

    page.invertBox()->click();
    QVERIFY(!page.shadowBox()->isEnabled());
    QVERIFY(!page.shadowFrame()->isEnabled());
    // The action is a snapshot, so it has to be built again after the click.
    built = page.buildActionProperty(true);
    QVERIFY(built.value("invert").toBool());
    QVERIFY(!built.value("dropshadow").toBool());
    // The values stay written while the box is still checked.
    QCOMPARE(built.value("dropshadowlength").toDouble(), 70.0);
    QVERIFY(built.contains("dropshadowangle"));

    page.invertBox()->click();
    QVERIFY(page.shadowBox()->isEnabled());
    QVERIFY(pageSettled(&page));
    page.deactivate();
}

// On the page 2 selects right and 4 centre, while 1 and 6 select left. Without an alignment entry
// the default, centre, stays.
void TestTypemaskPage::storedAction_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("aligned");
    QTest::addColumn<double>("distance");
    QTest::newRow("empty map keeps every default") << QVariantMap() << "centre" << 25.0;
    QTest::newRow("alignment 1 is left") << QVariantMap{{"alignment", 1}} << "left" << 25.0;
    QTest::newRow("alignment 6 is left") << QVariantMap{{"alignment", 6}} << "left" << 25.0;
    QTest::newRow("alignment 2 is right") << QVariantMap{{"alignment", 2}} << "right" << 25.0;
    // The stored distance of 80 is ignored because the shadow flag is false, so the slider keeps
    // 25. In the next row the flag is true and the same 80 is taken.
    QTest::newRow("shadow off keeps the default shadow")
            << QVariantMap{{"alignment", 4}, {"dropshadow", false}, {"dropshadowlength", 80}} << "centre" << 25.0;
    QTest::newRow("shadow on reads its values")
            << QVariantMap{{"alignment", 4}, {"dropshadow", true}, {"dropshadowlength", 80},
                           {"dropshadowcolor", 0x80ff0000u}}
            << "centre" << 80.0;
}

void TestTypemaskPage::storedAction()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, aligned);
    QFETCH(double, distance);
    QVariantMap map = parameters;
    // The empty row must stay empty to test the defaults. The other rows share these values, which
    // differ from the defaults so that an ignored entry would show.
    if (!map.isEmpty()) {
        map.insert("text", "A\nB");
        map.insert("fontname", "DejaVu Sans");
        map.insert("bold", true);
        map.insert("strikethrough", true);
        map.insert("letterspacing", 12);
        map.insert("size", 120.0);
        map.insert("xpos", -30.0);
        map.insert("angle", 45.0);
        map.insert("stretch", true);
    }
    OpenPage open(ActionProperty(QStringLiteral("TypeMask"), map), true);
    EditorPropertyTypemask& page = *open.page;
    QVERIFY(open.previewed());
    // All three buttons are compared, so a second checked button would fail the row as well.
    QCOMPARE(page.leftButton()->isChecked(), aligned == "left");
    QCOMPARE(page.centreButton()->isChecked(), aligned == "centre");
    QCOMPARE(page.rightButton()->isChecked(), aligned == "right");
    QCOMPARE(page.shadowDistanceBox()->value(), distance);
    if (map.isEmpty()) {
        QCOMPARE(page.textEdit()->toPlainText(), QStringLiteral("Text"));
        QCOMPARE(page.scaleBox()->value(), 100.0);
        QVERIFY(!page.stretchBox()->isChecked());
    } else {
        QCOMPARE(page.textEdit()->toPlainText(), QStringLiteral("A\nB"));
        QCOMPARE(page.fontButton()->fontName(), QStringLiteral("DejaVu Sans"));
        QVERIFY(page.boldButton()->isChecked() && page.strikeButton()->isChecked());
        QCOMPARE(page.letterSpacingBox()->value(), 12);
        QCOMPARE(page.scaleBox()->value(), 120.0);
        QCOMPARE(page.xBox()->value(), -30.0);
        QCOMPARE(page.angleBox()->value(), 45.0);
        QVERIFY(page.stretchBox()->isChecked());
        // Rows without a dropshadow entry yield false here, since an absent value converts to
        // false.
        QCOMPARE(page.shadowFrame()->isVisible(), map.value("dropshadow").toBool());
        if (map.value("dropshadow").toBool())
            QCOMPARE(page.shadowColorButton()->color().rgba(), 0x80ff0000u);
        else
            QCOMPARE(page.shadowColorButton()->color(), QColor(0, 0, 0));
    }
    page.deactivate();
}

// Finite values out of range go to the nearest limit: 1e300 becomes 150 for the scale and -1e300
// becomes -90 for x. NaN and infinity become 0, as with y and the angle. The shadow flag is true
// because its values are otherwise not read.
void TestTypemaskPage::badStoredAction()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariantMap map{{"size", 1e300},          {"xpos", -1e300},          {"ypos", nan},
                          {"angle", std::numeric_limits<double>::infinity()},  {"letterspacing", 1e12},
                          {"alignment", nan},        {"dropshadow", true},      {"dropshadowlength", -5e9},
                          {"dropshadowradius", nan}, {"dropshadowangle", 9e9},  {"dropshadowcolor", -1.0},
                          {"mask", qlonglong(1234)}, {"backgroundBrush", "%%garbage"}};
    OpenPage open(ActionProperty(QStringLiteral("TypeMask"), map), true);
    EditorPropertyTypemask& page = *open.page;
    // The preview must still arrive, which also shows that the number stored as mask does not stop
    // the processing.
    QVERIFY(open.previewed());
    QCOMPARE(page.scaleBox()->value(), 150.0);
    QCOMPARE(page.xBox()->value(), -90.0);
    QCOMPARE(page.yBox()->value(), 0.0);
    QCOMPARE(page.angleBox()->value(), 0.0);
    QCOMPARE(page.letterSpacingBox()->value(), 50);
    QVERIFY(page.leftButton()->isChecked());
    // The distance has a lower limit of 1, not 0, so -5e9 ends there; the blur, stored as NaN,
    // does reach 0.
    QCOMPARE(page.shadowDistanceBox()->value(), 1.0);
    QCOMPARE(page.shadowBlurBox()->value(), 0.0);
    QCOMPARE(page.shadowAngleBox()->value(), 360.0);
    page.deactivate();
}

// Whitespace alone counts as blank. The last row has the same empty text as the one before, but
// with redo history kept Apply stays enabled.
void TestTypemaskPage::blankTextDisablesApply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("letters") << "A" << false << true;
    QTest::newRow("spaces") << "  \n " << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("empty with history") << "" << true << true;
}

void TestTypemaskPage::blankTextDisablesApply()
{
    QFETCH(QString, text);
    QFETCH(bool, history);
    QFETCH(bool, enabled);
    OpenPage open(ActionProperty(), history);
    EditorPropertyTypemask& page = *open.page;
    QVERIFY(open.previewed());
    // The spy must exist before the text is set, or the request could be missed.
    QSignalSpy spy(page.processor(), &FilterProcessor::processRequested);
    page.textEdit()->setPlainText(text);
    // Checked without waiting: the button has to follow the text at once, not after the next
    // preview.
    QCOMPARE(page.applyButton()->isEnabled(), enabled);
    // A blank text still previews: the whole picture shows the fill.
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, 10000);
    QVERIFY(pageSettled(&page));
    // The middle of the picture is where letters would let the photo through. Polling allows for a
    // preview that is replaced late.
    if (text.trimmed().isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(page.previewResultImage().pixel(60, 40), qRgb(255, 0, 0), 10000);
    page.deactivate();
}

// Style and fill pass from one page to the next through the config. The inner block destroys the
// first page and its editor before the second opens, so nothing but the config can carry them.
void TestTypemaskPage::lastStateCarriesStyleAndFill()
{
    {
        OpenPage open;
        EditorPropertyTypemask& page = *open.page;
        QVERIFY(open.previewed());
        page.fontButton()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
        page.boldButton()->click();
        page.strikeButton()->click();
        page.rightButton()->click();
        // The scale and the strike-through are changed on purpose, to prove below that they are
        // not carried over.
        page.scaleBox()->setValue(70);
        page.brushButton()->setBrush(CoBrush(QColor(0, 0, 255), QString(), 255).toString());
        QVERIFY(pageSettled(&page));
        page.deactivate();
    }
    QCOMPARE(CoBrush(CoConfigStore::stringValue(BackKey)).color(), QColor(0, 0, 255));
    QVERIFY(!CoConfigStore::mapValue(TextKey).isEmpty());
    // Opened without a stored action, so the carried values can only come from the last state.
    OpenPage again;
    EditorPropertyTypemask& page = *again.page;
    QVERIFY(again.previewed());
    QCOMPARE(page.fontButton()->fontName(), QStringLiteral("DejaVu Serif"));
    QVERIFY(page.boldButton()->isChecked());
    QVERIFY(page.rightButton()->isChecked());
    // Strike-through and placement start over.
    QVERIFY(!page.strikeButton()->isChecked());
    QCOMPARE(page.scaleBox()->value(), 100.0);
    QCOMPARE(CoBrush(page.brushButton()->brush()).color(), QColor(0, 0, 255));
    page.deactivate();
}

void TestTypemaskPage::copyMask()
{
    // Emptied first, so that mask data found later must come from this test's copy action.
    QApplication::clipboard()->clear();
    OpenPage open;
    EditorPropertyTypemask& page = *open.page;
    QVERIFY(open.previewed());
    // The copy action needs a mask, and that exists only after a preview.
    QVERIFY(!page.maskImage().isNull());
    page.copyMaskAction()->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasFormat(QString::fromLatin1(MimeMask)));
    QVariantMap mask;
    // Reading the data back checks that the content can be parsed, not just that the format is
    // announced.
    QVERIFY(readMaskClipboardData(data->data(QString::fromLatin1(MimeMask)), &mask));
    QVERIFY(!mask.isEmpty());
    page.deactivate();
}

QTEST_MAIN(TestTypemaskPage)
#include "tst_typemaskpage.moc"
