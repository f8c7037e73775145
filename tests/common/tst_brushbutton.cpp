// The fill picker: the brush it holds and shows, the opacity controls, which picker is marked,
// what each picker reports, the least gradient button, and a screenshot with a popup open.
#include "common/graphics/PictureFile.h"
#include "image/Image.h"
#include "TestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientButton.h"
#include "common/pickers/CoPatternButton.h"
#include "common/pickers/CoTextureButton.h"
#include "common/pickers/CoTextureButtonPrivate.h"
#include "common/pickers/CoTransparentButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// The child process and the test must use the same switch: screenshot() passes it when it asks for
// the child run, and main hands it over together with runChild. A second literal in either place
// could drift apart unnoticed.
const char* const ChildSwitch = "--under-xvfb";
// This green goes into the small "-t.png" pictures alone, while the full textures are grey. Green
// pixels on screen therefore prove that a thumbnail was drawn and not the texture itself.
const QColor ThumbColour(30, 160, 60);

// Returns the result of the save, so false means that no picture was written.
bool writePicture(const QString& path, const QSize& size, const QColor& colour)
{
    // QImage::save does not create missing folders, so the "basic" folder has to exist before the
    // first picture goes into it.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

// Builds a small texture folder and points CoBrush at it. A texture is a pair of files that share
// a stem: "wood.jpg" is the picture to paint with and "wood-t.png" is what the pickers show for
// it. initTestCase and runChild both call this, because the static CoBrush settings belong to one
// process and the screenshot is made in another.
void makeTextures(const QString& root)
{
    for (const char* name : {"gm_101", "wood", "paper", "Stone", "canvas"}) {
        writePicture(root + "/basic/" + name + ".jpg", QSize(120, 120), Qt::gray);
        writePicture(root + "/basic/" + name + "-t.png", QSize(24, 24), ThumbColour);
    }
    // Both settings are static, so they hold for all brushes made afterwards in this process. The
    // default texture has to be one of the pictures written above.
    CoBrush::setTexturePath(root);
    CoBrush::setDefaultTexture(root + "/basic/gm_101.jpg");
}

// Closes whatever popup a picker click opened, as Escape would.
void rejectPopups(QWidget* window)
{
    // The search follows the object tree, so it finds popups that have the window as a direct or
    // indirect parent. A popup without such a parent would stay open.
    const QList<CoPopup*> popups = window->findChildren<CoPopup*>();
    for (CoPopup* popup : popups) {
        if (popup->isVisible())
            popup->reject();
    }
}

// Maps a brush type to the picker that stands for it, so that data rows can name a type and the
// tests can click that picker or read its "_selected" mark. Colour is the default branch, so a
// value outside the listed types also gives the colour picker.
QAbstractButton* picker(CoBrushButton* button, int type)
{
    switch (type) {
    case CoBrush::Pattern:
        return button->patternButton();
    case CoBrush::Texture:
        return button->textureButton();
    case CoBrush::Gradient:
        return button->gradientButton();
    case CoBrush::Transparent:
        return button->transparentButton();
    default:
        return button->colorButton();
    }
}

// Makes the screenshot in the child process: it shows a page with a texture fill, opens the
// texture popup and saves the screen. The exit code tells where it stopped: 1 the picture was not
// saved, 2 the page never appeared, 3 no popup opened, 4 the popup has no image list, 5 the
// picker's face lacks the thumbnail, 0 success.
int runChild(const QString& output, const QString& folder)
{
    makeTextures(folder + "/textures");
    QWidget page;
    page.resize(700, 560);
    auto* fill = new CoBrushButton(&page);
    // Mode 3 puts the opacity controls below the pickers and includes the spin box, so the picture
    // shows the button with all its optional parts.
    fill->setOpacityEnabled(true, 3);
    fill->setTransparentEnabled(true);
    fill->setGeometry(200, 20, 300, 60);
    CoBrush brush;
    brush.setType(CoBrush::Texture);
    // The full picture is named here, yet the checks below look for green, which is found only in
    // its "wood-t.png" partner.
    brush.setTexture(folder + "/textures/basic/wood.jpg");
    fill->setBrush(brush);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return 2;
    // The click returns while the popup is still open, which is why the loop below can look for it
    // among the page's children.
    fill->textureButton()->click();
    QWidget* popup = nullptr;
    for (CoPopup* candidate : page.findChildren<CoPopup*>()) {
        if (candidate->isVisible())
            popup = candidate;
    }
    // The null test comes first, so the wait is not reached without a popup.
    if (!popup || !QTest::qWaitForWindowExposed(popup))
        return 3;
    auto* list = popup->findChild<CoImageListWidget*>();
    if (!list)
        return 4;
    // The shot covers the screen, so the list's rectangle has to be in global coordinates before
    // pixels are counted in it.
    const QRect area(list->mapToGlobal(QPoint(0, 0)), list->size());
    // The note records where in the picture to look and for which colour, as the test process has
    // no access to the widgets of this one.
    TestSupport::writeCellNote(output, area, ThumbColour);
    // Exposure of the popup does not mean that its thumbnails are painted. The grab is therefore
    // tied to a condition: more than a tenth of the list must be near the thumbnail green. For a
    // list of 300 by 200 that is more than 6000 pixels.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, area, ThumbColour, 12) > area.width() * area.height() / 10;
    });
    // The texture picker's face shows the chosen texture's thumbnail above the popup.
    const QRect face(fill->textureButton()->mapToGlobal(QPoint(4, 4)), fill->textureButton()->size() - QSize(8, 8));
    if (TestSupport::pixelsNear(shot, face, ThumbColour, 12) < face.width() * face.height() / 2)
        return 5;
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// Tests CoBrushButton mostly without showing it: a test sets a brush or works one control, then
// compares the held brush, the marks on the pickers and the number of reports. The tests that
// depend on layout or visibility put the button on a page and show that.
class TestBrushButton : public QObject {
    Q_OBJECT
private:
    // Holds the textures made in initTestCase and takes the screenshot files. It lives as long as
    // the test object, so the static texture paths in CoBrush stay valid for all tests.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Pictures named by path are read by the program's reader, as in the application.
        PictureFile::setReader(&IMG::loadImage);
        // A failure here makes Qt Test skip the remaining tests, so none of them runs without its
        // textures.
        QVERIFY(m_dir.isValid());
        makeTextures(m_dir.filePath("textures"));
    }

    void startsWhiteColour()
    {
        // The button is never shown, so isVisible() would be false for all its parts. isHidden()
        // tells whether a part was hidden on purpose, which is what separates the optional
        // controls from the rest.
        CoBrushButton button;
        QCOMPARE(button.brush(), CoBrush());
        QVERIFY(button.colorButton()->property("_selected").toBool());
        QVERIFY(!button.patternButton()->property("_selected").toBool());
        QVERIFY(button.transparentButton()->isHidden());
        QVERIFY(button.opacitySlider()->isHidden());
        QCOMPARE(button.opacitySlider()->value(), 100);
    }

    void setBrushTransparent_data()
    {
        // The held type depends on whether the button offers a transparent picker. Without one, a
        // transparent brush would leave no picker to mark, so the button holds a colour brush
        // instead.
        QTest::addColumn<bool>("transparentEnabled");
        QTest::addColumn<int>("held");
        QTest::newRow("without the transparent picker type 4 becomes colour") << false << int(CoBrush::Color);
        QTest::newRow("with the transparent picker type 4 stays") << true << int(CoBrush::Transparent);
    }

    void setBrushTransparent()
    {
        QFETCH(bool, transparentEnabled);
        QFETCH(int, held);
        CoBrushButton button;
        button.setTransparentEnabled(transparentEnabled);
        QSignalSpy changed(&button, &CoBrushButton::brushChanged);
        CoBrush brush;
        brush.setType(CoBrush::Transparent);
        button.setBrush(brush);
        QCOMPARE(button.brush().type(), held);
        QVERIFY(picker(&button, held)->property("_selected").toBool());
        // Setting a brush from code is silent. An owner can push a value in from its brushChanged
        // handler without starting a loop.
        QCOMPARE(changed.count(), 0);
    }

    void setBrushOpacity_data()
    {
        // The brush is given opacity 128 in both rows. With opacity off that value is dropped and
        // 255 is held, shown as 100. With it on, 128 * 100 / 255 is 50.2 and is shown as 50.
        QTest::addColumn<bool>("opacityEnabled");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("shown");
        QTest::newRow("opacity off holds 255") << false << 255 << 100;
        QTest::newRow("opacity on shows 128 as 50") << true << 128 << 50;
    }

    void setBrushOpacity()
    {
        QFETCH(bool, opacityEnabled);
        QFETCH(int, held);
        QFETCH(int, shown);
        CoBrushButton button;
        button.setOpacityEnabled(opacityEnabled, 1);
        CoBrush brush;
        brush.setOpacity(128);
        button.setBrush(brush);
        QCOMPARE(button.brush().opacity(), held);
        QCOMPARE(button.opacitySlider()->value(), shown);
        QCOMPARE(button.opacitySpinBox()->value(), shown);
    }

    void opacitySlider_data()
    {
        // The slider counts in percent and the brush from 0 to 255: 50 percent is 127.5, which is
        // held as 128. With opacity off the slider still moves, but neither the brush nor the
        // report count follows it.
        QTest::addColumn<bool>("opacityEnabled");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("opacity");
        QTest::newRow("slider 50 reports 128") << true << 1 << 128;
        QTest::newRow("without opacity the brush stays") << false << 0 << 255;
    }

    void opacitySlider()
    {
        QFETCH(bool, opacityEnabled);
        QFETCH(int, reports);
        QFETCH(int, opacity);
        CoBrushButton button;
        button.setOpacityEnabled(opacityEnabled, 3);
        QSignalSpy changed(&button, &CoBrushButton::brushChanged);
        button.opacitySlider()->setValue(50);
        QCOMPARE(changed.count(), reports);
        QCOMPARE(button.brush().opacity(), opacity);
        // The spin box follows the slider and back, without a second report.
        QCOMPARE(button.opacitySpinBox()->value(), 50);
        // Without reports the spy is empty and last() would have nothing to return.
        if (reports)
            QCOMPARE(changed.last().at(0).value<CoBrush>().opacity(), 128);
        // The same link in the other direction. This is a second change, so with opacity on the
        // count goes from 1 to 2, and with it off it stays 0.
        button.opacitySpinBox()->setValue(20);
        QCOMPARE(button.opacitySlider()->value(), 20);
        QCOMPARE(changed.count(), reports * 2);
    }

    void opacityLayout_data()
    {
        // The mode works like two bits: an odd mode shows the spin box, and modes 2 and 3 place
        // the controls below the pickers.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("spinBox");
        QTest::newRow("mode 0 above, no spin box") << 0 << true << false;
        QTest::newRow("mode 1 above with the spin box") << 1 << true << true;
        QTest::newRow("mode 2 below, no spin box") << 2 << false << false;
        QTest::newRow("mode 3 below with the spin box") << 3 << false << true;
    }

    void opacityLayout()
    {
        QFETCH(int, mode);
        QFETCH(bool, above);
        QFETCH(bool, spinBox);
        QWidget page;
        auto* button = new CoBrushButton(&page);
        button->setOpacityEnabled(true, mode);
        page.resize(300, 120);
        page.show();
        // Visibility and positions are final only once the page is on screen and its layout has
        // run.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(button->opacitySlider()->isVisible());
        QCOMPARE(button->opacitySpinBox()->isVisible(), spinBox);
        // y() is relative to the parent widget, so this comparison means something only while the
        // slider and the colour picker share a parent.
        QCOMPARE(button->opacitySlider()->y() < button->colorButton()->y(), above);
    }

    void pickerClicks_data()
    {
        // All rows start from opacity 0. Choosing a picker that paints something makes the fill
        // visible again, while the transparent picker keeps 0 and turns the opacity controls off.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<bool>("slider");
        QTest::newRow("colour brings opacity 0 back to 255") << int(CoBrush::Color) << 255 << true;
        QTest::newRow("pattern brings opacity 0 back to 255") << int(CoBrush::Pattern) << 255 << true;
        QTest::newRow("texture brings opacity 0 back to 255") << int(CoBrush::Texture) << 255 << true;
        QTest::newRow("gradient brings opacity 0 back to 255") << int(CoBrush::Gradient) << 255 << true;
        QTest::newRow("transparent leaves 0 and disables the slider") << int(CoBrush::Transparent) << 0 << false;
    }

    void pickerClicks()
    {
        QFETCH(int, type);
        QFETCH(int, opacity);
        QFETCH(bool, slider);
        QWidget page;
        auto* button = new CoBrushButton(&page);
        button->setOpacityEnabled(true, 3);
        button->setTransparentEnabled(true);
        page.show();
        // Done before the spies exist, so that the report for this move is not counted with those
        // of the click.
        button->opacitySlider()->setValue(0);
        QCOMPARE(button->brush().opacity(), 0);
        QSignalSpy clicked(button, &CoBrushButton::clicked);
        QSignalSpy changed(button, &CoBrushButton::brushChanged);
        picker(button, type)->click();
        // A picker may open its popup on the click. Rejecting it first means that the checks below
        // see the effect of the click and not of a choice made in the popup.
        rejectPopups(&page);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button->brush().type(), type);
        QCOMPARE(button->brush().opacity(), opacity);
        // Opacity 255 is 100 percent on the slider, and the other expected value, 0, is 0 percent.
        QCOMPARE(button->opacitySlider()->value(), opacity == 255 ? 100 : 0);
        QCOMPARE(button->opacitySlider()->isEnabled(), slider);
        QCOMPARE(button->opacitySpinBox()->isEnabled(), slider);
        QVERIFY(picker(button, type)->property("_selected").toBool());
        // A new type always reports; the colour click of the first row changes nothing.
        QCOMPARE(changed.count(), type == CoBrush::Color ? 0 : 1);
    }

    void reclick_data()
    {
        // Clicking the picker of the type already held changes nothing in the brush. Tracking
        // decides whether that is reported all the same.
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("reports");
        QTest::newRow("a re-click reports nothing without tracking") << false << 0;
        QTest::newRow("a re-click reports with tracking") << true << 1;
    }

    void reclick()
    {
        QFETCH(bool, tracking);
        QFETCH(int, reports);
        CoBrushButton button;
        button.setTransparentEnabled(true);
        button.setTracking(tracking);
        CoBrush brush;
        // The brush already has the gradient type when the picker is clicked, which makes the
        // click a re-click.
        brush.setType(CoBrush::Gradient);
        button.setBrush(brush);
        QSignalSpy clicked(&button, &CoBrushButton::clicked);
        QSignalSpy changed(&button, &CoBrushButton::brushChanged);
        button.gradientButton()->click();
        // clicked comes in both rows; the tracking setting affects brushChanged alone.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(changed.count(), reports);
    }

    void patternChosen()
    {
        // Calls the pattern picker's slot directly, as a choice in its popup would arrive. No file
        // is written at the path, so the button has to pass the name on without needing the
        // picture.
        CoBrushButton button;
        QSignalSpy changed(&button, &CoBrushButton::brushChanged);
        const QString path = m_dir.filePath("p.svg");
        button.patternButton()->onPatternChanged(path, 1.5, QPoint(10, -5), 30);
        // Type, path, scale, offset and angle all change, yet they arrive as one report with the
        // finished brush.
        QCOMPARE(changed.count(), 1);
        const CoBrush reported = changed.at(0).at(0).value<CoBrush>();
        QCOMPARE(reported.type(), int(CoBrush::Pattern));
        QCOMPARE(reported.patternScale(), 1.5);
        QCOMPARE(reported.patternOffset(), QPoint(10, -5));
        QCOMPARE(reported.patternAngle(), 30);
        QVERIFY(button.patternButton()->property("_selected").toBool());
        QVERIFY(!button.colorButton()->property("_selected").toBool());
        // What was reported and what is held must be the same, or an owner that stores the report
        // would differ from the button.
        QCOMPARE(button.brush(), reported);
    }

    void textureChosen()
    {
        CoBrushButton button;
        QSignalSpy changed(&button, &CoBrushButton::brushChanged);
        const QString path = m_dir.filePath("textures/basic/wood.jpg");
        // The arguments are path, scale, offset, angle, hue and saturation. All the numbers
        // differ, so two values swapped on the way would be noticed below.
        button.textureButton()->onTextureChanged(path, 0.5, QPoint(3, 4), -20, 45, -60);
        QCOMPARE(changed.count(), 1);
        const CoBrush reported = changed.at(0).at(0).value<CoBrush>();
        QCOMPARE(reported.type(), int(CoBrush::Texture));
        QCOMPARE(reported.texture(), path);
        QCOMPARE(reported.textureScale(), 0.5);
        QCOMPARE(reported.textureOffset(), QPoint(3, 4));
        QCOMPARE(reported.textureAngle(), -20);
        QCOMPARE(reported.textureHue(), 45);
        QCOMPARE(reported.textureSaturation(), -60);
    }

    void colourHeldOpaque()
    {
        // Alpha is never held in the colour, whichever way the colour arrives; transparency
        // belongs to the brush's opacity. Text read by CoBrush can carry an alpha, so the button
        // has to make such a colour opaque as well.
        CoBrushButton button;
        QSignalSpy changed(&button, &CoBrushButton::brushChanged);
        // 16711680 is red with alpha 0.
        button.setBrush(CoBrush(QStringLiteral("color=16711680&type=color")));
        QCOMPARE(button.brush().color(), QColor(255, 0, 0, 255));
        QCOMPARE(button.colorButton()->color(), QColor(255, 0, 0, 255));
        // The alpha of 40 from the picker is dropped, and the report carries the same blue with
        // alpha 255.
        button.colorButton()->onColorChanged(QColor(0, 0, 255, 40));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<CoBrush>().color(), QColor(0, 0, 255, 255));
    }

    void brushPushedIntoPickers()
    {
        // All pickers get their part of the brush, not just the one of its type. Here the type is
        // texture, yet the pattern picker must hold the pattern and its angle too, so that a later
        // switch of type starts from the brush's own values.
        CoBrushButton button;
        CoBrush brush;
        brush.setType(CoBrush::Texture);
        brush.setPattern(m_dir.filePath("x.svg"));
        brush.setPatternAngle(-90);
        brush.setTexture(m_dir.filePath("textures/basic/paper.jpg"));
        brush.setTextureHue(12);
        brush.setTextureSaturation(-7);
        button.setBrush(brush);
        // No file exists at this path; the picker has to keep the text as given and not replace
        // it.
        QCOMPARE(button.patternButton()->storedPattern(), brush.pattern());
        QCOMPARE(button.patternButton()->angle(), -90);
        QCOMPARE(button.textureButton()->texture(), brush.texture());
        QCOMPARE(button.textureButton()->hue(), 12);
        QCOMPARE(button.textureButton()->saturation(), -7);
        QVERIFY(button.gradientButton()->gradient().isEnabled());
        QVERIFY(button.textureButton()->property("_selected").toBool());
    }

    void gradientButton()
    {
        // The picker turns gradients on as they pass through. A new CoGradientData is disabled,
        // and both ways in, setGradient and onGradientChanged, must give an enabled one; the first
        // is silent and the second reports once.
        CoGradientButton button;
        button.resize(40, 24);
        QSignalSpy changed(&button, &CoGradientButton::gradientChanged);
        CoGradientData gradient;
        // Both ends are the same red, so the middle of the face is exactly red whatever the
        // direction or curve of the gradient.
        gradient.setDuoColor0(QColor(255, 0, 0));
        gradient.setDuoColor1(QColor(255, 0, 0));
        QVERIFY(!gradient.isEnabled());
        button.setGradient(gradient);
        QVERIFY(button.gradient().isEnabled());
        QCOMPARE(changed.count(), 0);
        // The grabbed picture may have more pixels than the button's 40 by 24 on a scaled display,
        // so the centre is taken from the picture's own size.
        const QImage face = button.grab().toImage();
        QCOMPARE(face.pixelColor(face.width() / 2, face.height() / 2), QColor(255, 0, 0));
        button.onGradientChanged(gradient);
        QCOMPARE(changed.count(), 1);
        QVERIFY(changed.at(0).at(0).value<CoGradientData>().isEnabled());
        // Popups to hide are hidden while a screen picker runs and shown after.
        CoPopup popup;
        popup.show();
        button.addPopupToHide(&popup);
        QSignalSpy started(&button, &CoGradientButton::pickerStarted);
        // Calls the slots that bracket a screen pick. The popup is hidden for its duration, and
        // the signal is passed on so that owners further out can do the same.
        button.onPickerStarted();
        QVERIFY(!popup.isVisible());
        QCOMPARE(started.count(), 1);
        button.onPickerFinished();
        QVERIFY(popup.isVisible());
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        // The helper is given the switch, the screen size, the file name, the folders and the kind
        // of check. It returns an empty text on success and otherwise the reason, which is printed
        // with the failure.
        const QString wrong = TestSupport::runScreenshotChild(
            ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("fill-picker.png"), m_dir.path(),
            TestSupport::ShotCheck::CellShowsPicture, m_dir.filePath("shot"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

int main(int argc, char** argv)
{
    // One program plays both parts: given the switch it runs runChild, and otherwise the tests.
    return TestSupport::mainWithScreenshotChild<TestBrushButton>(argc, argv, ChildSwitch, runChild);
}

#include "tst_brushbutton.moc"
