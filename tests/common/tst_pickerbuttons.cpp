// The gradient style chooser, the transparent fill tile and the wheel guard, as real widgets.
#include "TestSupport.h"

#include "common/pickers/CoGradientStyleButton.h"
#include "common/pickers/CoTransparentButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoComboBoxDelegate.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Relies on the chooser holding one button group whose ids are the style numbers. An id without a
// button gives null here, so callers pass only 0 to 3.
QAbstractButton* styleButton(CoGradientStyleButton& chooser, int id)
{
    return chooser.findChild<QButtonGroup*>()->button(id);
}

// A control at the top of a tall page in a small scroll area.
struct ScrollPage {
    // Owns the page after setWidget, and through it the control and the filler, so the whole tree
    // goes when the struct does.
    QScrollArea area;
    // Borrowed pointer into the page; valid only as long as the area lives.
    QWidget* control = nullptr;

    // The kind strings must match the test rows exactly, because any other text falls through to a
    // push button. Start values sit mid-range (50 of 0 to 100, index 1 of 3), so a wheel step in
    // either direction could change them and no limit hides it.
    explicit ScrollPage(const QString& kind)
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        if (kind == "spin box") {
            auto* spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(50);
            control = spin;
        } else if (kind == "slider") {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            control = slider;
        } else if (kind == "combo box") {
            auto* box = new QComboBox;
            box->addItems({"a", "b", "c"});
            box->setCurrentIndex(1);
            control = box;
        } else if (kind == "tab bar") {
            auto* tabs = new QTabBar;
            tabs->addTab("a");
            tabs->addTab("b");
            tabs->addTab("c");
            tabs->setCurrentIndex(1);
            control = tabs;
        } else {
            control = new QPushButton("button");
        }
        layout->addWidget(control);
        auto* filler = new QWidget;
        // Far taller than the 120 pixel area, so the vertical bar has room to move.
        filler->setMinimumHeight(2000);
        layout->addWidget(filler);
        // Set only after the layout is filled: the scroll area takes the page's size from its size
        // hint at this moment.
        area.setWidget(page);
        area.resize(220, 120);
    }

    // Reads back whatever a wheel step would alter. A push button has no such value and yields 0,
    // so for that row only the scroll bar check says anything.
    int value() const
    {
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            return spin->value();
        if (auto* slider = qobject_cast<QSlider*>(control))
            return slider->value();
        if (auto* box = qobject_cast<QComboBox*>(control))
            return box->currentIndex();
        if (auto* tabs = qobject_cast<QTabBar*>(control))
            return tabs->currentIndex();
        return 0;
    }

    void wheelDown()
    {
        // The centre of the control, so the event lies inside it; the global position is derived
        // from the same point. The angle delta of -120 is one notch towards the user, which takes
        // a spin box from 50 to 49 and scrolls a page down.
        const QPointF at = QRectF(control->rect()).center();
        QWheelEvent wheel(at, control->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system (sendEvent would clear the flag): only such wheel events
        // travel on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(control, &wheel);
    }
};

} // namespace

// Drives the real widgets with synthetic input. The wheel guard is one shared object, yet it works
// per attached widget: the unguarded spin box row runs after a guarded one and must still take the
// wheel.
class TestPickerButtons : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, and a failure here keeps them from running, so no
    // widget is tested without the resource bundle.
    void initTestCase()
    {
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    }

    // The rule under test is that styleChanged belongs to the user's clicks: setStyle and
    // setStyleName move the checked button silently. The spy is never cleared, so its count stays
    // at 1 after the single effective click.
    void styleChooser()
    {
        CoGradientStyleButton chooser;
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QSignalSpy changed(&chooser, &CoGradientStyleButton::styleChanged);
        QCOMPARE(chooser.style(), 0);
        QVERIFY(styleButton(chooser, 0)->isChecked());
        for (int id = 0; id < 4; ++id)
            QVERIFY(!styleButton(chooser, id)->toolTip().isEmpty());

        chooser.setStyle(2);
        QVERIFY(styleButton(chooser, 2)->isChecked());
        QVERIFY(!styleButton(chooser, 0)->isChecked());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(chooser.styleName(), QString("angulargradient"));

        QTest::mouseClick(styleButton(chooser, 1), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(chooser.style(), 1);
        QVERIFY(styleButton(chooser, 1)->isChecked());

        // A number with no button is stored as given: style() returns 7, the check mark stays on
        // button 1 and the name falls back to the linear one.
        chooser.setStyle(7);
        QCOMPARE(chooser.style(), 7);
        QVERIFY(styleButton(chooser, 1)->isChecked());
        QCOMPARE(chooser.styleName(), QString("lineargradient"));

        // Names map back to numbers; an unknown name selects style 0 instead of keeping the
        // previous 3.
        chooser.setStyleName("reflectedgradient");
        QCOMPARE(chooser.style(), 3);
        QVERIFY(styleButton(chooser, 3)->isChecked());
        chooser.setStyleName("no such style");
        QCOMPARE(chooser.style(), 0);
        QVERIFY(styleButton(chooser, 0)->isChecked());
        QCOMPARE(changed.count(), 1);

        // Id 9 has no button, so that call must pass without effect on the others. The click on
        // the disabled button 3 must leave the signal count at 1.
        chooser.setStyleEnabled(3, false);
        chooser.setStyleEnabled(9, false);
        QVERIFY(!styleButton(chooser, 3)->isEnabled());
        QVERIFY(styleButton(chooser, 2)->isEnabled());
        QTest::mouseClick(styleButton(chooser, 3), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
    }

    void transparentTile()
    {
        CoTransparentButton button;
        QCOMPARE(button.sizeHint(), QSize(24, 24));
        QCOMPARE(button.minimumSize(), QSize(24, 24));
        button.resize(48, 48);
        const QImage face = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The checker's white and grey and the red stroke show inside the frame.
        bool white = false, grey = false, red = false;
        // Skipping four pixels on each side keeps the frame's own colours out of the search. One
        // matching pixel per colour is enough, since the flags only accumulate.
        for (int y = 4; y < face.height() - 4; ++y) {
            for (int x = 4; x < face.width() - 4; ++x) {
                const QColor c = face.pixelColor(x, y);
                white |= c.red() > 245 && c.green() > 245 && c.blue() > 245;
                // A tolerance instead of equality: each channel may lie between 197 and 211.
                grey |= qAbs(c.red() - 204) < 8 && qAbs(c.green() - 204) < 8 && qAbs(c.blue() - 204) < 8;
                red |= c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        }
        QVERIFY(white);
        QVERIFY(grey);
        QVERIFY(red);
    }

    void wheelScrollsThePanel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("guarded spin box") << "spin box" << true;
        // The counter-check: it shows that this wheel event really changes a value when nothing
        // guards the control, so the guarded rows cannot pass merely because the event had no
        // effect.
        QTest::newRow("unguarded spin box takes the wheel") << "spin box" << false;
        QTest::newRow("guarded slider") << "slider" << true;
        QTest::newRow("guarded combo box") << "combo box" << true;
        QTest::newRow("guarded tab bar") << "tab bar" << true;
        QTest::newRow("guarded button") << "button" << true;
    }
    void wheelScrollsThePanel()
    {
        QFETCH(QString, kind);
        QFETCH(bool, guarded);
        ScrollPage page(kind);
        if (guarded)
            WheelEventEater::instance()->attach(page.control);
        page.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.area));
        // Taken after the window is shown, so that only the wheel event lies between the two
        // readings.
        const int before = page.value();
        page.wheelDown();
        // A guarded control keeps its value and the event goes on to the scroll area, moving the
        // bar off 0. An unguarded spin box consumes the event, so the bar stays at 0.
        if (guarded) {
            QCOMPARE(page.value(), before);
            QVERIFY(page.area.verticalScrollBar()->value() > 0);
        } else {
            QVERIFY(page.value() != before);
            QCOMPARE(page.area.verticalScrollBar()->value(), 0);
        }
    }

    // Calls the filter directly instead of attaching it, to see its answer for a widget kind and
    // an event type it should let through.
    void labelIsUntouched()
    {
        QLabel label("text");
        WheelEventEater* eater = WheelEventEater::instance();
        QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sets the flag to a known state, so an ignore() inside the filter would show in the check
        // below.
        wheel.accept();
        QVERIFY(!eater->eventFilter(&label, &wheel));
        QVERIFY(wheel.isAccepted());
        QSpinBox spin;
        // The same filter on a spin box, but with an event that is no wheel event: it must not be
        // swallowed.
        QEvent other(QEvent::Enter);
        QVERIFY(!eater->eventFilter(&spin, &other));
        // Repeated calls give the same object, and the application object is its parent, so no
        // test deletes it.
        QCOMPARE(WheelEventEater::instance(), eater);
        QCOMPARE(eater->parent(), QCoreApplication::instance());
    }

    // Attaching twice must equal attaching once. Comparing itemDelegate() alone would miss a
    // second delegate created under the box but not installed, hence the count over all its
    // descendants.
    void comboBoxGetsOneDelegate()
    {
        ScrollPage page("combo box");
        auto* box = static_cast<QComboBox*>(page.control);
        WheelEventEater::instance()->attachComboBox(box);
        QAbstractItemDelegate* first = box->itemDelegate();
        QVERIFY(dynamic_cast<CoComboBoxDelegate*>(first));
        WheelEventEater::instance()->attachComboBox(box);
        QCOMPARE(box->itemDelegate(), first);
        int delegates = 0;
        for (QObject* child : box->findChildren<QObject*>()) {
            if (dynamic_cast<CoComboBoxDelegate*>(child))
                ++delegates;
        }
        QCOMPARE(delegates, 1);
        // After the double attach the guard still works: index 1 stays and the page scrolls.
        page.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.area));
        page.wheelDown();
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(page.area.verticalScrollBar()->value() > 0);
    }

    // A spin box starts with a focus policy that lets the wheel give it focus; attaching lowers it
    // to StrongFocus, which keeps click and tab only, and clears the focus rectangle attribute set
    // just before.
    void attachedWidgetTakesNoWheelFocus()
    {
        QSpinBox spin;
        spin.setAttribute(Qt::WA_MacShowFocusRect, true);
        WheelEventEater::instance()->attachWidget(&spin);
        QCOMPARE(spin.focusPolicy(), Qt::StrongFocus);
        QVERIFY(!spin.testAttribute(Qt::WA_MacShowFocusRect));
        spin.setRange(0, 10);
        spin.setValue(5);
        QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Plain sendEvent is enough here, because only the spin box itself is checked and not the
        // way on to a parent. Unguarded, the upward notch would turn 5 into 6.
        QApplication::sendEvent(&spin, &wheel);
        QCOMPARE(spin.value(), 5);
    }
};

QTEST_MAIN(TestPickerButtons)
#include "tst_pickerbuttons.moc"
