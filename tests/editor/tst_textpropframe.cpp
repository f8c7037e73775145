/*
 * Drives an EditorObjectTextPropFrame through its own controls and checks what reaches the text
 * objects, the stored style and the emitted signals. Most tests put one or two text items on an
 * object layer, pass them to setItems, operate a control and read the items back. The frames under
 * test share one entry in CoConfigStore, which init empties before each run so that no test sees
 * the style left by another. Tests that open a modal dialog or a menu queue a zero timer first,
 * since the call that opens it returns only after it closes. The screenshot test is different: it
 * starts a child through main, and runChild shows a real window there and saves the picture.
 */
#include "TestSupport.h"
#include "ThemeSheets.h"

#include "common/graphics/GraphicsScene.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/NameTemplateTagMenu.h"
#include "editor/objectpanels/SymbolSelectDialog.h"
#include "editor/objectpanels/SymbolViewFrame.h"
#include "editor/objectpanels/EditorObjectBackgroundPopup.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoFontButton.h"
#include "common/widgets/CoIconButton.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QJsonObject>
#include <QTextEdit>
#include <QSignalSpy>
#include <QCheckBox>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Names the stored state that init clears, the frames under test use and storedState reads. A
// frame built with another category would escape both the reset and the checks.
const QString kCategory = QStringLiteral("Editor");

// An object layer over an 800 x 600 photo in a view of that size.
struct Layer {
    GraphicsScene scene;
    GraphicsView view{nullptr};
    // Takes the address of view, so view must stay declared above it. Once added to the scene, the
    // layer belongs to the scene and is not deleted here.
    EditorObjectControlItem* layer = new EditorObjectControlItem(&view);
    Layer()
    {
        view.setScene(&scene);
        view.resize(800, 600);
        scene.setSceneRect(0, 0, 800, 600);
        scene.addItem(layer);
        // The photo fills the scene rect exactly, so photo and scene positions agree and the
        // middle of both is (400, 300).
        layer->setImageRect(QRectF(0, 0, 800, 600));
    }
    EditorObjectTextItem* addText(const QString& text)
    {
        auto* item = new EditorObjectTextItem;
        item->setRefSize(QSizeF(800, 600));
        item->setText(text);
        // The rect is centred on the item's own origin, so the position below is the middle of the
        // text box: here it covers 350 to 450 across and 280 to 320 down.
        item->setRect(QRectF(-50, -20, 100, 40));
        item->setPos(400, 300);
        layer->addObject(item);
        return item;
    }
};

// Reads the store afresh on each call. As init has emptied the entry, a non-empty result means
// that the running test, or a frame in it, wrote it.
QString storedState()
{
    return CoConfigStore::stringValue(EditorObjectTextPropFrame::lastStateKey(kCategory));
}

} // namespace

class TestTextPropFrame : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so every row
    // starts without a remembered style.
    void init() { CoConfigStore::setValue(EditorObjectTextPropFrame::lastStateKey(kCategory), QString()); }
    void newObjectIsCentredText();
    void lastStateIsCompactStyleOnly();
    void unshownFrameKeepsTheStoredState();
    void angleShowsNormalisedWholeDegrees_data();
    void angleShowsNormalisedWholeDegrees();
    void deletedObjectTakesNoChange();
    void deletedSecondObjectTakesNoChange();
    void sizeGoesToEverySelectedObject_data();
    void sizeGoesToEverySelectedObject();
    void stylesAndAlignmentGoToTheObjects_data();
    void stylesAndAlignmentGoToTheObjects();
    void moreOptionsGoToTheObjects_data();
    void moreOptionsGoToTheObjects();
    void angleControlsAskForRotation();
    void opacityGoesToTheObjects_data();
    void opacityGoesToTheObjects();
    void fillResetsOutlineType_data();
    void fillResetsOutlineType();
    void dropShadowTurnsTransparentTextOff();
    void innerShadowTurnsEmbossOff_data();
    void innerShadowTurnsEmbossOff();
    void transformDisablesKeepAspect();
    void multiFrameHidesSingleRows();
    void controlsShowTheFirstObject();
    void backgroundSwitchShowsItsButton();
    void backgroundPopupEditsMarginsAndCancelRestores();
    void backgroundPopupMarginFloor_data();
    void backgroundPopupMarginFloor();
    void symbolDialogInsertsTheChosenSymbols();
    void symbolDialogLeftWithoutSymbolsInsertsNothing_data();
    void symbolDialogLeftWithoutSymbolsInsertsNothing();
    void styleIconsDrawnAndDistinct();
    void checkedStyleButtonsLookChecked_data();
    void checkedStyleButtonsLookChecked();
    void newObjectTakesTheLastStyle();
    void tagMenuInsertsTheChosenTag();
    void frameScreenshot();

private:
    // Receives the picture taken by the screenshot child and is removed together with the test
    // object.
    QTemporaryDir m_dir;
};

void TestTextPropFrame::newObjectIsCentredText()
{
    Layer l;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    // No setItems call comes first: with the stored state empty, the new object shows the
    // defaults, and it lands in the middle of the 800 x 600 photo.
    EditorObjectTextItem* item = frame.addTextObject(l.layer);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Text"));
    QCOMPARE(item->fontSize(), 120.0);
    QCOMPARE(item->pos(), QPointF(400, 300));
    QCOMPARE(l.layer->objectItems(false).size(), 1);
}

void TestTextPropFrame::lastStateIsCompactStyleOnly()
{
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("hello"));
    {
        // The inner block ends the frame's life before the store is read, so the check covers what
        // is left once the frame is gone.
        EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
        frame.setItems({item});
    }
    const QString stored = storedState();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QLatin1Char('\n')));
    const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
    // Also proves that the text parsed. Parsing broken JSON gives an empty object, on which the
    // missing-key checks below would pass for no reason.
    QVERIFY(object.contains("fontSize"));
    // These values belong to one particular object and must not be carried over to new ones
    // through the stored style.
    for (const char* key : {"text", "letterSpacing", "lineSpacing", "keepAspectRatio", "useBackground"})
        QVERIFY2(!object.contains(QLatin1String(key)), key);
}

void TestTextPropFrame::unshownFrameKeepsTheStoredState()
{
    const QString stored = QStringLiteral("{ \"fontSize\": 33 }");
    CoConfigStore::setValue(EditorObjectTextPropFrame::lastStateKey(kCategory), stored);
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("shown"));
    // Held by pointer so that the test decides when it dies. It is alive but still without items
    // while the idle frame comes and goes.
    auto shown = std::make_unique<EditorObjectTextPropFrame>(kCategory, nullptr, nullptr, false);
    {
        // A frame that never receives an object has no style to remember, so building and
        // destroying it must leave the entry exactly as it was.
        EditorObjectTextPropFrame idle(kCategory, nullptr, nullptr, false);
    }
    QCOMPARE(storedState(), stored);
    // From here the frame has an object to take a style from, so by the time it is destroyed the
    // entry must have changed.
    shown->setItems({item});
    shown.reset();
    QVERIFY(storedState() != stored);
}

void TestTextPropFrame::angleShowsNormalisedWholeDegrees_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("shown");
    // Angles are brought into the half turn on either side of zero: 190 - 360 = -170, and in the
    // last row -190 + 360 = 170.
    QTest::newRow("190") << 190.0 << -170;
    // The fraction is cut off towards zero: 30.7 shows 30, not 31, and -30.7 shows -30, where
    // rounding down would give -31.
    QTest::newRow("30.7") << 30.7 << 30;
    QTest::newRow("-30.7") << -30.7 << -30;
    QTest::newRow("-190") << -190.0 << 170;
}

void TestTextPropFrame::angleShowsNormalisedWholeDegrees()
{
    QFETCH(double, angle);
    QFETCH(int, shown);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    // Connected before the angle is reported, so a request set off by filling the box would be
    // counted.
    QSignalSpy requests(&frame, &EditorObjectTextPropFrame::requestChangeAngle);
    frame.onAngleChanged(angle);
    QCOMPARE(frame.angleBox()->value(), shown);
    // Showing a reported angle asks for no rotation.
    QCOMPARE(requests.count(), 0);
}

void TestTextPropFrame::deletedObjectTakesNoChange()
{
    // A deleted object stays detached for undo: typing afterwards must not reach it.
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("one"));
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({item});
    // Only detaches the item from the layer. The frame was given it before, and the pointer stays
    // valid for the check at the end.
    l.layer->removeObject(item);
    // Replacing the text in code sends the same change notice as typing, so the frame gets its
    // chance to write to the item.
    frame.textEdit()->setPlainText(QStringLiteral("changed"));
    QCOMPARE(item->text(), QStringLiteral("one"));
}

void TestTextPropFrame::sizeGoesToEverySelectedObject_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("one object") << false;
    QTest::newRow("two objects") << true;
}

void TestTextPropFrame::sizeGoesToEverySelectedObject()
{
    QFETCH(bool, multi);
    Layer l;
    EditorObjectTextItem* first = l.addText(QStringLiteral("one"));
    EditorObjectTextItem* second = l.addText(QStringLiteral("two"));
    // The sizes differ from each other and from the 90 set later, so the checks can tell a shown,
    // a changed and an untouched object apart.
    first->setFontSize(40);
    second->setFontSize(60);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    // The last constructor argument and the number of items go together: a multi frame gets both
    // objects, a single frame only the first.
    frame.setItems(multi ? QList<EditorObjectItem*>{first, second} : QList<EditorObjectItem*>{first});
    // The multi frame edits no text and turns no single object.
    QCOMPARE(frame.textEdit() != nullptr, !multi);
    QCOMPARE(frame.angleBox() != nullptr, !multi);
    QCOMPARE(frame.tagButton() != nullptr, !multi);
    // With sizes 40 and 60 selected the box shows 40, the value of the first object.
    QCOMPARE(frame.sizeBox()->value(), 40);
    QCOMPARE(frame.fontButton()->visibleRows(), 30);
    // Created after setItems, so it counts the edit alone. One edit must give one commit even when
    // it changes two objects; a commit for each object would give 2.
    QSignalSpy commits(&frame, &EditorObjectTextPropFrame::requestCommitStateChange);
    frame.sizeBox()->setValue(90);
    QCOMPARE(first->fontSize(), 90.0);
    QCOMPARE(second->fontSize(), multi ? 90.0 : 60.0);
    QCOMPARE(commits.count(), 1);
}

namespace {

// Two text objects on one layer, the usual starting point of the tests below. The member l must
// stay first, because the initialisers of the two items call it.
struct Selection {
    Layer l;
    EditorObjectTextItem* first = l.addText(QStringLiteral("one"));
    EditorObjectTextItem* second = l.addText(QStringLiteral("two"));
    // With multi false the second object stays on the layer but out of the selection, which lets a
    // test prove that an edit does not spill over to it.
    QList<EditorObjectItem*> items(bool multi) const
    {
        return multi ? QList<EditorObjectItem*>{first, second} : QList<EditorObjectItem*>{first};
    }
};

// Gives a test two rows, one for the single frame and one for the multi frame. The test fetches
// the value under the name "multi".
void addMultiColumn()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("one object") << false;
    QTest::newRow("two objects") << true;
}

} // namespace

void TestTextPropFrame::deletedSecondObjectTakesNoChange()
{
    // Not the object the controls show, but still in the selection the frame holds.
    Selection s;
    s.second->setFontSize(60);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, true);
    frame.setItems(s.items(true));
    // Removed after setItems, so the frame still has it in its list and must pass over it while it
    // goes on changing the first object.
    s.l.layer->removeObject(s.second);
    frame.sizeBox()->setValue(90);
    frame.styleButtons().at(0)->click();
    QCOMPARE(s.first->fontSize(), 90.0);
    QVERIFY(s.first->isBold());
    QCOMPARE(s.second->fontSize(), 60.0);
    QVERIFY(!s.second->isBold());
}

void TestTextPropFrame::stylesAndAlignmentGoToTheObjects_data()
{
    addMultiColumn();
}

void TestTextPropFrame::stylesAndAlignmentGoToTheObjects()
{
    QFETCH(bool, multi);
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    frame.setItems(s.items(multi));
    // Style buttons are found by position: 0 is bold, 1 italic, 2 underline and 3 strike-through.
    // Alignment button 0 is left and 2 is right.
    frame.styleButtons().at(0)->click();
    frame.styleButtons().at(3)->click();
    frame.alignButtons().at(2)->click();
    for (EditorObjectTextItem* item : {s.first, s.second}) {
        // The first object is in both selections, the second only in the multi one. The value
        // serves as the expected result, so an untouched object is checked as well.
        const bool touched = item == s.first || multi;
        QCOMPARE(item->isBold(), touched);
        QCOMPARE(item->isItalic(), false);
        QCOMPARE(item->isStrikeThrough(), touched);
        QCOMPARE(item->alignment() == Qt::AlignRight, touched);
    }
    QCOMPARE(frame.lastState().value("bold").toBool(), true);
    frame.alignButtons().at(0)->click();
    QCOMPARE(s.first->alignment(), int(Qt::AlignLeft));
    // Emitting the button's signal stands in for a choice in the font picker, which then need not
    // open.
    emit frame.fontButton()->fontChanged(QFont(QStringLiteral("DejaVu Serif")));
    QCOMPARE(s.first->fontFamily(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(s.second->fontFamily() == QStringLiteral("DejaVu Serif"), multi);
    QCOMPARE(frame.lastState().value("fontFamily").toString(), QStringLiteral("DejaVu Serif"));
}

void TestTextPropFrame::moreOptionsGoToTheObjects_data()
{
    addMultiColumn();
}

void TestTextPropFrame::moreOptionsGoToTheObjects()
{
    QFETCH(bool, multi);
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    frame.setItems(s.items(multi));
    // Both spacings start at 0, so 12 and -8 show that the edit arrived, and that line spacing
    // accepts negative values.
    frame.letterSpacingBox()->setValue(12);
    frame.lineSpacingBox()->setValue(-8);
    frame.blendBox()->setCompositionMode(QPainter::CompositionMode_Multiply);
    for (EditorObjectTextItem* item : {s.first, s.second}) {
        const bool touched = item == s.first || multi;
        QCOMPARE(item->letterSpacing(), touched ? 12 : 0);
        QCOMPARE(item->lineSpacing(), touched ? -8 : 0);
        QCOMPARE(item->compositionMode() == QPainter::CompositionMode_Multiply, touched);
    }
    // The spacings stay out of the style new objects take.
    QVERIFY(!frame.lastState().contains("letterSpacing"));
}

void TestTextPropFrame::angleControlsAskForRotation()
{
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    QSignalSpy requests(&frame, &EditorObjectTextPropFrame::requestChangeAngle);
    // Changing the box in code counts as a user's edit and gives one request carrying 45.0.
    // Compare onAngleChanged, which fills the same box without a request.
    frame.angleBox()->setValue(45);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().first().toDouble(), 45.0);
    // The frame only asks: turning is the dialog's.
    QCOMPARE(s.first->rotation(), 0.0);
}

void TestTextPropFrame::opacityGoesToTheObjects_data()
{
    addMultiColumn();
}

void TestTextPropFrame::opacityGoesToTheObjects()
{
    QFETCH(bool, multi);
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    frame.setItems(s.items(multi));
    QCOMPARE(frame.opacityBox()->value(), 100);
    frame.opacityBox()->setValue(40);
    // An object outside the selection keeps the 100 percent it started with.
    QCOMPARE(s.first->opacityPercent(), 40);
    QCOMPARE(s.second->opacityPercent(), multi ? 40 : 100);
}

void TestTextPropFrame::fillResetsOutlineType_data()
{
    addMultiColumn();
}

void TestTextPropFrame::fillResetsOutlineType()
{
    QFETCH(bool, multi);
    Selection s;
    for (EditorObjectTextItem* item : {s.first, s.second}) {
        // Type 2 differs from the 0 expected after the fill change, so the reset can be seen on
        // the item as well as in the radio group.
        item->setOutlineEnabled(true);
        item->setOutlineType(2);
    }
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    frame.setItems(s.items(multi));
    // The button ids of the group equal the outline type numbers, so the checked id can be
    // compared with the item's type directly.
    QCOMPARE(frame.paramFrame()->outlineTypeGroup()->checkedId(), 2);
    const CoBrush red(QColor(Qt::red), QString(), 100);
    // The button is set before its signal is emitted, so the frame gets the same brush whether it
    // looks at the button or at the signal's argument.
    frame.brushButton()->setBrush(red);
    emit frame.brushButton()->brushChanged(red);
    QCOMPARE(s.first->textBrush().toString(), red.toString());
    QCOMPARE(s.first->outline().type, 0);
    QCOMPARE(s.second->outline().type, multi ? 0 : 2);
    // The panel must follow the reset too, or it would go on showing type 2 for an object that now
    // has type 0.
    QCOMPARE(frame.paramFrame()->outlineTypeGroup()->checkedId(), 0);
}

void TestTextPropFrame::dropShadowTurnsTransparentTextOff()
{
    Selection s;
    // Drop shadow clears transparent text only when the object also uses a background, so both are
    // set here. The second half leaves the background out.
    s.first->setUseBackground(true);
    s.first->setTransparentText(true);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    QCheckBox* drop = frame.paramFrame()->groupSwitch(EditorObjectParamFrame::DropShadowGroup);
    QVERIFY(!drop->isChecked());
    drop->click();
    QCOMPARE(s.first->shadowMode(), int(EditorObjectVariables::DropShadow));
    QVERIFY(!s.first->isTransparentText());
    // Without a background transparent text stays.
    s.second->setTransparentText(true);
    // The same frame is reused, and its switch was left on by the click above. It must go back to
    // off for the second object, or the next click would turn the shadow off and the mode check
    // would fail.
    frame.setItems({s.second});
    frame.paramFrame()->groupSwitch(EditorObjectParamFrame::DropShadowGroup)->click();
    QCOMPARE(s.second->shadowMode(), int(EditorObjectVariables::DropShadow));
    QVERIFY(s.second->isTransparentText());
}

void TestTextPropFrame::innerShadowTurnsEmbossOff_data()
{
    addMultiColumn();
}

void TestTextPropFrame::innerShadowTurnsEmbossOff()
{
    QFETCH(bool, multi);
    Selection s;
    for (EditorObjectTextItem* item : {s.first, s.second})
        item->setEmbossEnabled(true);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    frame.setItems(s.items(multi));
    EditorObjectParamFrame* params = frame.paramFrame();
    QVERIFY(params->groupSwitch(EditorObjectParamFrame::EmbossGroup)->isChecked());
    QSignalSpy commits(&frame, &EditorObjectTextPropFrame::requestCommitStateChange);
    params->groupSwitch(EditorObjectParamFrame::InnerShadowGroup)->click();
    QVERIFY(s.first->innerShadow().enabled);
    QVERIFY(!s.first->emboss().enabled);
    QCOMPARE(s.second->emboss().enabled, !multi);
    // Inner shadow and emboss exclude each other in the panel as well as on the item.
    QVERIFY(!params->groupSwitch(EditorObjectParamFrame::EmbossGroup)->isChecked());
    // The click changes two effects, and the test leaves open how many commits that takes, as long
    // as there is one.
    QVERIFY(commits.count() >= 1);
}

void TestTextPropFrame::transformDisablesKeepAspect()
{
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    QVERIFY(frame.keepAspectBox()->isEnabled());
    QCheckBox* transform = frame.paramFrame()->groupSwitch(EditorObjectParamFrame::TransformGroup);
    // The frame is never shown, so isVisible would be false for everything in it. isVisibleTo
    // tells whether the switch would appear if the frame did.
    QVERIFY(transform->isVisibleTo(&frame));
    // Keeping the aspect ratio makes no sense for a distorted text, so its box is disabled while
    // the transform is on. The second click shows that it comes back.
    transform->click();
    QVERIFY(s.first->isDistortionEnabled());
    QVERIFY(!frame.keepAspectBox()->isEnabled());
    transform->click();
    QVERIFY(!s.first->isDistortionEnabled());
    QVERIFY(frame.keepAspectBox()->isEnabled());
}

void TestTextPropFrame::multiFrameHidesSingleRows()
{
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, true);
    frame.setItems(s.items(true));
    // In a multi frame these accessors return null instead of a hidden widget, so code that uses
    // them must check first.
    QVERIFY(!frame.textEdit());
    QVERIFY(!frame.tagButton());
    QVERIFY(!frame.symbolButton());
    QVERIFY(!frame.backgroundBox());
    QVERIFY(!frame.angleBox());
    QVERIFY(!frame.paramFrame()->isGroupEnabled(EditorObjectParamFrame::TransformGroup));
    // The transform switch is different: it still exists in the parameter frame and is only
    // hidden.
    QVERIFY(!frame.paramFrame()->groupSwitch(EditorObjectParamFrame::TransformGroup)->isVisibleTo(&frame));
}

void TestTextPropFrame::controlsShowTheFirstObject()
{
    Selection s;
    // The two objects differ on purpose. Bold is set on the second only, so a checked bold button
    // would mean that the frame looked at the wrong object.
    s.first->setItalic(true);
    s.first->setAlignment(Qt::AlignRight);
    s.first->setLetterSpacing(7);
    s.first->setOpacityPercent(55);
    s.second->setBold(true);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, true);
    // Connected before setItems, so commits caused by filling in the controls are counted; none
    // are allowed.
    QSignalSpy commits(&frame, &EditorObjectTextPropFrame::requestCommitStateChange);
    frame.setItems(s.items(true));
    QVERIFY(!frame.styleButtons().at(0)->isChecked());
    QVERIFY(frame.styleButtons().at(1)->isChecked());
    QVERIFY(frame.alignButtons().at(2)->isChecked());
    QCOMPARE(frame.letterSpacingBox()->value(), 7);
    QCOMPARE(frame.opacityBox()->value(), 55);
    // Showing an object changes nothing.
    QCOMPARE(commits.count(), 0);
    // Filling the controls from the first object must not write its values to the others: the
    // second stays bold and keeps spacing 0 although 7 is shown.
    QVERIFY(s.second->isBold());
    QCOMPARE(s.second->letterSpacing(), 0);
}

void TestTextPropFrame::backgroundSwitchShowsItsButton()
{
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    // The button is offered only while the object uses a background, and the second click below
    // must hide it again.
    QVERIFY(!frame.backgroundButton()->isVisibleTo(&frame));
    QSignalSpy commits(&frame, &EditorObjectTextPropFrame::requestCommitStateChange);
    frame.backgroundBox()->click();
    QVERIFY(s.first->useBackground());
    QVERIFY(frame.backgroundButton()->isVisibleTo(&frame));
    QCOMPARE(commits.count(), 1);
    // The background switch stays out of the style new objects take.
    QVERIFY(!frame.lastState().contains("useBackground"));
    frame.backgroundBox()->click();
    QVERIFY(!s.first->useBackground());
    QVERIFY(!frame.backgroundButton()->isVisibleTo(&frame));
}

void TestTextPropFrame::backgroundPopupEditsMarginsAndCancelRestores()
{
    Selection s;
    s.first->setUseBackground(true);
    EditorObjectBackgroundPopup popup(s.first, nullptr);
    // A new text object has a margin of 20 on each side, and the common box can show that one
    // value because the sides agree.
    QCOMPARE(popup.marginBox()->value(), 20.0);
    QVERIFY(!popup.restoreButton()->isEnabled());
    // The common box writes its value to the four margins at once, and the boxes for the single
    // sides follow.
    popup.marginBox()->setValue(35);
    QCOMPARE(s.first->marginLeft(), 35);
    QCOMPARE(s.first->marginTop(), 35);
    QCOMPARE(s.first->marginRight(), 35);
    QCOMPARE(s.first->marginBottom(), 35);
    QCOMPARE(popup.sideBoxes().at(0)->value(), 35.0);
    QVERIFY(popup.restoreButton()->isEnabled());
    // A second kind of change, so that cancelling has to bring back more than the margins.
    popup.transparentBox()->click();
    QVERIFY(s.first->isTransparentText());
    popup.show();
    // Edits reach the object at once, so cancelling has to undo them: the values the popup found
    // when it was built return, 20 for the margins and no transparent text.
    popup.reject();
    QCOMPARE(s.first->marginLeft(), 20);
    QCOMPARE(s.first->marginBottom(), 20);
    QVERIFY(!s.first->isTransparentText());
}

void TestTextPropFrame::backgroundPopupMarginFloor_data()
{
    QTest::addColumn<int>("bottom");
    QTest::addColumn<double>("allSides");
    QTest::newRow("equal margins") << 20 << 20.0;
    // The other sides are 20, so a bottom of 30 leaves no common value and the box for all sides
    // shows 0. With a bottom of 20 it shows 20.
    QTest::newRow("one differs") << 30 << 0.0;
}

void TestTextPropFrame::backgroundPopupMarginFloor()
{
    QFETCH(int, bottom);
    QFETCH(double, allSides);
    Selection s;
    s.first->setMarginBottom(bottom);
    EditorObjectBackgroundPopup popup(s.first, nullptr);
    QCOMPARE(popup.marginBox()->value(), allSides);
    // Text may pull its box inside the letters, down to -50.
    popup.sideBoxes().at(2)->setValue(-80);
    QCOMPARE(s.first->marginLeft(), -50);
}

void TestTextPropFrame::symbolDialogInsertsTheChosenSymbols()
{
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    // Symbols go in at the cursor, so it is moved behind "one" to make the expected text definite.
    frame.textEdit()->moveCursor(QTextCursor::End);
    // Queued before the dialog opens, because showSymbolDialog blocks until it is closed. The
    // dialog's own event loop then runs this step.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<SymbolSelectDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        SymbolViewFrame* grid = dialog->grid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(QPoint(0, 0)).center());
        // The x of a cell is its column, so this is the second symbol of the first row. The two
        // clicks append in order, matching entries 0 and 1 of the first group.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(QPoint(1, 0)).center());
        dialog->onAccepted();
    });
    frame.showSymbolDialog();
    const QStringList cells = symbolGroups().first().symbols.split(QLatin1Char(' '));
    QCOMPARE(s.first->text(), QStringLiteral("one") + cells.at(0) + cells.at(1));
}

void TestTextPropFrame::symbolDialogLeftWithoutSymbolsInsertsNothing_data()
{
    QTest::addColumn<bool>("escape");
    // Two ways to end up without an insertion: dropping a symbol already chosen, and accepting
    // when none was chosen.
    QTest::newRow("a chosen symbol, then Escape") << true;
    QTest::newRow("OK with an empty line") << false;
}

void TestTextPropFrame::symbolDialogLeftWithoutSymbolsInsertsNothing()
{
    QFETCH(bool, escape);
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    frame.textEdit()->moveCursor(QTextCursor::End);
    QTimer::singleShot(0, [escape] {
        auto* dialog = qobject_cast<SymbolSelectDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (escape) {
            SymbolViewFrame* grid = dialog->grid();
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(QPoint(0, 0)).center());
            // Sent to the grid, where the click went before, so Escape must work from there and
            // discard the chosen symbol.
            QTest::keyClick(grid, Qt::Key_Escape);
        } else {
            dialog->onAccepted();
        }
    });
    frame.showSymbolDialog();
    QCOMPARE(s.first->text(), QStringLiteral("one"));
}

void TestTextPropFrame::styleIconsDrawnAndDistinct()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(QStringLiteral("basic")));
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    QSet<QByteArray> seen;
    // Four style buttons and three alignment buttons, which gives the seven different icons
    // expected at the end.
    for (CoIconButton* button : frame.styleButtons() + frame.alignButtons()) {
        const QString name = button->iconName();
        const QImage icon = loadThemeIconImage(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        QVERIFY2(QFileInfo::exists(themeImagePath(name + QStringLiteral("_ico@2x.png"))), qPrintable(name));
        // Only the alpha channel is compared, so two icons with the same shape in different
        // colours count as equal.
        const QImage alpha = icon.convertToFormat(QImage::Format_Alpha8);
        // This constructor copies the bytes, so the key stays valid in the set after the image is
        // gone.
        const QByteArray key(reinterpret_cast<const char*>(alpha.constBits()), int(alpha.sizeInBytes()));
        QVERIFY2(!seen.contains(key), qPrintable(name));
        seen.insert(key);
    }
    QCOMPARE(seen.size(), 7);
}

void TestTextPropFrame::checkedStyleButtonsLookChecked_data()
{
    TestSupport::addThemeRows();
}

// B, I, U and S draw their checked state with their normal icon; under the main window's sheets
// the button still looks otherwise when it is on, and as before once it is off again.
void TestTextPropFrame::checkedStyleButtonsLookChecked()
{
    QFETCH(QString, theme);
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(theme));
    Selection s;
    QWidget host;
    QVERIFY(TestSupport::applyThemeSheets(&host));
    // A child of host, so it falls under the sheets applied to host and is deleted with it.
    auto* frame = new EditorObjectTextPropFrame(kCategory, nullptr, &host, false);
    frame->setItems({s.first});
    host.resize(frame->sizeHint().expandedTo(QSize(300, 400)));
    frame->resize(host.size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Collects the names instead of stopping at the first, so that one failure lists each button
    // whose two states look alike.
    QStringList same;
    for (CoIconButton* button : frame->styleButtons()) {
        QVERIFY(!button->isChecked());
        const QImage off = button->grab().toImage();
        button->click();
        QVERIFY(button->isChecked());
        const QImage on = button->grab().toImage();
        button->click();
        const QImage offAgain = button->grab().toImage();
        if (on == off)
            same << button->iconName();
        QCOMPARE(offAgain, off);
    }
    // The theme applies to the whole process, so the basic one is selected again before the check
    // below, which leaves the function when it fails.
    selectTheme(QStringLiteral("basic"));
    QVERIFY2(same.isEmpty(), qPrintable(same.join(QLatin1Char(' '))));
}

void TestTextPropFrame::newObjectTakesTheLastStyle()
{
    Selection s;
    s.first->setItalic(true);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    // Italic was on the object when the frame took it and bold comes from a click. The new object
    // must have both, so the remembered style follows the object shown and the later edits.
    frame.styleButtons().at(0)->click();
    EditorObjectTextItem* added = frame.addTextObject(s.l.layer);
    QVERIFY(added);
    QVERIFY(added->isBold());
    QVERIFY(added->isItalic());
    // Only the style is carried over: the text is the default one again, not "one".
    QCOMPARE(added->text(), QStringLiteral("Text"));
    QCOMPARE(added->fontSize(), 120.0);
}

void TestTextPropFrame::tagMenuInsertsTheChosenTag()
{
    Selection s;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({s.first});
    frame.textEdit()->moveCursor(QTextCursor::End);
    QString chosen;
    // Runs inside the menu's event loop, as the call that opens it blocks. The captured string
    // outlives the menu because it belongs to the test function.
    QTimer::singleShot(0, [&chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            // Takes the first entry that inserts something itself: submenus, separators and
            // entries without data are passed over.
            if (!action->menu() && !action->isSeparator() && !action->data().toString().isEmpty()) {
                chosen = nameTemplateTagText(action);
                // Return triggers the active entry, so it has to be made active first.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Reached when no entry fits. Closing lets the blocked call return, and the test then
        // fails on the empty string instead of hanging.
        menu->close();
    });
    frame.onTextMetaButtonClicked();
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(s.first->text(), QStringLiteral("one") + chosen);
}

namespace {

// Given both to the test that starts the child and to main, which must agree on it.
const char* const ChildSwitch = "--under-xvfb";
// Serves both as the fill of the text object and as the colour looked for on the screen, so the
// two cannot drift apart.
const QColor kBackground(255, 0, 255);

// The single frame on a text object with a magenta background: its background button shows
// that fill.
int runChild(const QString& output)
{
    if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"))
        || !selectTheme(QStringLiteral("basic")))
        return 4;
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("shot"));
    item->setUseBackground(true);
    item->setBackgroundBrush(CoBrush(kBackground, QString(), 255));
    QWidget window;
    auto* frame = new EditorObjectTextPropFrame(QString(), nullptr, &window, false);
    // The frame gets its smallest height but is at least 320 wide; the 0 puts no lower limit on
    // the height.
    frame->resize(frame->minimumSizeHint().expandedTo(QSize(320, 0)));
    window.resize(frame->size() + QSize(20, 20));
    frame->setItems({item});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    QWidget* button = frame->backgroundButton();
    // In screen coordinates, because the screen is grabbed and not the widget. Four pixels are cut
    // off on each side to keep the border out: a 40 x 20 button would leave 32 x 12.
    const QRect area(button->mapToGlobal(QPoint(4, 4)), button->size() - QSize(8, 8));
    // The last argument is half the pixels of the area, 192 for an area of 32 x 12.
    QImage shot = TestSupport::grabScreenUntil(area, kBackground, 12, area.width() * area.height() / 2);
    if (!shot.save(output, "PNG"))
        return 1;
    TestSupport::writeCellNote(output, area, kBackground);
    return 0;
}

} // namespace

void TestTextPropFrame::frameScreenshot()
{
    DMX_REQUIRE_XVFB();
    // The child's window needs a display of its own, described here as 1000 x 800 with 24 bits per
    // pixel. An empty answer means success; otherwise it holds the message to report.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("text-frame.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // The language is set up from the source tree, base folder first, then English. Tests compare
    // with English wording, such as the "Text" of a new object.
    return TestSupport::mainWithScreenshotChild<TestTextPropFrame>(argc, argv, ChildSwitch, runChild, nullptr, [] {
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    });
}
#include "tst_textpropframe.moc"
