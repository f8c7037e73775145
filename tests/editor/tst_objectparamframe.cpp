/*
 * Exercises the object parameter panel alone and inside the text property frame that hosts it, and
 * ends with a screenshot taken in a child process. Input goes in through clicks, sliders and spin
 * boxes, and parameterChanged is expected to answer with a code and a value in a fixed order. Data
 * flows the other way through setItems and applyParameter, which move the controls to match an
 * object; a spy around applyParameter expects it to stay silent. Widgets are looked up by number:
 * a header or switch by its group index 0 to 9, a slider, spin box or colour button by the code it
 * emits. The tests build their own frames and scenes, so they can run in any order.
 */
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kCategory = QStringLiteral("Editor");

// A scene, a view on it and the control item that holds the objects. Members are initialised in
// declaration order, so the view already exists when the control item is given its address; keep
// the view declared before the layer. addItem then hands the control item to the scene, which is
// why there is no delete here.
struct Layer {
    GraphicsScene scene;
    GraphicsView view{nullptr};
    EditorObjectControlItem* layer = new EditorObjectControlItem(&view);
    Layer()
    {
        view.setScene(&scene);
        view.resize(800, 600);
        scene.setSceneRect(0, 0, 800, 600);
        scene.addItem(layer);
        // The view, the scene, this image rectangle and the reference size in addText all use 800
        // by 600. Change them together.
        layer->setImageRect(QRectF(0, 0, 800, 600));
    }
    // Adds a text item whose 100 by 40 rectangle is centred on its own origin and placed at (400,
    // 300), the middle of the layer. Items added by repeated calls therefore lie on top of each
    // other. Tests use the returned pointer without deleting it.
    EditorObjectTextItem* addText(const QString& text)
    {
        auto* item = new EditorObjectTextItem;
        item->setRefSize(QSizeF(800, 600));
        item->setText(text);
        item->setRect(QRectF(-50, -20, 100, 40));
        item->setPos(400, 300);
        layer->addObject(item);
        return item;
    }
};

QVariant record(void* r)
{
    // The variant holds a bare void pointer, so the record's type is lost and only the code passed
    // along with it tells the receiver which struct to read. The record must stay alive during the
    // call. A null argument gives a valid variant holding a null pointer, which is a different
    // case from an empty QVariant.
    return QVariant::fromValue(r);
}

// The title button of a header: the last icon button of its title bar.
CoIconButton* titleButton(EditorObjectParamFrame& frame, int index)
{
    // Relies on child order: in group 0 the plus button comes first and the title button last. The
    // header must hold at least one icon button, since last() needs a list that is not empty.
    return frame.groupHeader(index)->findChildren<CoIconButton*>().last();
}

using Emission = QPair<int, QVariant>;

// Turns the recorded signals into pairs, so one QCOMPARE checks codes, values, order and count
// together. QSignalSpy stores a QVariant argument as it is, so the second entry is already the
// emitted value and needs no unwrapping.
QList<Emission> emissions(const QSignalSpy& spy)
{
    QList<Emission> out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1)});
    return out;
}

} // namespace

// Lets the list travel through addColumn and QFETCH. The macro has to stand at global scope, and
// it needs the Emission alias because the comma in a written-out QPair would split its argument.
Q_DECLARE_METATYPE(QList<Emission>)

class TestObjectParamFrame : public QObject {
    Q_OBJECT
private slots:
    void headersOpenOneGroupAtATime();
    void checkBoxEnablesContent();
    void pairedHeadersShareARow();
    void slidersEmitCodes_data();
    void slidersEmitCodes();
    void longShadowDistanceTypedInSpinBox();
    void exclusionRules_data();
    void exclusionRules();
    void applyParameterShowsRecords();
    void transformSetsOnlyTheCurrentObject();
    void emptyItemsKeepControls();
    void textFrameStoresAndShowsValues();
    void restoreResetsEverySelectedObject();
    void longShadowScreenshot();

private:
    // Receives the screenshot test's output and is removed together with the test object.
    QTemporaryDir m_dir;
};

void TestObjectParamFrame::headersOpenOneGroupAtATime()
{
    auto* own = new QFrame;
    EditorObjectParamFrame frame(own, QStringLiteral("Text"), true, nullptr);
    // Given a frame of its own, group 0 starts open; the bare frame at the end of this test shows
    // the opposite case.
    QVERIFY(frame.isGroupSelected(EditorObjectParamFrame::OwnGroup));
    QCOMPARE(frame.groupHeader(0)->property("_first").toBool(), true);
    QCOMPARE(frame.groupHeader(9)->property("_last").toBool(), true);
    QVERIFY(!frame.groupSwitch(0));

    // SIGNAL() is matched by name at run time, so a renamed header signal would still compile and
    // show up here as a count of 0.
    QSignalSpy selected(frame.groupHeader(3), SIGNAL(selected(bool)));
    titleButton(frame, 3)->click();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toBool(), true);
    QVERIFY(frame.isGroupSelected(3));
    QVERIFY(!frame.isGroupSelected(0));
    // The frame is never shown, so isVisible() would be false for every content. isVisibleTo()
    // asks whether the content would appear if the frame did.
    QVERIFY(!frame.groupContent(0)->isVisibleTo(&frame));
    QVERIFY(frame.groupContent(3)->isVisibleTo(&frame));

    titleButton(frame, 5)->click();
    QVERIFY(frame.isGroupSelected(5));
    QVERIFY(!frame.isGroupSelected(3));

    QSignalSpy closing(frame.groupHeader(5), SIGNAL(selected(bool)));
    // A second click on the open title closes it and opens nothing in its place, so having no open
    // group is a valid state. The loop checks this over every index.
    titleButton(frame, 5)->click();
    QCOMPARE(closing.at(0).at(0).toBool(), false);
    for (int i = 0; i < EditorObjectParamFrame::GroupCount; ++i)
        QVERIFY(!frame.isGroupSelected(i));

    frame.selectGroup(7);
    QVERIFY(frame.isGroupSelected(7));
    // The style property opens and closes a header as the frame does.
    frame.groupHeader(4)->setProperty("_selected", true);
    QVERIFY(frame.groupContent(4)->isVisibleTo(&frame));
    QVERIFY(titleButton(frame, 4)->isChecked());
    frame.groupHeader(4)->setProperty("_selected", false);
    QVERIFY(!frame.groupContent(4)->isVisibleTo(&frame));
    // Group 0's plus button opens it; its content is always enabled.
    CoIconButton* plus = frame.groupHeader(0)->findChildren<CoIconButton*>().first();
    QCOMPARE(plus->iconName(), QStringLiteral("editor_plus"));
    plus->click();
    QVERIFY(frame.isGroupSelected(0));
    QVERIFY(plus->isChecked());
    QVERIFY(own->isEnabled());
    // 42 lies past the last header, 9. Selecting it must do no harm, and asking about it must
    // answer false.
    frame.selectGroup(42);
    QVERIFY(!frame.isGroupSelected(42));

    // Without a frame of its own, group 0 stays hidden and closed.
    EditorObjectParamFrame bare(nullptr, QString(), false, nullptr);
    QVERIFY(!bare.isGroupSelected(0));
    QVERIFY(!bare.isGroupEnabled(0));
}

void TestObjectParamFrame::checkBoxEnablesContent()
{
    EditorObjectParamFrame frame(nullptr, QString(), false, nullptr);
    QCheckBox* box = frame.groupSwitch(EditorObjectParamFrame::EmbossGroup);
    QVERIFY(!frame.groupContent(7)->isEnabled());
    QSignalSpy checked(frame.groupHeader(7), SIGNAL(checked(bool)));
    QSignalSpy codes(&frame, &EditorObjectParamFrame::parameterChanged);
    // click() is the user's path: it ticks the box, enables and opens the content, and emits code
    // 100 once.
    box->click();
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.at(0).at(0).toBool(), true);
    QVERIFY(frame.groupContent(7)->isEnabled());
    QVERIFY(frame.isGroupSelected(7));
    QCOMPARE(emissions(codes), (QList<Emission>{{100, true}}));
    // Both spies are emptied so that the zero counts below cover only the setChecked call.
    checked.clear();
    codes.clear();
    // Unticking from code still disables the content, but neither the header nor the frame
    // announces it. That silence lets a frame update its boxes without reporting a user change.
    box->setChecked(false);
    QVERIFY(!frame.groupContent(7)->isEnabled());
    QCOMPARE(checked.count(), 0);
    QCOMPARE(codes.count(), 0);
}

void TestObjectParamFrame::pairedHeadersShareARow()
{
    EditorObjectParamFrame frame(nullptr, QString(), false, nullptr);
    frame.resize(400, 900);
    frame.show();
    // Positions and widths are read below, and they are only settled once the window is shown and
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The pairs are 1 and 2, 3 and 4, 5 and 6, 7 and 8. Header 9 has no partner and takes a full
    // row.
    for (int first : {1, 3, 5, 7}) {
        QCOMPARE(frame.groupHeader(first)->y(), frame.groupHeader(first + 1)->y());
        QVERIFY(frame.groupHeader(first)->x() < frame.groupHeader(first + 1)->x());
    }
    QVERIFY(frame.groupHeader(9)->y() > frame.groupHeader(8)->y());
    // Nine tenths leaves room for margins: at a frame width of 400 the header must be wider than
    // 360. A header sharing its row could not reach that.
    QVERIFY(frame.groupHeader(9)->width() > frame.width() * 9 / 10);

    // The smart frame's groups: drop shadow is left alone on its row.
    for (int group : {1, 4, 2})
        frame.setGroupEnabled(group, false);
    // Disabling groups may leave layout work queued. Handling pending events and then activating
    // the layout makes sure the width read below is the new one.
    QTest::qWait(0);
    frame.layout()->activate();
    QVERIFY(!frame.groupHeader(4)->isVisible());
    QVERIFY(frame.groupHeader(3)->width() > frame.width() * 9 / 10);
}

void TestObjectParamFrame::slidersEmitCodes_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected"); // the value, or the colour alpha / fill opacity
    // Opacity sliders run in percent while colours carry an alpha of 0 to 255, and the result is
    // rounded: 50 gives 127.5 and so 128, where cutting off would give 127. 20 gives exactly 51.
    QTest::newRow("drop opacity 50") << 12 << 50 << 12 << 128;
    QTest::newRow("drop opacity 100") << 12 << 100 << 12 << 255;
    QTest::newRow("drop opacity 0") << 12 << 0 << 12 << 0;
    QTest::newRow("outer opacity 50") << 22 << 50 << 22 << 128;
    QTest::newRow("inner glow opacity 20") << 82 << 20 << 82 << 51;
    QTest::newRow("long opacity 50") << 63 << 50 << 63 << 128;
    // From here on the slider's number is emitted unchanged, negative values included. Emboss
    // opacity belongs to this set: 70 is sent as 70, not as an alpha.
    QTest::newRow("outline thickness") << 4 << 33 << 4 << 33;
    QTest::newRow("drop distance") << 13 << 40 << 13 << 40;
    QTest::newRow("long perspective") << 66 << -30 << 66 << -30;
    QTest::newRow("inner shadow offset") << 95 << 12 << 95 << 12;
    QTest::newRow("emboss soften") << 105 << -20 << 105 << -20;
    QTest::newRow("emboss opacity") << 104 << 70 << 104 << 70;
}

void TestObjectParamFrame::slidersEmitCodes()
{
    QFETCH(int, slider);
    QFETCH(int, value);
    QFETCH(int, code);
    QFETCH(int, expected);
    EditorObjectParamFrame frame(nullptr, QString(), false, nullptr);
    // Gives the drop shadow a known colour, so the test can tell that moving the opacity slider
    // changes the alpha and keeps the red, green and blue parts.
    frame.colorButton(12)->setColor(QColor(10, 20, 30));
    CoSlider* s = frame.slider(slider);
    QVERIFY(s);
    // A slider reports only a real change, so it is first parked on another value: 10, or 11 if
    // the row itself asks for 10. This happens before the spy exists, so the parking move is not
    // counted.
    s->setValue(value == 10 ? 11 : 10);
    QSignalSpy codes(&frame, &EditorObjectParamFrame::parameterChanged);
    s->setValue(value);
    QCOMPARE(codes.count(), 1);
    QCOMPARE(codes.at(0).at(0).toInt(), code);
    QCOMPARE(frame.spinBox(slider)->value(), value);
    const QVariant v = codes.at(0).at(1);
    // The code decides the type of the value: 12, 22 and 82 send a QColor with the opacity as its
    // alpha, 63 sends a brush written as a string, and the others send a plain number.
    if (code == 12 || code == 22 || code == 82) {
        QCOMPARE(v.userType(), int(QMetaType::QColor));
        QCOMPARE(v.value<QColor>().alpha(), expected);
        if (code == 12)
            QCOMPARE(v.value<QColor>().rgb(), QColor(10, 20, 30).rgb());
    } else if (code == 63) {
        // The brush is rebuilt from the emitted string, so this also checks that opacity survives
        // the conversion to text.
        QCOMPARE(CoBrush(v.toString()).opacity(), expected);
    } else {
        QCOMPARE(v.toInt(), expected);
    }
}

void TestObjectParamFrame::longShadowDistanceTypedInSpinBox()
{
    EditorObjectParamFrame frame(nullptr, QString(), false, nullptr);
    QSignalSpy codes(&frame, &EditorObjectParamFrame::parameterChanged);
    QSpinBox* spin = frame.spinBox(64);
    // The spin box and the slider mirror each other, yet one edit must give one emission. A second
    // entry in the list would mean that the mirrored slider had reported the change again.
    spin->setValue(150);
    QCOMPARE(frame.slider(64)->value(), 150);
    QCOMPARE(emissions(codes), (QList<Emission>{{64, 150}}));
    // The range is 1 to 300, so the 150 set above was stored as it is and not clamped.
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 300);
}

void TestObjectParamFrame::exclusionRules_data()
{
    QTest::addColumn<QList<Emission>>("initial"); // codes shown first through applyParameter
    QTest::addColumn<int>("click");                // group box to click, or -(outline type id) - 1
    QTest::addColumn<QList<Emission>>("emitted");
    QTest::addColumn<QList<int>>("unticked");
    // Ticking drop shadow clears long shadow and outer glow, groups 2 and 4, but only the tick
    // itself is emitted.
    QTest::newRow("drop over long and outer") << QList<Emission>{{60, true}, {20, true}} << 3
                                              << QList<Emission>{{10, true}} << QList<int>{2, 4};
    // The click value -3 stands for outline type 2, because the test decodes it as 3 - 1. Inner
    // glow is on, so its switch-off (80, false) must be emitted before the new type (2, 2).
    QTest::newRow("R1 outline type only out")
        << QList<Emission>{{0, true}, {2, 0}, {80, true}} << -3 << QList<Emission>{{80, false}, {2, 2}}
        << QList<int>{5};
    // Here the click removes the inner glow while the outline type is 2. The type first falls back
    // to 0, and only then is the glow reported as off. Groups 6 and 7 were never ticked and must
    // remain so.
    QTest::newRow("R2 untick inner glow") << QList<Emission>{{0, true}, {2, 2}, {80, true}} << 5
                                          << QList<Emission>{{2, 0}, {80, false}} << QList<int>{5, 6, 7};
    // With outline type 1 already chosen, ticking the outline itself turns the inner shadow off,
    // and that is emitted ahead of (0, true).
    QTest::newRow("R1 on outline tick") << QList<Emission>{{2, 1}, {90, true}} << 1
                                        << QList<Emission>{{90, false}, {0, true}} << QList<int>{6};
    // Emboss replaces the inner shadow without a (90, false), unlike the outline rules above,
    // which do emit the switch-off.
    QTest::newRow("emboss over inner shadow") << QList<Emission>{{90, true}} << 7 << QList<Emission>{{100, true}}
                                              << QList<int>{5, 6};
}

void TestObjectParamFrame::exclusionRules()
{
    QFETCH(QList<Emission>, initial);
    QFETCH(int, click);
    QFETCH(QList<Emission>, emitted);
    QFETCH(QList<int>, unticked);
    EditorObjectParamFrame frame(nullptr, QString(), true, nullptr);
    for (const Emission& e : initial)
        frame.applyParameter(e.first, e.second);
    QSignalSpy codes(&frame, &EditorObjectParamFrame::parameterChanged);
    if (click >= 0)
        frame.groupSwitch(click)->click();
    else
        frame.outlineTypeGroup()->button(-click - 1)->click();
    // Comparing the whole list also catches extra emissions and a wrong order.
    QCOMPARE(emissions(codes), emitted);
    for (int group : unticked) {
        // The message names the group, since a failure inside the loop would not otherwise say
        // which one it was.
        QVERIFY2(!frame.groupSwitch(group)->isChecked(), qPrintable(QString::number(group)));
        QVERIFY(!frame.groupContent(group)->isEnabled());
        // An effect that is switched off by a rule must also have its group closed, not just its
        // box cleared.
        QVERIFY(!frame.isGroupSelected(group));
    }
}

void TestObjectParamFrame::applyParameterShowsRecords()
{
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("one"));
    EditorObjectParamFrame frame(nullptr, QString(), true, nullptr);
    frame.setItems({item});
    QSignalSpy codes(&frame, &EditorObjectParamFrame::parameterChanged);

    // Only this local copy is edited and shown. The item keeps its own values, which is why the
    // restore button is expected to stay disabled although the sliders move.
    EditorObjectShadowVar shadow = item->shadow();
    shadow.dropColor = QColor(200, 10, 10, 64);
    shadow.dropLength = 33;
    shadow.dropRadius = 7;
    shadow.dropAngle = 120;
    frame.applyParameter(11, record(&shadow));
    // Alpha 64 of 255 is 25.1 percent and shows as 25. The colour button gets the same colour at
    // full alpha, so opacity is seen in the slider alone.
    QCOMPARE(frame.slider(12)->value(), 25);
    QCOMPARE(frame.colorButton(12)->color(), QColor(200, 10, 10, 255));
    QCOMPARE(frame.slider(13)->value(), 33);
    QCOMPARE(frame.spinBox(13)->value(), 33);
    QCOMPARE(frame.slider(14)->value(), 7);
    QCOMPARE(frame.slider(15)->value(), 120);
    // The restore button follows the object, still at its defaults.
    QVERIFY(!frame.restoreButton(2)->isEnabledTo(frame.groupContent(3)));

    // A value that is no record pointer changes nothing.
    frame.applyParameter(11, QVariant());
    frame.applyParameter(11, 5);
    frame.applyParameter(11, record(nullptr));
    QCOMPARE(frame.slider(13)->value(), 33);

    EditorObjectLongshadowVar longShadow = item->longShadow();
    longShadow.type = 1;
    longShadow.length = 210;
    longShadow.brush.setOpacity(128);
    frame.applyParameter(61, record(&longShadow));
    // The record's type picks the tab, and the tab decides which rows show: those of type 1 appear
    // and those of 0 and 2 are hidden. Sliders 63 and 64 stay visible beside them.
    QCOMPARE(frame.longShadowTabs()->currentId(), 1);
    for (QWidget* w : frame.longShadowRows(1))
        QVERIFY(w->isVisibleTo(frame.groupContent(2)));
    for (int type : {0, 2})
        for (QWidget* w : frame.longShadowRows(type))
            QVERIFY(!w->isVisibleTo(frame.groupContent(2)));
    QVERIFY(frame.slider(64)->isVisibleTo(frame.groupContent(2)));
    QVERIFY(frame.slider(63)->isVisibleTo(frame.groupContent(2)));
    QCOMPARE(frame.slider(64)->value(), 210);
    // Opacity 128 of 255 is 50.2 percent and shows as 50, while the brush button keeps a fully
    // opaque brush.
    QCOMPARE(frame.slider(63)->value(), 50);
    QCOMPARE(frame.brushButton(63)->brush().opacity(), 255);

    EditorObjectEmbossVar emboss = item->emboss();
    emboss.length = 60;
    emboss.softness = -40;
    frame.applyParameter(101, record(&emboss));
    QCOMPARE(frame.slider(102)->value(), 60);
    QCOMPARE(frame.slider(105)->value(), -40);

    for (int code : {10, 20, 60})
        frame.applyParameter(code, true);
    // Code 110 sets the boxes of groups 2, 3 and 4 with a single number: 0 clears whichever are
    // ticked, and 3 ticks group 2.
    frame.applyParameter(110, 0);
    for (int group : {2, 3, 4})
        QVERIFY(!frame.groupSwitch(group)->isChecked());
    frame.applyParameter(110, 3);
    QVERIFY(frame.groupSwitch(2)->isChecked());
    // The spy has been running since before the first applyParameter, so this covers all the calls
    // above: showing a value must never look like an edit.
    QCOMPARE(codes.count(), 0);
}

void TestObjectParamFrame::transformSetsOnlyTheCurrentObject()
{
    Layer l;
    EditorObjectTextItem* first = l.addText(QStringLiteral("one"));
    EditorObjectTextItem* second = l.addText(QStringLiteral("two"));
    EditorObjectParamFrame frame(nullptr, QString(), false, nullptr);
    frame.setItems({first, second});
    QVERIFY(frame.groupHeader(9)->isEnabled());
    QSignalSpy codes(&frame, &EditorObjectParamFrame::parameterChanged);
    // With two objects selected, the panel itself writes the distortion flag, and only to the
    // first one. The emission still goes out, so a listener learns of the change.
    frame.groupSwitch(9)->click();
    QVERIFY(first->isDistortionEnabled());
    QVERIFY(!second->isDistortionEnabled());
    QCOMPARE(emissions(codes), (QList<Emission>{{40, true}}));

    // A null rectangle disables the header; the box still follows the flag.
    second->setDistortionEnabled(true);
    second->setRect(QRectF());
    frame.setItems({second});
    QVERIFY(!frame.groupHeader(9)->isEnabled());
    QVERIFY(frame.groupSwitch(9)->isChecked());

    // Without a current object the box only opens or closes its group.
    EditorObjectParamFrame empty(nullptr, QString(), false, nullptr);
    QSignalSpy none(&empty, &EditorObjectParamFrame::parameterChanged);
    empty.groupSwitch(9)->click();
    QVERIFY(empty.isGroupSelected(9));
    QCOMPARE(none.count(), 0);
}

void TestObjectParamFrame::emptyItemsKeepControls()
{
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("one"));
    item->setOutlineEnabled(true);
    EditorObjectParamFrame frame(nullptr, QString(), false, nullptr);
    frame.setItems({item});
    // The expression comes to 50, the code that ticks group 8 and brings out its type buttons.
    frame.applyParameter(8 * 0 + 50, true);
    QVERIFY(frame.overlayTypeGroup()->button(0)->isVisibleTo(frame.groupContent(8)));
    // Taken while an object is still selected, so the comparison after setItems({}) shows that the
    // preview is not cleared or redrawn differently.
    const QPixmap thumb = frame.overlayButtons().first()->grab();
    // An empty selection leaves the controls as they were; they are not reset or hidden.
    frame.setItems({});
    QVERIFY(frame.groupSwitch(8)->isChecked());
    QVERIFY(frame.overlayTypeGroup()->button(0)->isVisibleTo(frame.groupContent(8)));
    QCOMPARE(frame.overlayButtons().first()->grab().toImage(), thumb.toImage());
    QSignalSpy commits(&frame, &EditorObjectParamFrame::requestCommitStateChange);
    // With no object to act on, these buttons must neither ask for a commit nor open a popup or
    // dialog.
    frame.overlayButtons().first()->click();
    frame.distortionButton()->click();
    QCOMPARE(commits.count(), 0);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestObjectParamFrame::textFrameStoresAndShowsValues()
{
    Layer l;
    EditorObjectTextItem* first = l.addText(QStringLiteral("one"));
    EditorObjectTextItem* second = l.addText(QStringLiteral("two"));
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({first});
    EditorObjectParamFrame* params = frame.paramFrame();
    // Ticking the box comes first because it sets the item's shadow mode. The slider moves that
    // follow are passed on by the hosting frame and stored in the same item.
    params->groupSwitch(EditorObjectParamFrame::DropShadowGroup)->click();
    params->slider(13)->setValue(44);
    params->slider(12)->setValue(50);
    QCOMPARE(first->shadowMode(), int(EditorObjectVariables::DropShadow));
    QCOMPARE(first->shadow().dropLength, 44);
    QCOMPARE(first->shadow().dropColor.alpha(), 128);
    QVERIFY(params->restoreButton(2)->isEnabledTo(params->groupContent(3)));

    // Switching the selection must reload every control from the new object; a value left over
    // from the first would show as 44 here.
    frame.setItems({second});
    QCOMPARE(params->slider(13)->value(), second->shadow().dropLength);
    QVERIFY(!params->groupSwitch(EditorObjectParamFrame::DropShadowGroup)->isChecked());
    // The box is unticked, so the content is disabled and isEnabled() would be false whatever the
    // button's own state. isEnabledTo() leaves the content out of the question. The button's index
    // 2 is not its group's index, which is 3.
    QVERIFY(!params->restoreButton(2)->isEnabledTo(params->groupContent(3)));
    frame.setItems({first});
    QCOMPARE(params->slider(13)->value(), 44);
    QCOMPARE(params->spinBox(13)->value(), 44);
    // The round trip holds: 50 percent was stored as alpha 128, which is 50.2 percent and comes
    // back as 50.
    QCOMPARE(params->slider(12)->value(), 50);
    QVERIFY(params->groupSwitch(EditorObjectParamFrame::DropShadowGroup)->isChecked());
    QVERIFY(params->restoreButton(2)->isEnabledTo(params->groupContent(3)));
}

void TestObjectParamFrame::restoreResetsEverySelectedObject()
{
    Layer l;
    EditorObjectTextItem* first = l.addText(QStringLiteral("one"));
    EditorObjectTextItem* second = l.addText(QStringLiteral("two"));
    // Both items get the same values away from the defaults, so a reset that reached only the
    // first would be caught.
    for (EditorObjectTextItem* item : {first, second}) {
        item->setShadowMode(EditorObjectVariables::DropShadow);
        item->setDropShadowLength(60);
        item->setDropShadowColor(QColor(0, 0, 255, 100));
    }
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, true);
    frame.setItems({first, second});
    EditorObjectParamFrame* params = frame.paramFrame();
    QCOMPARE(params->slider(13)->value(), 60);
    QVERIFY(params->restoreButton(2)->isEnabledTo(params->groupContent(3)));
    QSignalSpy codes(params, &EditorObjectParamFrame::parameterChanged);
    QSignalSpy commits(&frame, &EditorObjectTextPropFrame::requestCommitStateChange);
    params->restoreButton(2)->click();
    for (EditorObjectTextItem* item : {first, second}) {
        // The same index 2 names the restore button and the set of values that isDefault checks.
        QVERIFY(item->isDefault(2));
        QCOMPARE(item->shadow().dropLength, 25);
        QCOMPARE(item->shadow().dropColor.alpha(), 255);
    }
    QCOMPARE(params->slider(13)->value(), 25);
    // The default alpha of 255 shows as 100 percent.
    QCOMPARE(params->slider(12)->value(), 100);
    QVERIFY(!params->restoreButton(2)->isEnabledTo(params->groupContent(3)));
    // A restore changes the objects directly and refreshes the controls without sending any code
    // or commit request.
    QCOMPARE(codes.count(), 0);
    QCOMPARE(commits.count(), 0);
}

namespace {

// Must be the same text for the parent that starts the child and for main, which recognises it, so
// both use this constant.
const char* const ChildSwitch = "--under-xvfb";
const QColor kFill(255, 0, 255);

// The text frame with the long-shadow group open on an object whose long shadow is magenta: the
// fill button shows that colour.
int runChild(const QString& output)
{
    // Each failure returns its own exit code: 4 for resources or theme, 3 for a window that never
    // appears, 5 for a hidden button and 1 for a picture that cannot be saved. The bundle is
    // registered before the theme is selected, and a failure there skips the selection.
    if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"))
        || !selectTheme(QStringLiteral("basic")))
        return 4;
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("shot"));
    item->setShadowMode(EditorObjectVariables::LongShadow);
    item->setLongShadowBrush(CoBrush(kFill, QString(), 255));
    QWidget window;
    auto* frame = new EditorObjectTextPropFrame(QString(), nullptr, &window, false);
    frame->setItems({item});
    // The fill button sits in this group's content, so without opening it the visibility check
    // below would fail.
    frame->paramFrame()->selectGroup(EditorObjectParamFrame::LongShadowGroup);
    // The frame is at least 340 wide and at most 900 by 980. With the 20 added to the window that
    // makes 920 by 1000 at most, which fits the 1000 by 1000 screen requested by the parent.
    frame->resize(frame->sizeHint().expandedTo(QSize(340, 0)).boundedTo(QSize(900, 980)));
    window.resize(frame->size() + QSize(20, 20));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    QWidget* button = frame->paramFrame()->brushButton(63);
    if (!button->isVisible())
        return 5;
    // Global coordinates are needed because the picture is taken from the screen. Leaving out 4
    // pixels on each side keeps the button's border out of the sampled area.
    const QRect area(button->mapToGlobal(QPoint(4, 4)), button->size() - QSize(8, 8));
    QImage shot = TestSupport::grabScreenUntil(area, kFill, 12, area.width() * area.height() / 4);
    if (!shot.save(output, "PNG"))
        return 1;
    // The note carries the same area and colour that were used for the grab, and is written only
    // after the picture has been saved.
    TestSupport::writeCellNote(output, area, kFill);
    return 0;
}

} // namespace

void TestObjectParamFrame::longShadowScreenshot()
{
    DMX_REQUIRE_XVFB();
    // The screen size has to hold the largest window runChild can make. An empty result means
    // success; otherwise the string is the failure message.
    const QString problem = TestSupport::runScreenshotChild(ChildSwitch, QStringLiteral("1000x1000x24"),
                                                            QStringLiteral("param-frame-longshadow.png"), m_dir.path(),
                                                            TestSupport::ShotCheck::CellShowsPicture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestObjectParamFrame>(argc, argv, ChildSwitch, runChild, nullptr, [] {
        // The base directory is set first because loadLanguage is given only the language code.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    });
}
#include "tst_objectparamframe.moc"
