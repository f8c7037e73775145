// The colour button and its popup: pages, copy and paste, the flow of a colour between them,
// the screen picker round trip, and screenshots of each tab on a real X server.
#include "TestSupport.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoColorHsvPages.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/pickers/CoColorPicker.h"
#include "common/pickers/CoColorPopup.h"
#include "common/pickers/CoColorPresetPage.h"
#include "common/pickers/CoColorRgbPage.h"
#include "common/pickers/ColorHexText.h"
#include "common/platform/CoColorPickerPrivate.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoTabWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace CoColorButtonPrivate;

namespace {

// The same constant is handed to the re-run program by screenshots() and to
// mainWithScreenshotChild() by main(), so the switch that is sent and the switch that is
// recognised cannot drift apart.
const char* const ChildSwitch = "--under-xvfb";
// The stored value outlives a single test, so a test that depends on the starting page writes this
// key before it opens the popup, because the popup chooses its page on opening.
const QString TabKey = QStringLiteral("System/ColorButtonTab");

// A window holding one colour button.
struct Host {
    // The window is the parent of the button and an ancestor of the popup, so both go with the
    // Host at the end of a test. A test that needs the popup after closing it must expect its
    // pointer to die.
    QWidget window;
    CoColorButton* button = nullptr;

    Host()
    {
        window.resize(300, 120);
        auto* layout = new QVBoxLayout(&window);
        button = new CoColorButton(&window);
        // The alignment keeps the button at its own preferred size in the corner. Without it the
        // layout would stretch the button over the window, and the popup would be placed against a
        // much larger rectangle.
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        window.show();
    }

    // Goes through click(), the same path a user's press ends in, and then looks the popup up
    // under the window. The result is null if the click made none. After a close, wait until
    // popup() is null before calling this again, or the old popup may be the one found.
    Popup* open()
    {
        button->click();
        return popup();
    }

    // Searches the whole tree under the window on each call instead of caching a pointer. A closed
    // popup is still found until it has really been deleted, which is what the waiting loops after
    // close() rely on.
    Popup* popup() const { return window.findChild<Popup*>(); }
};

// Translates the word in the popup's own context, so the expected text follows an installed
// translation. Without one, 25 gives "opacity (25%)"; the last percent sign stays as it is because
// no digit follows it.
QString opacityText(int percent)
{
    return QCoreApplication::translate("CoColorButtonPrivate::Popup", "opacity") + QStringLiteral(" (%1%)").arg(percent);
}

PresetColorButton* swatchOf(PresetWidget* page, const QColor& color)
{
    // rgb() leaves alpha out of the comparison, so a swatch is still found after the opacity has
    // been changed. The first match wins, and a colour the page does not have gives null.
    for (PresetColorButton* swatch : page->swatches()) {
        if (swatch->color().rgb() == color.rgb())
            return swatch;
    }
    return nullptr;
}

// A mouse move over the page, as the pointer passing over a swatch delivers it.
void hover(QWidget* page, const QPoint& pos)
{
    // The event goes straight to the page, not to the swatch under the point, and pos is in the
    // page's coordinates. sendEvent delivers it before returning, so the effect can be checked on
    // the next line, and the real pointer stays where it is.
    QMouseEvent move(QEvent::MouseMove, pos, page->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
}

void leave(QWidget* page)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(page, &event);
}

// Reads the three sliders rather than the popup's current colour, so that a comparison shows
// whether the colour really reached the RGB page. The sliders carry no alpha, so the result is
// opaque.
QColor rgbOf(Popup* popup)
{
    RGBTabWidget* page = popup->rgbPage();
    return QColor(page->slider(0)->value(), page->slider(1)->value(), page->slider(2)->value());
}

void clickRole(Popup* popup, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* b : popup->buttonBox()->buttons()) {
        if (popup->buttonBox()->buttonRole(b) == role) {
            QTest::mouseClick(b, Qt::LeftButton);
            // Returns straight after the click, since OK and Cancel close the popup and neither it
            // nor its button list should be touched again.
            return;
        }
    }
    // QFAIL records the failure and leaves this helper only; the calling test goes on to its next
    // statement.
    QFAIL("no such button");
}

// The size has to be at least 340 by 340, because setPixel needs coordinates inside the image. The
// tests click at (120, 120) for red and at (310, 320) for green, both inside their squares.
QImage injectedScreen(const QSize& size)
{
    // Blue everywhere, with a red square at 100..139 and a green one at 300..339.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 0, 255));
    for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 140; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    for (int y = 300; y < 340; ++y)
        for (int x = 300; x < 340; ++x)
            picture.setPixel(x, y, qRgb(0, 255, 0));
    return picture;
}

// The picker is a window of its own, so it is looked for among the top-level widgets, and one that
// is hidden is passed over. It need not be there directly after the click that asks for it, so the
// tests poll this until it stops returning null.
CoColorPicker* openPicker()
{
    CoColorPicker* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* picker = qobject_cast<CoColorPicker*>(w)) {
            if (picker->isVisible())
                found = picker;
        }
    }
    return found;
}

// Under Xvfb: a popup per tab, each shot of the whole screen, with the regions to check noted.
int runChild(const QString& folder)
{
    if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
        return 2;
    const QStringList names = {"preset1", "preset2", "hsv", "wheel", "rgb"};
    QFile note(folder + QStringLiteral("/regions.txt"));
    if (!note.open(QIODevice::WriteOnly | QIODevice::Text))
        return 3;
    Host host;
    host.window.move(40, 40);
    // Pure red is what the preview region of the rgb tab expects, and it puts the wheel's marker
    // on the rim at hue 0, a known distance from the region measured there.
    host.button->setColor(QColor(255, 0, 0));
    if (!QTest::qWaitForWindowExposed(&host.window))
        return 4;
    for (int tab = 0; tab < names.size(); ++tab) {
        // Written before the popup opens, as the stored name decides which page it starts on. No
        // tab is clicked in this loop.
        CoConfigStore::setValue(TabKey, names[tab]);
        Popup* popup = host.open();
        if (!popup || !QTest::qWaitForWindowExposed(popup))
            return 5;
        // Exposure says that the window has reached the screen, not that its contents have been
        // painted. The pause gives the painting time to finish before the grab.
        QTest::qWait(400);
        QRect region;
        QColor colour;
        if (tab == 0) {
            PresetColorButton* red = swatchOf(popup->recommendedPage(), QColor(0xff, 0, 0));
            // A patch of eight by eight pixels, three pixels in from the swatch's corner to stay
            // off its edge. mapToGlobal gives screen coordinates, which are also pixel positions
            // in the shot as long as the screen starts at (0, 0) and is not scaled.
            region = QRect(red->mapToGlobal(QPoint(3, 3)), QSize(8, 8));
            colour = QColor(255, 0, 0);
        } else if (tab == 1) {
            PresetColorButton* swatch = swatchOf(popup->swatchPage(), QColor(0xed, 0x1c, 0x24));
            region = QRect(swatch->mapToGlobal(QPoint(3, 3)), QSize(8, 8));
            colour = QColor(0xed, 0x1c, 0x24);
        } else if (tab == 2) {
            // The middle of the hue bar is hue 180, cyan.
            HueSlider* bar = popup->hsvPage()->hueBar();
            // Six rows around the middle of the bar, from three above it to two below, with three
            // pixels left out at either side to avoid the edges.
            region = QRect(bar->mapToGlobal(QPoint(3, bar->height() / 2 - 3)), QSize(bar->width() - 6, 6));
            colour = QColor(0, 255, 255);
        } else if (tab == 3) {
            // Right of the wheel's centre lies hue 0, saturation growing outwards
            HueSatWidget* wheel = popup->wheelPage()->wheel();
            // The radius is worked out as in wheelColoursEqualQColors(), with the centre at (r, r)
            // inside the widget. It is taken from the actual size, so the region follows the wheel
            // if the layout changes.
            const int r = (qMin(wheel->width(), wheel->height()) - 1) / 2;
            // (clear of the marker, which sits on the rim for pure red).
            region = QRect(wheel->mapToGlobal(QPoint(2 * r - 32, r - 2)), QSize(4, 4));
            // The region spans distances r - 32 to r - 29 from the centre, and r - 30 stands for
            // all of them. With r = 127 the saturation is 97 * 255 / 127 = 194, so the expected
            // colour is red 255 with green and blue at 61. One pixel changes the saturation by
            // about 2, well within the tolerance of the check.
            colour = QColor::fromHsv(0, (r - 30) * 255 / r, 255).toRgb();
        } else {
            // The preview shows the colour; its text sits in the middle.
            PreviewWidget* preview = popup->preview();
            region = QRect(preview->mapToGlobal(QPoint(3, 3)), QSize(10, preview->height() - 6));
            colour = QColor(255, 0, 0);
        }
        const QString shotPath = folder + QStringLiteral("/colortab-%1.png").arg(names[tab]);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        if (!shot.save(shotPath, "PNG"))
            return 6;
        // Six fields separated by blanks: name, x, y, width, height, colour. The reader splits at
        // blanks and skips a line that does not have exactly six fields, so no field may contain
        // one; the name also picks the picture to open.
        note.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(names[tab])
                       .arg(region.x())
                       .arg(region.y())
                       .arg(region.width())
                       .arg(region.height())
                       .arg(colour.name())
                       .toUtf8());
        popup->close();
        QElapsedTimer timer;
        timer.start();
        // open() finds the popup by searching under the window, so the old one must be gone before
        // the next turn or it would be photographed again. The limit of five seconds keeps a popup
        // that never goes away from hanging the run.
        while (host.popup() && timer.elapsed() < 5000)
            QTest::qWait(20);
    }

    // The real screen grab: a green window under the picker, which paints the grabbed screen
    // behind itself (no compositor makes its nearly transparent window see-through).
    QWidget green;
    green.setWindowFlags(Qt::FramelessWindowHint);
    green.setAutoFillBackground(true);
    QPalette palette = green.palette();
    palette.setColor(QPalette::Window, QColor(0, 200, 0));
    green.setPalette(palette);
    // The square covers 600 to 679 across and 500 to 579 down, so the grab point (640, 540) is its
    // middle and the region noted below, 620 to 659 by 520 to 559, lies wholly inside it. Having
    // no frame keeps decorations out of that area.
    green.setGeometry(600, 500, 80, 80);
    green.show();
    if (!QTest::qWaitForWindowExposed(&green))
        return 7;
    // The green has to be painted before the picker takes its picture of the screen; otherwise the
    // picker would read whatever was there before.
    QTest::qWait(300);
    CoColorPicker picker;
    picker.setScreen(0);
    picker.show();
    if (!QTest::qWaitForWindowExposed(&picker))
        return 8;
    QTest::qWait(300);
    picker.grabAt(QPoint(640, 540));
    // Compared exactly, unlike the regions in the pictures, since the colour comes from one pixel
    // in the middle of a plain area.
    if (picker.magnifier()->color().rgb() != qRgb(0, 200, 0)) {
        // The exit code alone does not say what was read, so the colour is printed before the
        // child gives up.
        qWarning("the picker read %s", qPrintable(picker.magnifier()->color().name()));
        return 9;
    }
    // Lets the picker and its magnifier repaint for the new position before they are photographed.
    QTest::qWait(300);
    const QString pickerShot = folder + QStringLiteral("/colortab-picker.png");
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(pickerShot, "PNG"))
        return 6;
    // The green under the picker, and the magnifier (beside the hot spot) showing it enlarged.
    note.write("picker 620 520 40 40 #00c800\n");
    // pos() is relative to the parent. It serves as a screen position if the magnifier is a window
    // of its own, or if its parent starts at the screen's origin. The region begins four pixels
    // inside to stay off the magnifier's edge.
    const QPoint m = picker.magnifier()->pos();
    note.write(QStringLiteral("picker %1 %2 16 16 #00c800\n").arg(m.x() + 4).arg(m.y() + 4).toUtf8());
    return 0;
}

} // namespace

class TestColorButton : public QObject {
    Q_OBJECT

private:
    // Holds the preset file written by presetFileParts() and is offered to screenshotPath() as a
    // place for the pictures. The folder is deleted together with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The shipped preset files are read from this bundle, so it must be registered before a
        // page is built from them. A failure here makes QtTest skip the tests instead of letting
        // them fail one after another.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    }

    // QtTest calls this after each test and each data row, also when a check has failed and
    // returned early. It keeps a picture, popup or picker left by one test from being found by the
    // next, for instance by openPicker().
    void cleanup()
    {
        CoColorPickerPrivate::setInjectedPicture(QImage());
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            if (qobject_cast<Popup*>(w) || qobject_cast<CoColorPicker*>(w))
                delete w;
        }
    }

    // The column eight chooses the parser, not the length of the text: the row "eight digits read
    // as six" passes eight digits to the six-digit parser and expects a refusal. Where reads is
    // false, the expected colour is not looked at.
    void hexText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("eight");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("six digits, hash, mixed case") << "#FFaa00" << false << true << QColor(255, 170, 0, 255);
        QTest::newRow("six lower-case digits") << "00ff00" << false << true << QColor(0, 255, 0, 255);
        QTest::newRow("eight digits take alpha first") << "80ff0000" << true << true << QColor(255, 0, 0, 128);
        QTest::newRow("eight digits after a hash") << "#80FF0000" << true << true << QColor(255, 0, 0, 128);
        QTest::newRow("six digits and a blank") << "ff0000 " << false << false << QColor();
        QTest::newRow("a leading blank") << " ff0000" << false << false << QColor();
        QTest::newRow("two hashes") << "##ff0000" << false << false << QColor();
        QTest::newRow("five digits") << "ff000" << false << false << QColor();
        QTest::newRow("eight digits read as six") << "80ff0000" << false << false << QColor();
        QTest::newRow("not hexadecimal") << "gg0000" << false << false << QColor();
        QTest::newRow("empty") << "" << false << false << QColor();
    }

    void hexText()
    {
        QFETCH(QString, text);
        QFETCH(bool, eight);
        QFETCH(bool, reads);
        QFETCH(QColor, expected);
        // Four different components, none of them a usual default, so a parser that refuses the
        // text after writing part of its result would be caught by the comparison below.
        const QColor before(1, 2, 3, 4);
        QColor color = before;
        const bool ok = eight ? parseHexArgb(text, &color) : parseHexRgb(text, &color);
        QCOMPARE(ok, reads);
        if (reads) {
            QCOMPARE(color.rgba(), expected.rgba());
            // Writing the colour again must give back the text in lower case and without its hash,
            // so "#FFaa00" has to come out as "ffaa00". This ties the parsers and writers to one
            // format.
            QCOMPARE(eight ? toHexArgb(color) : toHexRgb(color), text.toLower().remove('#'));
        } else {
            QCOMPARE(color, before);
        }
    }

    void hexWriting()
    {
        // Each component is padded to two digits; without the padding this colour would come out
        // as "123". In the eight-digit form the alpha comes first, so 128 turns into a leading
        // "80".
        QCOMPARE(toHexRgb(QColor(1, 2, 3)), QString("010203"));
        QCOMPARE(toHexArgb(QColor(255, 0, 0, 128)), QString("80ff0000"));
        QCOMPARE(toHexArgb(QColor(0, 0, 0)), QString("ff000000"));
        // Colours of another model are written by their RGB values.
        QCOMPARE(toHexRgb(QColor::fromHsv(120, 255, 255)), QString("00ff00"));
    }

    void newButtonIsOpaqueWhite()
    {
        CoColorButton button;
        QCOMPARE(button.color(), QColor(255, 255, 255, 255));
        QVERIFY(!button.isAlphaEnabled());
        QVERIFY(button.isPickerEnabled());
        QSignalSpy changed(&button, &CoColorButton::colorChanged);
        button.setColor(Qt::red);
        QCOMPARE(button.color(), QColor(Qt::red));
        // Setting the colour from the program is silent. The signal reports changes that come
        // through the popup, so code that calls setColor() gets no echo of its own call.
        QCOMPARE(changed.count(), 0);
        // The face shows the colour.
        button.resize(60, 24);
        // grab() paints the widget into a pixmap without showing it, so no wait is needed. The
        // middle pixel is taken to stay clear of the frame.
        const QImage face = button.grab().toImage();
        QCOMPARE(face.pixelColor(face.width() / 2, face.height() / 2).rgb(), QColor(Qt::red).rgb());
    }

    // The numbers are the tab ids, in the order of the pages array in startTab(). A name that is
    // not known opens the first page, just as a missing one does.
    void startTab_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("tab");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("preset1") << QVariant("preset1") << 0;
        QTest::newRow("preset2") << QVariant("preset2") << 1;
        QTest::newRow("hsv") << QVariant("hsv") << 2;
        QTest::newRow("wheel") << QVariant("wheel") << 3;
        QTest::newRow("rgb") << QVariant("rgb") << 4;
        QTest::newRow("not a page name") << QVariant("RGB!") << 0;
    }

    void startTab()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, tab);
        // The store keeps the value of the previous row, so the row "absent" has to clear it. An
        // invalid QVariant marks that row and is written as a null string.
        CoConfigStore::setValue(TabKey, stored.isValid() ? stored.toString() : QString());
        Host host;
        Popup* popup = host.open();
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->tabWidget()->currentId(), tab);
        QWidget* pages[5] = {popup->recommendedPage(), popup->swatchPage(), popup->hsvPage(), popup->wheelPage(),
                             popup->rgbPage()};
        QCOMPARE(popup->tabWidget()->stack()->currentWidget(), pages[tab]);
        QVERIFY(pages[tab]->isVisible());
        // Opening does not write the setting.
        QCOMPARE(CoConfigStore::stringValue(TabKey), stored.isValid() ? stored.toString() : QString());
        popup->close();
    }

    void choosingATabIsRemembered()
    {
        // Starting without a stored page makes sure that the "rgb" read below was written by the
        // click and not left by an earlier test.
        CoConfigStore::setValue(TabKey, QString());
        Host host;
        Popup* popup = host.open();
        QTest::mouseClick(static_cast<QAbstractButton*>(popup->tabWidget()->widget(Popup::RgbTab)), Qt::LeftButton);
        QCOMPARE(CoConfigStore::stringValue(TabKey), QString("rgb"));
        QVERIFY(popup->rgbPage()->isVisible());
        popup->close();
        // The closed popup lives on for a moment, and open() would find it again, so the test
        // waits before opening the second one. That one has to start on the page just remembered.
        QTRY_VERIFY(!host.popup());
        popup = host.open();
        QCOMPARE(popup->tabWidget()->currentId(), int(Popup::RgbTab));
        QTest::mouseClick(static_cast<QAbstractButton*>(popup->tabWidget()->widget(Popup::HsvTab)), Qt::LeftButton);
        QCOMPARE(CoConfigStore::stringValue(TabKey), QString("hsv"));
        popup->close();
    }

    void popupSitsBelowTheButton()
    {
        Host host;
        // Keeps the window away from the left edge of the screen, so that a popup wider than the
        // button has room to be centred under it.
        host.window.move(300, 100);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        Popup* popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QRect button(host.button->mapToGlobal(QPoint(0, 0)), host.button->size());
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // it. A button at y 110 that is 24 high has its bottom at 133, and the popup starts at
        // 134.
        QCOMPARE(popup->geometry().top(), button.bottom() + 1);
        // Centres are whole pixels, so an odd and an even width can differ by one although the
        // popup is centred as well as it can be.
        QVERIFY(qAbs(popup->geometry().center().x() - button.center().x()) <= 1);
        QVERIFY(popup->pickerButton());
        QCOMPARE(popup->pickerButton()->iconName(), QString("colorpicker"));
        popup->close();
    }

    // The button starts out opaque white, which is what the refused rows expect to find unchanged,
    // with no signal. With alpha off, the leading 80 is read but the colour is made opaque, and
    // copying then writes six digits; with alpha on, it writes eight.
    void paste_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<int>("emitted");
        // With tracking, eight digits report the new opacity first, then the colour.
        QTest::newRow("alpha on, #80FF0000") << true << "#80FF0000" << true << QColor(255, 0, 0, 128) << "80ff0000" << 2;
        QTest::newRow("alpha off, 80ff0000") << false << "80ff0000" << true << QColor(255, 0, 0, 255) << "ff0000" << 1;
        QTest::newRow("alpha on, six digits keep the opacity") << true << "00ff00" << true << QColor(0, 255, 0, 255)
                                                               << "ff00ff00" << 1;
        QTest::newRow("five digits") << true << "ff000" << false << QColor(Qt::white) << "ffffffff" << 0;
        QTest::newRow("leading blank") << false << " ff0000" << false << QColor(Qt::white) << "ffffff" << 0;
        QTest::newRow("two hashes") << false << "##ff0000" << false << QColor(Qt::white) << "ffffff" << 0;
    }

    void paste()
    {
        QFETCH(bool, alpha);
        QFETCH(QString, clip);
        QFETCH(bool, reads);
        QFETCH(QColor, expected);
        QFETCH(QString, copied);
        QFETCH(int, emitted);
        CoConfigStore::setValue(TabKey, QString("rgb"));
        Host host;
        // Set before the popup opens, since the checks below expect the opacity slider and its
        // label to be visible exactly when alpha is enabled.
        host.button->setAlphaEnabled(alpha);
        host.button->setTracking(true);
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        Popup* popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->opacitySlider()->isVisible(), alpha);
        QCOMPARE(popup->opacityLabel()->isVisible(), alpha);

        QGuiApplication::clipboard()->setText(clip);
        QTest::mouseClick(popup->pasteButton(), Qt::LeftButton);
        QCOMPARE(popup->currentColor().rgba(), expected.rgba());
        // The preview writes eight digits even when alpha is off: the row with 80ff0000 and no
        // alpha shows "#ffff0000". The text on the clipboard differs, as it follows the alpha
        // setting.
        QCOMPARE(popup->preview()->text(), QLatin1Char('#') + toHexArgb(expected));
        QCOMPARE(rgbOf(popup).rgb(), expected.rgb());
        QCOMPARE(host.button->color().rgba(), expected.rgba());
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(popup->isVisible(), true);
        if (alpha) {
            QCOMPARE(popup->opacitySlider()->value(), expected.alpha());
            // The percentage is cut off, not rounded: alpha 128 gives 12800 / 255 = 50, and 255
            // gives 100.
            QCOMPARE(popup->opacityLabel()->text(), opacityText(expected.alpha() * 100 / 255));
        }

        // The clipboard still holds the pasted text, which can equal the text expected from
        // copying. Clearing it proves that the copy button wrote the result.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(popup->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        popup->close();
    }

    void opacitySlider()
    {
        Host host;
        host.button->setAlphaEnabled(true);
        host.button->setColor(QColor(0, 0, 255, 255));
        Popup* popup = host.open();
        QCOMPARE(popup->opacityLabel()->text(), opacityText(100));
        // 64 * 100 / 255 is 25 in whole numbers, hence the label. The slider works in alpha steps
        // from 0 to 255 and not in percent.
        popup->opacitySlider()->setValue(64);
        QCOMPARE(popup->currentColor(), QColor(0, 0, 255, 64));
        QCOMPARE(popup->opacityLabel()->text(), opacityText(25));
        // The opacity goes to the swatches too, so that a colour chosen from them afterwards
        // carries the alpha already set.
        for (PresetColorButton* swatch : popup->recommendedPage()->swatches())
            QCOMPARE(swatch->color().alpha(), 64);
        // Tracking is off: only OK hands the colour over.
        QCOMPARE(host.button->color(), QColor(0, 0, 255, 255));
        clickRole(popup, QDialogButtonBox::AcceptRole);
        QCOMPARE(host.button->color(), QColor(0, 0, 255, 64));
    }

    // How a colour travels for each event of the popup, with tracking off and on.
    void colourFlow_data()
    {
        // The action is a list of steps separated by blanks, carried out from left to right. The
        // column button is the button's colour after the last step, emitted counts its
        // colorChanged signals over the whole run, and open tells whether the popup is still
        // there.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QColor>("button");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<bool>("open");
        const QColor white(255, 255, 255);
        const QColor red(255, 0, 0);
        QTest::newRow("hover, tracking off: preview only") << "hover" << false << white << 0 << true;
        QTest::newRow("hover, tracking on: the button follows") << "hover" << true << red << 1 << true;
        // Two signals: the button turns red on hovering and white again on leaving. The Cancel and
        // Escape rows reach the same count, because restoring the old colour is itself a change
        // that has to be reported.
        QTest::newRow("hover then leave, tracking on: back") << "hover leave" << true << white << 2 << true;
        QTest::newRow("hover then OK, tracking off: unchanged") << "hover leave ok" << false << white << 0 << false;
        QTest::newRow("hover then Cancel, tracking on: restored") << "hover cancel" << true << white << 2 << false;
        QTest::newRow("hover then Escape, tracking on: restored") << "hover escape" << true << white << 2 << false;
        QTest::newRow("click a swatch, tracking off") << "click" << false << red << 1 << false;
        // This row and the next differ in tracking alone. An outside click hands nothing over and
        // restores nothing, so the button keeps what it had: white without tracking, red when
        // tracking has already passed the hover on.
        QTest::newRow("outside click, tracking off: edit lost") << "hover outside" << false << white << 0 << false;
        QTest::newRow("outside click, tracking on: edit stays") << "hover outside" << true << red << 1 << false;
        QTest::newRow("drag in the square then OK") << "drag ok" << false << QColor::fromHsv(0, 255, 255) << 1 << false;
        QTest::newRow("drag in the square then Cancel") << "drag cancel" << false << white << 0 << false;
    }

    void colourFlow()
    {
        QFETCH(QString, action);
        QFETCH(bool, tracking);
        QFETCH(QColor, button);
        QFETCH(int, emitted);
        QFETCH(bool, open);
        const bool drag = action.startsWith("drag");
        CoConfigStore::setValue(TabKey, QString(drag ? "hsv" : "preset1"));
        Host host;
        host.button->setTracking(tracking);
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        // Some steps close the popup, and it is deleted afterwards. The QPointer then turns null,
        // which the last check uses to tell a popup that is gone from one that is still open.
        QPointer<Popup> popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        PresetWidget* page = popup->recommendedPage();
        PresetColorButton* red = swatchOf(page, QColor(255, 0, 0));
        QVERIFY(red);
        // geometry() is in the coordinates of the swatch's parent, and hover() sends the point to
        // the page as it stands.
        const QPoint onRed = red->geometry().center();

        for (const QString& step : action.split(' ')) {
            if (step == "hover") {
                hover(page, onRed);
                QCOMPARE(popup->preview()->color().rgb(), QColor(255, 0, 0).rgb());
                hover(page, onRed + QPoint(1, 1)); // the same swatch: nothing more
            } else if (step == "leave") {
                leave(page);
                // Leaving the page brings back the committed colour, still the white the button
                // started with, because hovering commits nothing.
                QCOMPARE(popup->preview()->color(), QColor(255, 255, 255));
            } else if (step == "click") {
                QTest::mouseClick(red, Qt::LeftButton);
            } else if (step == "ok") {
                clickRole(popup, QDialogButtonBox::AcceptRole);
            } else if (step == "cancel") {
                clickRole(popup, QDialogButtonBox::RejectRole);
            } else if (step == "escape") {
                QTest::keyClick(popup, Qt::Key_Escape);
            } else if (step == "outside") {
                // A click outside a pop-up window closes it without OK or Cancel.
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(-30, popup->height() / 2));
                // The popup may have been deleted already or just hidden, so the pointer is tested
                // before it is used. The click was aimed 30 pixels to the left of the popup's
                // window.
                QTRY_VERIFY(!popup || !popup->isVisible());
            } else if (step == "drag") {
                SatValWidget* square = popup->hsvPage()->square();
                QTest::mousePress(square, Qt::LeftButton, Qt::NoModifier, QPoint(square->width() / 2, square->height() / 2));
                QTest::mouseMove(square, QPoint(square->width() - 1, 0));
                // This move states that the left button is held, which makes it part of a drag.
                // Its point, at x equal to the width and y 0, is the corner of full saturation and
                // full value, so hue 0 gives pure red.
                QMouseEvent move(QEvent::MouseMove, QPointF(square->width(), 0), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(square, &move);
                QTest::mouseRelease(square, Qt::LeftButton, Qt::NoModifier, QPoint(square->width(), 0));
                QCOMPARE(popup->currentColor(), QColor::fromHsv(0, 255, 255));
                // The popup already has the new colour, but without tracking the button must stay
                // white until OK. The row ending in Cancel depends on this to count no signals.
                QCOMPARE(host.button->color(), QColor(255, 255, 255));
            }
        }
        // Compared as RGB values, because the dragged colour is held as HSV and QColor treats
        // colours of different models as unequal.
        QCOMPARE(host.button->color().rgba(), button.rgba());
        QCOMPARE(changed.count(), emitted);
        if (open)
            QVERIFY(popup && popup->isVisible());
        else
            QTRY_VERIFY(!popup);
    }

    void rgbPage()
    {
        CoConfigStore::setValue(TabKey, QString("rgb"));
        Host host;
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        QPointer<Popup> popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        RGBTabWidget* page = popup->rgbPage();
        QCOMPARE(page->hexEdit()->text(), QString("ffffff"));

        // A wheel turn over a slider goes to the page's container, not the channel.
        QWheelEvent wheel(QPointF(10, 5), QPointF(page->slider(0)->mapToGlobal(QPoint(10, 5))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->slider(0), &wheel);
        QCOMPARE(page->slider(0)->value(), 255);

        page->hexEdit()->setFocus();
        // Selecting the old text lets the typed digits replace "ffffff" instead of being added to
        // it.
        page->hexEdit()->selectAll();
        QTest::keyClicks(page->hexEdit(), "00ff00");
        QCOMPARE(page->slider(1)->value(), 255);
        QCOMPARE(page->spinBox(1)->value(), 255);
        QCOMPARE(page->slider(0)->value(), 0);
        QCOMPARE(page->spinBox(0)->value(), 0);
        QCOMPARE(page->slider(2)->value(), 0);
        QCOMPARE(popup->preview()->color().rgb(), QColor(0, 255, 0).rgb());
        QCOMPARE(changed.count(), 0);

        // A spin box moves its slider and the hex text.
        page->spinBox(2)->setValue(0x40);
        QCOMPARE(page->slider(2)->value(), 0x40);
        QCOMPARE(page->hexEdit()->text(), QString("00ff40"));

        // Return in the hex field works like OK. It closes the popup and hands the colour over,
        // and the three edits made so far add up to one signal because tracking is off.
        QTest::keyClick(page->hexEdit(), Qt::Key_Return);
        QTRY_VERIFY(!popup);
        QCOMPARE(host.button->color().rgb(), QColor(0, 0xff, 0x40).rgb());
        QCOMPARE(changed.count(), 1);
    }

    void presetFileParts()
    {
        const QString path = m_dir.filePath("presets.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five lines give two groups, one for each line that holds colours. The lines starting
        // with # or ; and the blank one give none, and the word and the empty part between commas
        // are dropped. 1ffeedd keeps its low 24 bits, ffeedd, and abc is read as 000abc.
        file.write("# title\nff0000, word, 00ff00\n; 123456\n\n  1ffeedd , ,abc\n");
        // Closed before reading, so that the buffered text is on disk when readPresetFile() opens
        // the path for itself.
        file.close();
        const auto groups = PresetWidget::readPresetFile(path);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].size(), 2);
        QCOMPARE(groups[0][0], QColor(255, 0, 0));
        QCOMPARE(groups[0][1], QColor(0, 255, 0));
        // Bits above the low 24 are dropped; every colour is opaque.
        QCOMPARE(groups[1][0], QColor(0xff, 0xee, 0xdd));
        QCOMPARE(groups[1][1], QColor(0, 0x0a, 0xbc));
        // A file that does not exist gives a page without swatches and no error, so code that
        // takes a swatch from a page must allow for an empty list.
        PresetWidget missing(m_dir.filePath("none.ini"));
        QVERIFY(missing.swatches().isEmpty());
    }

    void shippedPresets()
    {
        PresetWidget recommended(":/res/coreutil/colorpreset1.ini");
        PresetWidget swatch(":/res/coreutil/colorpreset2.ini");
        // The checks below fit eight rows of fifteen, three hues with five shades each, followed
        // by five greys: 8 * 15 + 5 = 125. That is why index 5 starts the second hue, index 15 the
        // second row and index 120 the greys.
        QCOMPARE(recommended.swatches().size(), 125);
        QCOMPARE(swatch.swatches().size(), 130);
        recommended.show();
        // The positions compared below are settled once the page has been laid out, so it has to
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&recommended));
        const auto& s = recommended.swatches();
        QCOMPARE(s.at(0)->color(), QColor(0xff, 0xe6, 0xe6));
        QCOMPARE(s.at(4)->color(), QColor(0xff, 0, 0));
        // Light tints above the dark shades of the same three hues.
        QCOMPARE(s.at(15)->color(), QColor(0xe1, 0x08, 0x08));
        QCOMPARE(s.at(15)->x(), s.at(0)->x());
        QVERIFY(s.at(15)->y() > s.at(0)->y());
        QCOMPARE(s.at(5)->y(), s.at(0)->y());
        QVERIFY(s.at(5)->x() > s.at(4)->x());
        // Nine grid rows: the grey row last and alone.
        QSet<int> rows;
        // Counts distinct y positions, so swatches in one row must share exactly the same y to be
        // taken as one row.
        for (PresetColorButton* b : s)
            rows.insert(b->y());
        QCOMPARE(rows.size(), 9);
        QCOMPARE(s.at(120)->color(), QColor(255, 255, 255));
        QCOMPARE(s.at(124)->color(), QColor(0, 0, 0));
        QCOMPARE(s.at(120)->x(), s.at(0)->x());
        QCOMPARE(swatch.swatches().at(0)->color(), QColor(255, 255, 255));
        QCOMPARE(swatch.swatches().at(129)->color(), QColor(0x16, 0x0a, 0x47));
    }

    void presetHoverAndCheck()
    {
        PresetWidget page(":/res/coreutil/colorpreset1.ini");
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The committed colour is what the page falls back to when the pointer leaves. It is set
        // before the spy is attached and differs from the hovered red, so the two signals can be
        // told apart.
        page.setCommittedColor(QColor(0, 0, 255));
        QSignalSpy changed(&page, &PresetWidget::colorChanged);
        PresetColorButton* red = swatchOf(&page, QColor(255, 0, 0));
        hover(&page, red->geometry().center());
        // Two pixels further on lies the same swatch, so the count stays at one: a change of
        // swatch is reported, not each movement of the pointer.
        hover(&page, red->geometry().center() + QPoint(2, 2));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor(255, 0, 0));
        leave(&page);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<QColor>(), QColor(0, 0, 255));

        // The alpha of 40 is ignored in finding the matching swatch. Marking it is silent, as the
        // unchanged signal count at the end shows, so the popup can pass a colour to the page
        // without getting it back.
        page.setColor(QColor(255, 0, 0, 40));
        QVERIFY(red->isChecked());
        int checked = 0;
        for (PresetColorButton* b : page.swatches())
            checked += b->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
        QCOMPARE(changed.count(), 2);
    }

    void swatchAlphaShowsOnTheLowerRightHalf()
    {
        PresetWidget page(":/res/coreutil/colorpreset1.ini");
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        PresetColorButton* red = swatchOf(&page, QColor(255, 0, 0));
        page.setSwatchAlpha(128);
        QCOMPARE(red->color(), QColor(255, 0, 0, 128));
        const QImage face = red->grab().toImage();
        // Both points are a few pixels in from opposite corners, away from the border and from the
        // line between the halves. The upper left half shows the colour opaque, the lower right
        // half shows it with its alpha.
        const QColor upperLeft = face.pixelColor(4, 4);
        const QColor lowerRight = face.pixelColor(face.width() - 5, face.height() - 5);
        QCOMPARE(upperLeft.rgb(), QColor(255, 0, 0).rgb());
        // Half red over the light tile.
        QVERIFY2(lowerRight.green() > 90 && lowerRight.green() < 140 && lowerRight.red() > 240,
                 qPrintable(lowerRight.name()));
    }

    // The bar is 100 pixels high and grows upwards: the hue is (100 - y) * 360 / 100, so y 50
    // gives 180, and the value runs the same way up to 255. Positions above or below the bar count
    // as its nearest end.
    void hueAndValueBars_data()
    {
        QTest::addColumn<bool>("hue");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("expected");
        QTest::newRow("hue bar top edge") << true << 0 << 360;
        QTest::newRow("hue bar bottom edge") << true << 100 << 0;
        QTest::newRow("hue bar above clamps") << true << -40 << 360;
        QTest::newRow("hue bar below clamps") << true << 140 << 0;
        QTest::newRow("hue bar middle") << true << 50 << 180;
        QTest::newRow("value bar top edge") << false << 0 << 255;
        QTest::newRow("value bar bottom edge") << false << 100 << 0;
        QTest::newRow("value bar below clamps") << false << 300 << 0;
    }

    void hueAndValueBars()
    {
        QFETCH(bool, hue);
        QFETCH(int, y);
        QFETCH(int, expected);
        HueSlider hueBar;
        ValSlider valBar;
        ColorBar* bar = hue ? static_cast<ColorBar*>(&hueBar) : &valBar;
        bar->resize(24, 100);
        // The starting values differ from every expected result, so each press is a real change
        // and must give exactly one signal.
        bar->setValue(hue ? 90 : 100);
        bar->setTracking(true);
        // The two signals belong to different classes and the bar is chosen at run time, so they
        // are named as text. A wrong name would show up while running and not while compiling.
        QSignalSpy spy(bar, hue ? SIGNAL(hueChanged(int)) : SIGNAL(valChanged(int)));
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, y));
        QCOMPARE(bar->value(), expected);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), expected);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, y));
        // With tracking on, the press has already reported the value, so the release must not
        // report it a second time.
        QCOMPARE(spy.count(), 1);
    }

    void barWithoutTrackingEmitsOnRelease()
    {
        ValSlider bar;
        bar.resize(24, 100);
        bar.setValue(0);
        QSignalSpy spy(&bar, &ValSlider::valChanged);
        // The value is 0 already and y 100 stands for 0, so the press changes nothing. The two
        // moves go up to 255 and back, and they carry the left button so that the bar takes them
        // as a drag.
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QMouseEvent back(QEvent::MouseMove, QPointF(10, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &back);
        QCOMPARE(spy.count(), 0);
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
        // It ends where it started, yet it changed during the drag.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
    }

    void squareCorners()
    {
        SatValWidget square;
        square.resize(255, 255);
        square.setHue(120);
        QSignalSpy changed(&square, &SatValWidget::colorChanged);
        QSignalSpy selected(&square, &SatValWidget::colorSelected);
        // The square is 255 wide, so x 255 lies one pixel past its last column and gives
        // saturation 255, while y 0 gives value 255. A drag to the edge has to reach the full
        // colour and not stop at 254.
        QTest::mousePress(&square, Qt::LeftButton, Qt::NoModifier, QPoint(255, 0));
        QCOMPARE(square.color(), QColor::fromHsv(120, 255, 255));
        QCOMPARE(changed.count(), 1);
        QTest::mouseRelease(&square, Qt::LeftButton, Qt::NoModifier, QPoint(255, 0));
        // colorAt() works out the colour for a point without choosing it, so the square keeps the
        // corner colour that was pressed.
        QCOMPARE(square.colorAt(QPoint(0, 255)).value(), 0);
        QCOMPARE(square.colorAt(QPoint(0, 255)).hsvSaturation(), 0);
        // A double-click selects the colour of its first click.
        QTest::mouseDClick(&square, Qt::LeftButton, Qt::NoModifier, QPoint(255, 0));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<QColor>(), QColor::fromHsv(120, 255, 255));
        // The hue bar changes the square's hue, not its colour.
        square.onHueChanged(400);
        QCOMPARE(square.hue(), 360);
        QCOMPARE(square.color(), QColor::fromHsv(120, 255, 255));
    }

    void wheelImage()
    {
        HueSatWidget wheel;
        wheel.resize(255, 255);
        // The wheel has never been shown, so its picture is built explicitly before it is
        // examined.
        wheel.rebuildWheel();
        const QImage& image = wheel.wheelImage();
        QCOMPARE(image.size(), QSize(255, 255));
        // (255 - 1) / 2, which is both the radius and the coordinate of the centre.
        const int r = 127;
        QCOMPARE(QColor(image.pixel(r + 60, r)).hsvHue(), 0);
        // Image rows count downwards, so the point above the centre has the smaller y. Hue 90
        // there means that the hue runs anticlockwise from the right.
        QCOMPARE(QColor(image.pixel(r, r - 60)).hsvHue(), 90);
        QCOMPARE(QColor(image.pixel(r, r)).hsvSaturation(), 0);
        // The corners are about 179 pixels from the centre, beyond the radius of 127, so they are
        // left transparent and the background shows around the disc.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(254, 254)), 0);
        QCOMPARE(qAlpha(image.pixel(r + 60, r)), 255);
        // Outside the disc the saturation is full.
        QCOMPARE(wheel.colorAt(QPoint(254, 0)).hsvSaturation(), 255);

        QSignalSpy changed(&wheel, &HueSatWidget::colorChanged);
        wheel.onValChanged(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(qRed(wheel.wheelImage().pixel(r + 60, r)), 0);
        QCOMPARE(qGreen(wheel.wheelImage().pixel(r, r - 60)), 0);
        // The same value a second time is no change, so the count stays at one and bars and wheel
        // can be connected without signalling each other endlessly.
        wheel.onValChanged(0);
        QCOMPARE(changed.count(), 1);
    }

    // The wheel converts each hue and saturation once, not once a pixel; every pixel must still be
    // QColor::fromHsv's colour for its hue, saturation and value.
    void wheelColoursEqualQColors_data()
    {
        QTest::addColumn<int>("value");
        // Both ends of the range, their neighbours and some values in between, where a difference
        // in rounding would show.
        for (int v : {0, 1, 77, 128, 200, 254, 255})
            QTest::newRow(qPrintable(QString("value %1").arg(v))) << v;
    }

    void wheelColoursEqualQColors()
    {
        QFETCH(int, value);
        HueSatWidget wheel;
        wheel.resize(181, 181);
        wheel.setValue(value);
        wheel.rebuildWheel();
        const QImage& image = wheel.wheelImage();
        // The widget may be larger than asked (its minimum size); the wheel fills its square.
        const int r = (qMin(image.width(), image.height()) - 1) / 2;
        int checked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Pixels that are not fully opaque are passed over, because their stored colour is
                // affected by their alpha or they lie outside the disc.
                if (qAlpha(p) != 255)
                    continue;
                const int dx = x - r, dy = y - r;
                const int d = int(std::floor(std::sqrt(double(dx * dx + dy * dy)) + 0.5));
                const int angle = int(std::floor(std::atan2(double(dy), double(dx)) * 57.29577951308232 + 0.5));
                // Angles from atan2 grow clockwise here because y points down, so they are
                // subtracted from 360. Straight above the centre the angle is -90, and 450 % 360
                // gives hue 90; straight right gives 360, which is folded to 0. The saturation is
                // cut to a whole number: with r = 90, distance 45 gives 127.
                const QColor want = QColor::fromHsv((360 - angle) % 360, d * 255 / r, value);
                if (p != want.rgb())
                    QFAIL(qPrintable(QString("(%1, %2): %3 instead of %4").arg(x).arg(y).arg(p, 8, 16).arg(want.rgb(), 8, 16)));
                ++checked;
            }
        }
        // Makes sure that the loop really compared a disc and did not skip a transparent picture.
        // With r = 90 the area is about 25,400 pixels.
        QVERIFY(checked > 20000);
    }

    void tinyWheelKeepsItsColour()
    {
        HueSatWidget wheel;
        // The minimum size has to go first, or resize() would not make the wheel this small. At 2
        // by 2 pixels the radius (2 - 1) / 2 is 0, so a point cannot be turned into a saturation
        // and the click must leave the colour alone.
        wheel.setMinimumSize(0, 0);
        wheel.resize(2, 2);
        wheel.setColor(QColor(10, 20, 30));
        QSignalSpy changed(&wheel, &HueSatWidget::colorChanged);
        QTest::mouseClick(&wheel, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(wheel.color(), QColor(10, 20, 30));
        QCOMPARE(changed.count(), 0);
    }

    void pagesShowAGreyQuietly()
    {
        SelectionWidget hsv;
        WheelTabWidget wheel;
        QSignalSpy hsvChanged(&hsv, &SelectionWidget::colorChanged);
        QSignalSpy wheelChanged(&wheel, &WheelTabWidget::colorChanged);
        // A grey has no hue of its own, so the bar is moved off zero first to show that setColor()
        // puts it back to 0. Both spies are already attached, so these calls are also shown to be
        // silent.
        hsv.hueBar()->setValue(200);
        hsv.setColor(QColor(128, 128, 128, 40));
        wheel.setColor(QColor(128, 128, 128));
        QCOMPARE(hsv.hueBar()->value(), 0);
        QCOMPARE(hsv.square()->color().alpha(), 255);
        QCOMPARE(wheel.valueBar()->value(), 128);
        QCOMPARE(wheel.wheel()->value(), 128);
        QCOMPARE(hsvChanged.count(), 0);
        QCOMPARE(wheelChanged.count(), 0);
    }

    void pickOnPresetTabClosesThePopup()
    {
        CoConfigStore::setValue(TabKey, QString("preset1"));
        // The picture is as large as the screen, so a click at some point in the picker reads the
        // pixel at the same point in the picture.
        CoColorPickerPrivate::setInjectedPicture(injectedScreen(QGuiApplication::primaryScreen()->geometry().size()));
        Host host;
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        QSignalSpy started(host.button, &CoColorButton::pickerStarted);
        QSignalSpy finished(host.button, &CoColorButton::pickerFinished);
        QPointer<Popup> popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::mouseClick(popup->pickerButton(), Qt::LeftButton);
        // The popup is hidden while the picker is up, so that it does not cover the screen, but it
        // stays alive to receive the result.
        QVERIFY(!popup->isVisible());
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(openPicker());
        CoColorPicker* picker = openPicker();
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
        // The button takes the pick at once, even with tracking off; the popup closes after.
        QCOMPARE(host.button->color().rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(changed.count(), 1);
        QTRY_VERIFY(!popup);
        QCOMPARE(finished.count(), 1);
    }

    void pickOnHsvTabWaitsForOk()
    {
        CoConfigStore::setValue(TabKey, QString("hsv"));
        CoColorPickerPrivate::setInjectedPicture(injectedScreen(QGuiApplication::primaryScreen()->geometry().size()));
        Host host;
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        QPointer<Popup> popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::mouseClick(popup->pickerButton(), Qt::LeftButton);
        QTRY_VERIFY(openPicker());
        QTest::mouseClick(openPicker(), Qt::LeftButton, Qt::NoModifier, QPoint(310, 320));
        // On this page a pick is a step in editing and not the final choice, so the popup returns
        // with the green in it and the button hears nothing until the popup is accepted.
        QTRY_VERIFY(popup && popup->isVisible());
        QCOMPARE(popup->currentColor().rgb(), QColor(0, 255, 0).rgb());
        QCOMPARE(rgbOf(popup).rgb(), QColor(0, 255, 0).rgb());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(host.button->color(), QColor(255, 255, 255));
        popup->accept();
        QCOMPARE(host.button->color().rgb(), QColor(0, 255, 0).rgb());
        QCOMPARE(changed.count(), 1);
    }

    void escapeInThePickerBringsThePopupBack()
    {
        CoConfigStore::setValue(TabKey, QString("wheel"));
        CoColorPickerPrivate::setInjectedPicture(injectedScreen(QGuiApplication::primaryScreen()->geometry().size()));
        Host host;
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        QSignalSpy finished(host.button, &CoColorButton::pickerFinished);
        QPointer<Popup> popup = host.open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::mouseClick(popup->pickerButton(), Qt::LeftButton);
        QTRY_VERIFY(openPicker());
        QTest::keyClick(openPicker(), Qt::Key_Escape);
        QTRY_VERIFY(popup && popup->isVisible());
        // The finished signal also comes when the pick is given up. Whoever hid something at the
        // start relies on it to show it again.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(popup->currentColor(), QColor(255, 255, 255));
        popup->close();
    }

    void pickingTheCurrentColourDoesNothing()
    {
        CoConfigStore::setValue(TabKey, QString("rgb"));
        Host host;
        // With tracking on, a change in the popup would reach the button at once, so a count of
        // zero means that there was no change at all.
        host.button->setTracking(true);
        host.button->setColor(QColor(10, 20, 30));
        QSignalSpy changed(host.button, &CoColorButton::colorChanged);
        Popup* popup = host.open();
        popup->onPickerPicked(QColor(10, 20, 30));
        QCOMPARE(changed.count(), 0);
        // Alpha off: a picked colour is made opaque before it is compared.
        popup->onPickerPicked(QColor(10, 20, 30, 7));
        QCOMPARE(changed.count(), 0);
        popup->onPickerPicked(QColor(40, 50, 60));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rgbOf(popup), QColor(40, 50, 60));
        QCOMPARE(popup->preview()->color(), QColor(40, 50, 60));
        popup->close();
    }

    void pickerButtonCanBeTakenAway()
    {
        Popup popup;
        QVERIFY(!popup.pickerButton());
        popup.setPickerEnabled(true);
        // Guarded, because the button is deleted by the popup when the picker is turned off, and
        // the test has to see that happen.
        QPointer<CoIconButton> button = popup.pickerButton();
        QVERIFY(button);
        // In this role the button neither accepts nor rejects the box, so clicking it leaves the
        // popup's result open.
        QCOMPARE(popup.buttonBox()->buttonRole(button), QDialogButtonBox::ResetRole);
        popup.setPickerEnabled(false);
        QVERIFY(!popup.pickerButton());
        // The box has to let go of the button at once, although the object itself may be deleted a
        // little later, as the polling on the next line allows.
        QVERIFY(!popup.buttonBox()->buttons().contains(button.data()));
        QTRY_VERIFY(!button);
        QSignalSpy started(&popup, &Popup::pickerStarted);
        // Calling the slot directly stands for a click that arrives after the picker was turned
        // off; it must not start anything.
        popup.onPickerButtonClicked();
        QCOMPARE(started.count(), 0);
    }

    void popupsToHideFollowThePicker()
    {
        Host host;
        // A child of the window that lives on the stack. It is declared after host and so
        // destroyed first, which takes it off the window's list before the window deletes its
        // children.
        CoPopup other(&host.window, Qt::Tool);
        other.show();
        host.button->addPopupToHide(&other);
        QSignalSpy started(host.button, &CoColorButton::pickerStarted);
        QSignalSpy finished(host.button, &CoColorButton::pickerFinished);
        // The slots are called directly, so hiding and showing are tested without a real picker on
        // the screen.
        host.button->onPickerStarted();
        QVERIFY(!other.isVisible());
        QCOMPARE(started.count(), 1);
        host.button->onPickerFinished();
        QVERIFY(other.isVisible());
        QCOMPARE(finished.count(), 1);
    }

    void screenshots()
    {
        DMX_REQUIRE_XVFB();
        // The path is asked for one picture but used for its folder, as the child writes the other
        // pictures and regions.txt next to it.
        const QString folder = QFileInfo(TestSupport::screenshotPath(QStringLiteral("colortab-preset1.png"), m_dir.path())).path();
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), folder}));
        QFile note(folder + QStringLiteral("/regions.txt"));
        QVERIFY(note.open(QIODevice::ReadOnly | QIODevice::Text));
        int checked = 0;
        while (!note.atEnd()) {
            const QStringList f = QString::fromUtf8(note.readLine()).trimmed().split(' ');
            if (f.size() != 6)
                continue;
            // Both picker lines name the same picture, so seven regions are checked in six files.
            const QImage shot(folder + QStringLiteral("/colortab-%1.png").arg(f[0]));
            QVERIFY2(!shot.isNull(), qPrintable(f[0]));
            const QRect region(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
            QVERIFY2(shot.rect().contains(region), qPrintable(f[0]));
            const int near = TestSupport::pixelsNear(shot, region, QColor(f[5]), 24);
            // At least nine tenths of the region must be near the colour, written as a product to
            // stay in whole numbers. An 8 by 8 swatch needs 58 of its 64 pixels, the 4 by 4 patch
            // on the wheel 15 of 16.
            QVERIFY2(near * 10 >= region.width() * region.height() * 9,
                     qPrintable(QStringLiteral("%1: %2 of %3 near %4").arg(f[0]).arg(near).arg(region.width() * region.height()).arg(f[5])));
            ++checked;
        }
        // Five tabs and two picker regions. Malformed lines are skipped above, so this count is
        // what reveals a missing or damaged one; a new region in runChild() has to be added here.
        QCOMPARE(checked, 7);
    }
};

int main(int argc, char** argv)
{
    // One program serves both roles: normally it runs the tests, and when started with ChildSwitch
    // it runs runChild() on the given folder.
    return TestSupport::mainWithScreenshotChild<TestColorButton>(argc, argv, ChildSwitch, runChild);
}

#include "tst_colorbutton.moc"
