// The gradient button and its editor popup as real widgets: the grid and the slider ranges,
// the angle shown, the controls each style enables, kinds switched by their controls, restore,
// Cancel with and without tracking, the face of a disabled value, the screen picker hand-off,
// and a screenshot on a real X server.
#include "TestSupport.h"

#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientButton.h"
#include "common/pickers/CoGradientButtonPopup.h"
#include "common/pickers/CoGradientCurveButton.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using CoGradientButtonPrivate::Popup;

namespace {

// Goes into the child's command line in screenshot and to the test main, so both sides must use
// this one constant.
const char* const ChildSwitch = "--under-xvfb";

// Called by initTestCase and again by runChild, because the child is a separate process with
// nothing loaded. It has to run before any popup is built: the label texts come from the language
// and the presets from the resource bundle.
void setUp()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
}

// The base value of most tests: enabled, kind 0 (duo), red to blue. Everything else keeps its
// default, and several tests count on that, for instance on a scale of 100.
CoGradientData duoRedBlue()
{
    CoGradientData data;
    data.setEnabled(true);
    data.setType(0);
    data.setDuoColor0(QColor(255, 0, 0));
    data.setDuoColor1(QColor(0, 0, 255));
    return data;
}

// The button in a window and its popup opened by a click.
struct Page {
    // Owns the button, and so has to live as long as the page is used.
    QWidget host;
    CoGradientButton* button;
    explicit Page(const CoGradientData& data, bool tracking = false)
    {
        host.resize(300, 200);
        button = new CoGradientButton(&host);
        button->setGeometry(20, 20, 120, 24);
        // Value and tracking are both set before a test attaches its spy, so the setup never shows
        // up in the signal counts.
        button->setGradient(data);
        button->setTracking(tracking);
        host.show();
    }
    Popup* open()
    {
        // Clicks the button and returns the popup, or null if the one opened is of another type.
        // It does not wait for the popup to be exposed; runChild does that itself.
        button->click();
        return qobject_cast<Popup*>(button->popup());
    }
};

// The child half of the screenshot test. It saves a picture of the popup and a note of where red
// is expected; the return value names the step that failed: 2 the window, 3 the popup, 4 the
// picture, 5 the note.
int runChild(const QString& output)
{
    setUp();
    CoGradientData data = duoRedBlue();
    data.setAngle(90);
    Page page(data);
    if (!QTest::qWaitForWindowExposed(&page.host))
        return 2;
    Popup* popup = page.open();
    if (!popup || !QTest::qWaitForWindowExposed(popup))
        return 3;
    // Runs the event loop a little longer, so that pending painting is done before the grab.
    QTest::qWait(300);
    // The first duo colour button's face is the first colour.
    CoColorButton* color0 = popup->duoColor0Button();
    // A 6 by 6 square around the middle of the button: a centre of (20, 10) gives x 17 to 22 and y
    // 7 to 12. It is mapped to the popup, because the picture below starts at the popup's top left
    // corner.
    const QRect face(color0->mapTo(popup, color0->rect().center()) - QPoint(3, 3), QSize(6, 6));
    const QPixmap shot = popup->screen()->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height());
    if (!shot.save(output, "PNG"))
        return 4;
    return TestSupport::writeCellNote(output, face, QColor(255, 0, 0)) ? 0 : 5;
}

} // namespace

class TestGradientButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void gridAndRanges();
    void angleShown_data();
    void angleShown();
    void styleEnablesControls_data();
    void styleEnablesControls();
    void angleDisabledByOwner();
    void duoFavoritesWhilePolySwitchesKind();
    void kindControlsSwitchKind();
    void favouritePreviewReachesOwner();
    void restoreKeepsKindStyleColours();
    void closing_data();
    void closing();
    void styleEnabledOutOfRangeIgnored();
    void disabledValueStillPaints();
    void pickerHidesPopups();
    void brushButtonUsesIt();
    void screenshot();
};

void TestGradientButton::initTestCase()
{
    setUp();
}

void TestGradientButton::gridAndRanges()
{
    Page page(duoRedBlue());
    Popup* popup = page.open();
    QVERIFY(popup);
    // The grid is reached through the style button's parent, so this button has to sit directly in
    // the widget that carries the grid.
    auto* grid = qobject_cast<QGridLayout*>(popup->styleButton()->parentWidget()->layout());
    QVERIFY(grid);
    // Gives row, column, row span and column span. A widget that is not in the grid leaves the
    // starting values, {-1, -1, 0, 0}, which match no expected cell.
    const auto cell = [grid](QWidget* w) {
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
        return QVector<int>{row, column, rows, columns};
    };
    QCOMPARE(cell(popup->styleButton()), (QVector<int>{1, 1, 1, 4}));
    QCOMPARE(cell(popup->polyRadio()), (QVector<int>{2, 0, 1, 1}));
    QCOMPARE(cell(popup->polyButton()), (QVector<int>{2, 1, 1, 2}));
    QCOMPARE(cell(popup->polyFavoritesButton()), (QVector<int>{2, 3, 1, 1}));
    QCOMPARE(cell(popup->duoColor1Button()), (QVector<int>{3, 2, 1, 1}));
    QCOMPARE(cell(popup->curveButton()), (QVector<int>{3, 4, 1, 1}));
    QCOMPARE(cell(popup->monoPresetButton()), (QVector<int>{4, 4, 1, 1}));
    QCOMPARE(cell(popup->reverseCheck()), (QVector<int>{5, 1, 1, 4}));
    QCOMPARE(cell(popup->angleSlider()), (QVector<int>{6, 1, 1, 4}));
    QCOMPARE(cell(popup->offsetYSlider()), (QVector<int>{11, 1, 1, 4}));
    // The button box closes the grid and spans all five columns.
    QCOMPARE(cell(popup->buttonBox()), (QVector<int>{12, 0, 1, 5}));
    // The texts are the English ones loaded by setUp.
    QCOMPARE(popup->angleLabel()->text(), QStringLiteral("Rotate (\u00b0)"));
    QCOMPARE(popup->reverseCheck()->text(), QStringLiteral("Reverse"));

    // Each slider with its lowest and highest value. All of them are centred on 0 except the
    // scale, which runs from 10 to 200.
    const QList<QPair<CoSliderBox*, QPair<int, int>>> ranges = {
        {popup->angleSlider(), {-180, 180}},   {popup->hueSlider(), {-180, 180}},
        {popup->saturationSlider(), {-100, 100}}, {popup->scaleSlider(), {10, 200}},
        {popup->offsetXSlider(), {-50, 50}},  {popup->offsetYSlider(), {-50, 50}}};
    for (const auto& r : ranges) {
        QCOMPARE(int(r.first->minimum()), r.second.first);
        QCOMPARE(int(r.first->maximum()), r.second.second);
        QVERIFY(!r.first->isDecimal());
    }
    // The mono presets are a plain chooser; both preset buttons read the shipped folders.
    QVERIFY(!popup->monoPresetButton()->presetState().editable);
    QVERIFY(popup->polyButton()->presetState().editable);
    QCOMPARE(popup->monoPresetButton()->presetFolder(), QStringLiteral(":/res/object/grd/mono"));
    QCOMPARE(popup->polyButton()->presetFolder(), QStringLiteral(":/res/object/grd/poly"));
    // A list with entries also shows that the resource bundle was found.
    QVERIFY(!popup->polyButton()->presetState().presets.isEmpty());
    QVERIFY(popup->curveButton()->hoverPreview());
    QCOMPARE(popup->duoFavoritesButton()->iconName(), QStringLiteral("editor_favorite"));
    QVERIFY(popup->duoFavoritesButton()->iconSize().isValid() && !popup->duoFavoritesButton()->iconSize().isEmpty());
    popup->close();
}

void TestGradientButton::angleShown_data()
{
    // The shown angle is the stored one brought into -180 to 180 by full turns: 200 - 360 = -160,
    // -200 + 360 = 160, 540 - 360 = 180. Restore goes by the shown angle, so 360, which shows as
    // 0, leaves it disabled.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("restore");
    QTest::newRow("200") << 200 << -160 << true;
    QTest::newRow("360") << 360 << 0 << false;
    QTest::newRow("-200") << -200 << 160 << true;
    QTest::newRow("540") << 540 << 180 << true;
    QTest::newRow("0") << 0 << 0 << false;
}

void TestGradientButton::angleShown()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(bool, restore);
    CoGradientData data = duoRedBlue();
    data.setAngle(stored);
    Page page(data);
    Popup* popup = page.open();
    QCOMPARE(popup->angleSlider()->intValue(), shown);
    QCOMPARE(popup->restoreButton()->isEnabled(), restore);
    // Showing the angle does not change the value.
    QCOMPARE(popup->gradient().angle(), data.angle());
    popup->close();
}

void TestGradientButton::styleEnablesControls_data()
{
    // The angle is off only for radial; the horizontal offset is on only for radial and angular.
    // The vertical offset is on for all four, so it has no column.
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("angle");
    QTest::addColumn<bool>("offsetX");
    QTest::newRow("linear") << 0 << true << false;
    QTest::newRow("radial") << 1 << false << true;
    QTest::newRow("angular") << 2 << true << true;
    QTest::newRow("reflected") << 3 << true << false;
}

void TestGradientButton::styleEnablesControls()
{
    QFETCH(int, style);
    QFETCH(bool, angle);
    QFETCH(bool, offsetX);
    CoGradientData data = duoRedBlue();
    data.setStyle(style);
    Page page(data);
    Popup* popup = page.open();
    QCOMPARE(popup->angleSlider()->isEnabled(), angle);
    QCOMPARE(popup->angleLabel()->isEnabled(), angle);
    QCOMPARE(popup->offsetXSlider()->isEnabled(), offsetX);
    QCOMPARE(popup->offsetXLabel()->isEnabled(), offsetX);
    QVERIFY(popup->offsetYSlider()->isEnabled());
    // Choosing the style in the popup does the same.
    popup->onGradientStyleChanged(style == 1 ? 0 : 1);
    // The line above goes from radial to linear, or from any other style to radial. The angle must
    // therefore be enabled exactly when the row started as radial.
    QCOMPARE(popup->angleSlider()->isEnabled(), style == 1);
    QCOMPARE(popup->gradient().style(), style == 1 ? 0 : 1);
    popup->close();
}

void TestGradientButton::angleDisabledByOwner()
{
    Page page(duoRedBlue());
    // Set on the button before the popup exists, so opening has to carry it over to both the
    // slider and its label.
    page.button->setAngleEnabled(false);
    Popup* popup = page.open();
    QVERIFY(!popup->angleSlider()->isEnabled());
    QVERIFY(!popup->angleLabel()->isEnabled());
    popup->close();
}

void TestGradientButton::duoFavoritesWhilePolySwitchesKind()
{
    // Written before opening, so the favourites list does not depend on what another test stored.
    CoConfigStore::setValue(QStringLiteral("Favorites/GradientDuo"), QStringLiteral("|"));
    CoGradientData data = duoRedBlue();
    data.setType(2);
    // Tracking is on, so the owner hears of the switch while the popup is still open.
    Page page(data, true);
    Popup* popup = page.open();
    QVERIFY(popup->polyRadio()->isChecked());
    QSignalSpy spy(page.button, &CoGradientButton::gradientChanged);
    // Opening the duo favourites from a poly gradient first makes the gradient duo. The first
    // signal must already carry kind 0.
    popup->duoFavoritesButton()->click();
    QCOMPARE(popup->gradient().type(), 0);
    QVERIFY(popup->duoRadio()->isChecked());
    QVERIFY(spy.count() >= 1);
    QCOMPARE(spy.first().at(0).value<CoGradientData>().type(), 0);
    auto* favorites = qobject_cast<CoGradientFavoritesPopup*>(popup->favoritesPopup());
    QVERIFY(favorites);
    QCOMPARE(favorites->listWidget()->mode(), 1);
    // The colour pair offered for adding is the popup's current one, which starts with red.
    QCOMPARE(favorites->listWidget()->candidate().color0, QColor(255, 0, 0));
    // The inner popup is closed before the one that opened it.
    favorites->close();
    popup->close();
}

void TestGradientButton::kindControlsSwitchKind()
{
    Page page(duoRedBlue());
    Popup* popup = page.open();
    // Each control with the kind it belongs to: 0 duo, 1 mono, 2 poly. From duo the order gives 1,
    // 0, 2, 0, 1, so every step changes the kind and none can pass by standing still.
    const QList<QPair<QAbstractButton*, int>> controls = {
        {popup->monoColorButton(), 1}, {popup->duoColor1Button(), 0}, {popup->polyFavoritesButton(), 2},
        {popup->curveButton(), 0}, {popup->monoPresetButton(), 1}};
    for (const auto& c : controls) {
        // The control's own popup is not wanted here: the kind switch comes first.
        emit c.first->clicked(false);
        QCOMPARE(popup->gradient().type(), c.second);
        // The radio buttons' ids are the kind numbers themselves.
        QCOMPARE(popup->typeGroup()->checkedId(), c.second);
    }
    popup->close();
}

void TestGradientButton::favouritePreviewReachesOwner()
{
    const QColor a(10, 20, 30), b(200, 210, 220);
    // One favourite is stored as its two colours, each as the unsigned number from rgba(), joined
    // by a comma.
    CoConfigStore::setValue(QStringLiteral("Favorites/GradientDuo"), QStringLiteral("%1,%2").arg(a.rgba()).arg(b.rgba()));
    Page page(duoRedBlue(), true);
    Popup* popup = page.open();
    QSignalSpy spy(page.button, &CoGradientButton::gradientChanged);
    popup->duoFavoritesButton()->click();
    auto* favorites = qobject_cast<CoGradientFavoritesPopup*>(popup->favoritesPopup());
    QVERIFY(favorites);
    // The point has to fall on the stored favourite, so it depends on how the list lays out its
    // cells.
    QTest::mouseClick(favorites->listWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 22));
    QCOMPARE(popup->gradient().duoColor0(), a);
    QCOMPARE(popup->duoColor1Button()->color(), b);
    // With tracking on, a click in the favourites reaches the owner at once, before either popup
    // is accepted.
    QCOMPARE(spy.last().at(0).value<CoGradientData>().duoColor1(), b);
    // Cancel in the favourites gives the popup its colours back.
    favorites->reject();
    // Both the value and the colour button must go back, not just one of them.
    QCOMPARE(popup->gradient().duoColor0(), QColor(255, 0, 0));
    QCOMPARE(popup->duoColor0Button()->color(), QColor(255, 0, 0));
    popup->close();
}

void TestGradientButton::restoreKeepsKindStyleColours()
{
    CoGradientData data = duoRedBlue();
    Page plain(data);
    Popup* popup = plain.open();
    // At default values there is nothing to restore.
    QVERIFY(!popup->restoreButton()->isEnabled());
    popup->close();

    // From here every value that restore resets is moved off its default, together with the kind,
    // style and colours it must leave alone.
    data.setType(1);
    data.setMonoColor(QColor(0, 128, 0));
    data.setStyle(2);
    data.setAngle(30);
    data.setHue(40);
    data.setSaturation(-20);
    data.setScale(150);
    data.setOffsetX(10);
    data.setOffsetY(-10);
    data.setReverse(true);
    Page page(data, true);
    popup = page.open();
    QVERIFY(popup->restoreButton()->isEnabled());
    QSignalSpy spy(page.button, &CoGradientButton::gradientChanged);
    popup->restoreButton()->click();
    const CoGradientData r = popup->gradient();
    QCOMPARE(r.angle(), 0);
    QCOMPARE(r.hue(), 0);
    QCOMPARE(r.saturation(), 0);
    QCOMPARE(r.scale(), 100);
    QCOMPARE(r.offsetX(), 0);
    QCOMPARE(r.offsetY(), 0);
    QVERIFY(!r.isReversed());
    QCOMPARE(r.type(), 1);
    QCOMPARE(r.style(), 2);
    QCOMPARE(r.monoColor(), QColor(0, 128, 0));
    QCOMPARE(r.duoColor0(), QColor(255, 0, 0));
    // With the defaults back the button disables itself, and the controls show the new values too.
    QVERIFY(!popup->restoreButton()->isEnabled());
    QVERIFY(!popup->reverseCheck()->isChecked());
    QCOMPARE(popup->scaleSlider()->intValue(), 100);
    // Seven values change, yet the owner gets one signal and not one per control.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(page.button->gradient().scale(), 100);
    popup->close();
}

void TestGradientButton::closing_data()
{
    // The scale column is what the owner must end up with; -1 means that no signal may come at
    // all. Cancel with tracking has to send the old value, 100, because the owner has already seen
    // 150. Without tracking the owner saw nothing, so Cancel stays silent.
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("scale");
    QTest::newRow("tracking cancel") << true << false << 100;
    QTest::newRow("tracking ok") << true << true << 150;
    QTest::newRow("plain cancel") << false << false << -1;
    QTest::newRow("plain ok") << false << true << 150;
}

void TestGradientButton::closing()
{
    QFETCH(bool, tracking);
    QFETCH(bool, accept);
    QFETCH(int, scale);
    Page page(duoRedBlue(), tracking);
    Popup* popup = page.open();
    // Watches for the popup's deletion, which comes some time after closing; the pointer itself
    // must not be used from then on.
    QPointer<Popup> guard(popup);
    QSignalSpy spy(page.button, &CoGradientButton::gradientChanged);
    popup->scaleSlider()->setValue(150);
    QCOMPARE(popup->gradient().scale(), 150);
    // The popup's own value changes in both modes, but only tracking passes it on before closing.
    QCOMPARE(spy.count(), tracking ? 1 : 0);
    if (accept)
        popup->accept();
    else
        popup->reject();
    QTRY_VERIFY(guard.isNull());
    if (scale < 0) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(page.button->gradient().scale(), 100);
    } else {
        // Takes the last signal, since with tracking the slider has already sent one.
        QCOMPARE(spy.last().at(0).value<CoGradientData>().scale(), scale);
        QCOMPARE(page.button->gradient().scale(), scale);
    }
}

void TestGradientButton::styleEnabledOutOfRangeIgnored()
{
    CoGradientButton button;
    // Styles run from 0 to 3, so 4 and -1 are the nearest numbers outside.
    button.setStyleEnabled(4, false);
    button.setStyleEnabled(-1, false);
    for (int s = 0; s < 4; ++s)
        QVERIFY(button.isStyleEnabled(s));
    // A style in range does react, which shows that the calls above were ignored for their number
    // and not because the method does nothing.
    button.setStyleEnabled(2, false);
    QVERIFY(!button.isStyleEnabled(2));
}

void TestGradientButton::disabledValueStillPaints()
{
    CoGradientData data = duoRedBlue();
    data.setEnabled(false);
    Page page(data);
    // The button turns a disabled value into an enabled one, and the popup below gets it enabled
    // too.
    QVERIFY(page.button->gradient().isEnabled());
    const QImage face = page.button->grab().toImage();
    // A gradient, not a plain colour: the red end and the blue end both show on the face.
    int reddish = 0;
    // A pixel counts for one end when that channel leads the other by more than 60, so the purple
    // middle counts for neither.
    int bluish = 0;
    // Leaves out 4 pixels on each side to stay clear of the frame, and looks at every second
    // pixel.
    for (int y = 4; y < face.height() - 4; y += 2) {
        for (int x = 4; x < face.width() - 4; x += 2) {
            const QColor c = face.pixelColor(x, y);
            reddish += c.red() > c.blue() + 60;
            bluish += c.blue() > c.red() + 60;
        }
    }
    QVERIFY2(reddish > 0 && bluish > 0, qPrintable(QStringLiteral("%1 %2").arg(reddish).arg(bluish)));
    Popup* popup = page.open();
    QVERIFY(popup->gradient().isEnabled());
    popup->close();
}

void TestGradientButton::pickerHidesPopups()
{
    Page page(duoRedBlue());
    // Declared after page so that it is destroyed first; if the host went first, it would delete
    // this stack object as its child.
    CoPopup other(&page.host, Qt::Tool);
    other.show();
    page.button->addPopupToHide(&other);
    Popup* popup = page.open();
    QVERIFY(popup->isVisible());
    QSignalSpy started(page.button, &CoGradientButton::pickerStarted);
    QSignalSpy finished(page.button, &CoGradientButton::pickerFinished);
    // Emitted by hand, so no real screen picker starts. The signal has to pass from the colour
    // button through the popup to the gradient button, hiding the popup and the registered one on
    // the way.
    emit popup->duoColor0Button()->pickerStarted();
    QCOMPARE(started.count(), 1);
    QVERIFY(!popup->isVisible());
    QVERIFY(!other.isVisible());
    // The popup was only hidden and not closed, so the same pointer is valid and both windows come
    // back.
    emit popup->duoColor0Button()->pickerFinished();
    QCOMPARE(finished.count(), 1);
    QVERIFY(popup->isVisible());
    QVERIFY(other.isVisible());
    popup->close();
}

void TestGradientButton::brushButtonUsesIt()
{
    QWidget host;
    auto* brush = new CoBrushButton(&host);
    QVERIFY(brush->gradientButton());
    host.show();
    brush->gradientButton()->click();
    // Held as a QPointer because the popup is deleted after closing, which the last line waits
    // for.
    QPointer<CoPopup> popup = brush->gradientButton()->popup();
    QVERIFY(qobject_cast<Popup*>(popup.data()));
    popup->close();
    QTRY_VERIFY(popup.isNull());
}

// The parent half: runs this program again under a virtual X server and checks the picture at the
// place named in the child's note.
void TestGradientButton::screenshot()
{
    DMX_REQUIRE_XVFB();
    QTemporaryDir dir;
    const QString output = TestSupport::screenshotPath(QStringLiteral("gradientpopup.png"), dir.path());
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QRect face;
    QColor red;
    QVERIFY(TestSupport::readCellNote(output, &face, &red));
    // Checked first, so that the pixels counted below all lie inside the picture.
    QVERIFY(shot.rect().contains(face));
    // The square has 36 pixels, and at least 30 must be close to red.
    QVERIFY2(TestSupport::pixelsNear(shot, face, red, 16) >= 30, qPrintable(QColor(shot.pixel(face.center())).name()));
    // A blank or barely painted popup would show only a few colours.
    QVERIFY(TestSupport::distinctColours(shot, 4) > 8);
}

// Serves both roles: it hands over the test class and, for a start with ChildSwitch, runChild.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestGradientButton>(argc, argv, ChildSwitch, runChild);
}

#include "tst_gradientbutton.moc"
