/*
 * Tests two buttons for choosing a canvas background. The pattern button is a switch that emits
 * its state and writes it as a property on a target widget, from which the theme's style sheets
 * draw the pattern. The brush button takes and gives a brush as text and wraps an inner button
 * whose click it passes on as a change of brush. The theme test works on settings shared by the
 * whole program, so it has to put the theme back.
 */
#include "common/graphics/GraphicsView.h"
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "TestSupport.h"
#include "ThemeSheets.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

class TestBackgroundButtons : public QObject {
    Q_OBJECT
private slots:
    void patternButtonStartsOff();
    void toggleWithoutTargetOnlyEmits();
    void toggleMarksTheTarget();
    void destroyedTargetIsLeftAlone();
    void canvasShowsThePattern_data();
    void canvasShowsThePattern();
    void brushTextWithZeroOpacity_data();
    void brushTextWithZeroOpacity();
    void brushButtonStartsWithAColour();
    void labelCanBeHidden();
};

void TestBackgroundButtons::patternButtonStartsOff()
{
    BackgroundPatternButton button;
    QVERIFY(button.isCheckable());
    QVERIFY(!button.isChecked());
    QCOMPARE(button.iconName(), QStringLiteral("bg_pattern_switch"));
    QCOMPARE(button.property("_style").toString(), QStringLiteral("minIcon"));
    QVERIFY(!button.toolTip().isEmpty());
}

void TestBackgroundButtons::toggleWithoutTargetOnlyEmits()
{
    BackgroundPatternButton button;
    // The simulated click lands in the middle of the widget, so the button, which is never shown
    // here, is given a definite size.
    button.resize(30, 30);
    QSignalSpy spy(&button, &BackgroundPatternButton::changed);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestBackgroundButtons::toggleMarksTheTarget()
{
    BackgroundPatternButton button;
    button.resize(30, 30);
    QWidget canvas;
    button.setTarget(&canvas);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The mark is the text "1" or "0", and switching off writes "0" instead of removing the
    // property.
    QCOMPARE(canvas.property("_backgroundPattern").toString(), QStringLiteral("1"));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(canvas.property("_backgroundPattern").toString(), QStringLiteral("0"));
}

void TestBackgroundButtons::destroyedTargetIsLeftAlone()
{
    BackgroundPatternButton button;
    button.resize(30, 30);
    QSignalSpy spy(&button, &BackgroundPatternButton::changed);
    {
        QWidget canvas;
        button.setTarget(&canvas);
    }
    // The button must notice by itself that its target is gone; nobody calls setTarget() again.
    QVERIFY(!button.target());
    QTest::mouseClick(&button, Qt::LeftButton); // would touch freed memory under the sanitizer
    QCOMPARE(spy.count(), 1);
}


// The theme's own sheets, as the main window applies them, draw the pattern on a marked canvas.
void TestBackgroundButtons::canvasShowsThePattern_data()
{
    TestSupport::addThemeRows();
}

void TestBackgroundButtons::canvasShowsThePattern()
{
    QFETCH(QString, theme);
    // The resources have to be registered before the theme is selected, and the theme selected
    // before the sheets are applied.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(theme));
    QWidget host;
    // The sheets are set on the host, and a widget's style sheet also applies to its children, so
    // the view and the button are both styled from here.
    QVERIFY(TestSupport::applyThemeSheets(&host));
    auto* view = new GraphicsView(&host);
    view->setObjectName(QStringLiteral("tabWorkArea"));
    view->setGeometry(0, 0, 160, 120);
    auto* button = new BackgroundPatternButton(&host);
    // Placed below the view, which ends at 120, so that the button never covers the corner whose
    // colours are read.
    button->setGeometry(0, 124, 30, 30);
    button->setTarget(view);
    host.resize(160, 160);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QString canvas = QStringLiteral("[[color/canvas]]");
    // Replaces the marker with the canvas colour of the theme under test, so it has to run before
    // the theme is changed back.
    expandStyleTemplate(canvas);
    const QSet<QRgb> plain = TestSupport::cornerColours(view);
    QTest::mouseClick(button, Qt::LeftButton);
    const QSet<QRgb> patterned = TestSupport::cornerColours(view);
    QTest::mouseClick(button, Qt::LeftButton);
    const QSet<QRgb> plainAgain = TestSupport::cornerColours(view);
    // Put back before the checks, because a failing check leaves the method at once and the next
    // tests would run under the wrong theme.
    selectTheme(QStringLiteral("basic"));
    QCOMPARE(plain, QSet<QRgb>{QColor(canvas).rgb()});
    // A plain canvas gives exactly one colour, so a second one shows that the pattern is drawn.
    QVERIFY2(patterned.size() >= 2, "the marked canvas shows one colour");
    QCOMPARE(plainAgain, plain);
}

void TestBackgroundButtons::brushTextWithZeroOpacity_data()
{
    QTest::addColumn<bool>("transparentEnabled");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("type");
    // Fully see-through colour turns into the transparent type, but only where that type can be
    // chosen; the next row has the same opacity and stays a colour. The opacity itself comes back
    // unchanged in all rows.
    QTest::newRow("zero opacity becomes transparent") << true << 0 << int(CoBrush::Transparent);
    QTest::newRow("without the choice it stays a colour") << false << 0 << int(CoBrush::Color);
    QTest::newRow("visible colour stays a colour") << true << 60 << int(CoBrush::Color);
}

void TestBackgroundButtons::brushTextWithZeroOpacity()
{
    QFETCH(bool, transparentEnabled);
    QFETCH(int, opacity);
    QFETCH(int, type);
    BackgroundBrushButton button(nullptr, true, transparentEnabled);
    CoBrush source(QColor(20, 40, 60), QString(), opacity);
    // Set outright, so that the text handed over states a colour whatever the opacity is.
    source.setType(CoBrush::Color);
    QSignalSpy spy(&button, &BackgroundBrushButton::brushChanged);
    button.setBrush(source.toString());
    // Setting the brush from code must stay silent; brushChanged is for changes made through the
    // button.
    QCOMPARE(spy.count(), 0);
    const CoBrush back(button.brush());
    QCOMPARE(back.type(), type);
    QCOMPARE(back.opacity(), opacity);
    QCOMPARE(button.coBrush().type(), type);
}

void TestBackgroundButtons::brushButtonStartsWithAColour()
{
    // The second argument allows opacity and the third the transparent type, as the checks on the
    // inner button show.
    BackgroundBrushButton button(nullptr, false, true);
    QCOMPARE(button.coBrush().type(), int(CoBrush::Color));
    QVERIFY(button.brushButton()->tracking());
    QVERIFY(button.brushButton()->isTransparentEnabled());
    QVERIFY(!button.brushButton()->isOpacityEnabled());
    QSignalSpy spy(&button, &BackgroundBrushButton::brushChanged);
    // Sent directly from the inner button: the outer one has to answer with its current brush,
    // even though that has not changed.
    emit button.brushButton()->clicked();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<CoBrush>().type(), int(CoBrush::Color));
}

void TestBackgroundButtons::labelCanBeHidden()
{
    BackgroundBrushButton button(nullptr, true, false);
    // A child counts as visible only while its parent is shown, so without this the first check
    // would fail and the last would prove nothing.
    button.show();
    QVERIFY(button.titleLabel()->isVisible());
    button.setLabelVisible(false);
    QVERIFY(!button.titleLabel()->isVisible());
}

QTEST_MAIN(TestBackgroundButtons)

#include "tst_backgroundbuttons.moc"
