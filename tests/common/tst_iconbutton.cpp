/*
 * Tests CoIconButton's choice of image, colour, size and text layout, with short checks of
 * CoAbstractButton and CoClickableLabel at the end. initTestCase writes small pictures and a
 * colour definition file into a temporary folder, and the later tests build their buttons from
 * these by icon name. An icon with a plain "_ico" picture is tinted with colours from the
 * definitions; one without it uses a separate picture per state. The fixture colours are plain and
 * distinct, so a single pixel shows which picture or colour was used. Sizes that depend on the
 * font are checked as differences between two buttons or against QFontMetrics.
 */
#include "common/graphics/PictureFile.h"
#include "common/shell/LangTable.h"
#include "common/widgets/CoAbstractButton.h"
#include "common/widgets/CoClickableLabel.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "image/Image.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {
// With halfTransparent, column 0 gets alpha 100 and the rest stays opaque, so one picture covers
// both cases. QVERIFY returns from this helper only: a failed save is recorded as a test failure,
// but the caller runs on.
void writeImage(const QString& path, const QSize& size, const QColor& color, bool halfTransparent = false)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    if (halfTransparent) {
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(0, y, qRgba(color.red(), color.green(), color.blue(), 100));
    }
    QVERIFY(image.save(path));
}

void writeText(const QString& path, const QByteArray& text)
{
    // The file is flushed and closed when it goes out of scope, so the text is complete on disk
    // once this returns.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Gives the abstract button a solid red face, which countColor can then find or miss in a grabbed
// picture.
class FaceButton : public CoAbstractButton {
public:
    using CoAbstractButton::CoAbstractButton;
    void drawContent(QPainter* painter, const QRectF& rect) override { painter->fillRect(rect, Qt::red); }
};

// Counts fully opaque pixels of the colour; the alpha in rgb itself is ignored.
int countColor(const QImage& image, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) && qAlpha(image.pixel(x, y)) == 255)
                ++n;
    return n;
}

// Scans column by column, so the first hit is the leftmost one. Returns -1 if the colour is
// absent.
int firstColumnWith(const QImage& image, QRgb rgb)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                return x;
    return -1;
}
}

class TestIconButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void colorTables();
    void translucentColourRejected();
    void tintedStatePixmaps();
    void explicitColourWins();
    void stateImageFallbacks();
    void hiDpiOnlyTintSourceUsesStateImages();
    void missingIconIsEmpty();
    void textLinesAndSizes();
    void automaticSpacing();
    void stretchOutCentresIcon();
    void twoLineElisionAndToolTip();
    void colourSetNeedsTintMode();
    void toolTipFromCaption();
    void pixmapIcons();
    void abstractButtonLook();
    void clickableLabel();

private:
    // Lives as long as the test object and removes the folder with it; the tests only read from it
    // after initTestCase.
    QTemporaryDir m_dir;
};

void TestIconButton::initTestCase()
{
    // An icon folder's pictures go through the picture reader, which a test links on its own.
    PictureFile::setReader(&IMG::loadImage);
    PictureFile::setSizeReader(&IMG::imageSize);
    QVERIFY(m_dir.isValid());
    const QString f = m_dir.path();
    // There is no "state_ico.png", which keeps this icon out of tint mode, and no hover, pressed
    // or disabled picture, which stateImageFallbacks relies on.
    writeImage(f + "/state_nor.png", QSize(16, 16), Qt::red);
    writeImage(f + "/state_sel.png", QSize(16, 16), Qt::blue);
    // Only this source has the translucent column; "tint_sel" is opaque throughout, so column 0
    // tells which of the two was tinted.
    writeImage(f + "/tint_ico.png", QSize(20, 10), Qt::black, true);
    writeImage(f + "/tint_sel.png", QSize(20, 10), Qt::white);
    // Exists only as "@2x", without a plain "hidpi_ico.png".
    writeImage(f + "/hidpi_ico@2x.png", QSize(32, 32), Qt::black);
    writeImage(f + "/hidpi_nor.png", QSize(16, 16), Qt::green);
    writeText(f + "/theme.define",
              "# test colours\n"
              "ICO_NOR_COLOR = #ff0000\n"
              "ICO_HOV_COLOR = #00ff00\n"
              "ICO_PRE_COLOR = #0000ff\n"
              "ICO_DIS_COLOR = #808080\n"
              "ICO_SEL_COLOR = #ffff00\n"
              "ICO_SEL_DIS_COLOR = #101010\n"
              "APPLY_ICO_NOR_COLOR = #80ff0000\n"
              "TAB_ICO_NOR_COLOR = ff0000\n");
    // The last two entries are malformed, one translucent and one without '#', and false is
    // expected here. The well-formed colours are loaded all the same, and the tests below use
    // them.
    QVERIFY(!loadIconColorDefines(f + "/theme.define"));
}

void TestIconButton::colorTables()
{
    const QVector<QRgb> plain = iconColorTable(QString());
    QCOMPARE(plain.size(), 8);
    // The table holds the four unselected states and then the four selected ones in the same
    // order, so entry i + 4 is the selected form of entry i.
    QCOMPARE(plain[0], qRgb(255, 0, 0));
    QCOMPARE(plain[4], qRgb(255, 255, 0));
    // Undefined selected states borrow the unselected colours; a defined one is kept.
    QCOMPARE(plain[5], plain[1]);
    QCOMPARE(plain[6], plain[2]);
    QCOMPARE(plain[7], qRgb(16, 16, 16));
    // A set without its own keys is magenta: a missing definition stays visible.
    const QVector<QRgb> box = iconColorTable(QStringLiteral("BOX"));
    QCOMPARE(box[0], 0xFFFF00FFu);
    QCOMPARE(box[5], 0xFFFF00FFu);
}

void TestIconButton::translucentColourRejected()
{
    // A rejected colour counts as undefined: both sets fall back to opaque magenta, not to the
    // plain set's red.
    QCOMPARE(iconColorTable(QStringLiteral("APPLY"))[0], 0xFFFF00FFu);
    QCOMPARE(iconColorTable(QStringLiteral("TAB"))[0], 0xFFFF00FFu);
}

void TestIconButton::tintedStatePixmaps()
{
    CoIconButton button;
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("tint"));
    QVERIFY(button.isTintMode());
    QCOMPARE(button.iconSize(), QSize(20, 10));
    const QImage normal = button.statePixmap(CoIconButton::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(normal.pixel(5, 5), qRgba(255, 0, 0, 255));
    // Alpha is kept while the colour changes.
    QCOMPARE(qAlpha(normal.pixel(0, 5)), 100);
    QCOMPARE(normal.pixel(0, 5) & 0xFFFFFF, 0xFF0000u);
    // The selected states tint the selected source.
    const QImage selected = button.statePixmap(CoIconButton::Selected).toImage();
    // Opaque at column 0, where "tint_ico" has alpha 100, so the source was "tint_sel"; the yellow
    // is the selected colour.
    QCOMPARE(selected.pixel(0, 5), qRgba(255, 255, 0, 255));

    CoIconButton folded;
    folded.setIconFolder(m_dir.path());
    folded.setIconName(QStringLiteral("tint"));
    // With state option 0 the selected state looks like the normal one: red from "tint_ico", not
    // yellow.
    folded.setStateOption(0);
    QCOMPARE(folded.statePixmap(CoIconButton::Selected).toImage().pixel(5, 5), qRgba(255, 0, 0, 255));
}

void TestIconButton::explicitColourWins()
{
    CoIconButton button;
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("tint"));
    // The property replaces the theme's red for the normal state alone; hover below still gets its
    // green from the definitions.
    button.setProperty("iconColorNor", QColor(Qt::cyan));
    QCOMPARE(button.statePixmap(CoIconButton::Normal).toImage().pixel(5, 5), QColor(Qt::cyan).rgba());
    QCOMPARE(button.statePixmap(CoIconButton::Hover).toImage().pixel(5, 5), qRgba(0, 255, 0, 255));
}

void TestIconButton::stateImageFallbacks()
{
    CoIconButton button;
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("state"));
    QVERIFY(!button.isTintMode());
    QCOMPARE(button.iconSize(), QSize(16, 16));
    button.setCheckable(true);
    button.resize(40, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Unchecked with no "_hov" image: hover draws the normal image.
    button.setAttribute(Qt::WA_UnderMouse, true);
    QCOMPARE(button.paintState(), int(CoIconButton::Normal));
    // Checked under the mouse: no "_sel_hov", so the selected image.
    button.setChecked(true);
    QCOMPARE(button.paintState(), int(CoIconButton::Selected));
    const QImage image = button.grab().toImage();
    // The blue 16 x 16 picture must be there in full, at least 256 pixels. At a higher pixel ratio
    // the grab has more, hence no exact count.
    QVERIFY(countColor(image, qRgb(0, 0, 255)) >= 16 * 16);
    button.setEnabled(false);
    // No "_sel_dis" nor "_dis": selected, then normal.
    QCOMPARE(button.paintState(), int(CoIconButton::Selected));
}

void TestIconButton::hiDpiOnlyTintSourceUsesStateImages()
{
    CoIconButton button;
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("hidpi"));
    // The "@2x" file alone does not switch tint mode on. Size and colour then come from
    // "hidpi_nor.png": 16 x 16 and green, not 32 x 32 and black.
    QVERIFY(!button.isTintMode());
    QCOMPARE(button.iconSize(), QSize(16, 16));
    QCOMPARE(button.statePixmap(CoIconButton::Normal).toImage().pixel(3, 3), qRgba(0, 255, 0, 255));
}

void TestIconButton::missingIconIsEmpty()
{
    CoIconButton button;
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("nothing"));
    // An unknown name gives a size of 0 x 0, not the invalid -1 x -1 of a default QSize.
    QCOMPARE(button.iconSize(), QSize(0, 0));
    QVERIFY(button.statePixmap(CoIconButton::Normal).isNull());
    button.resize(30, 30);
    button.grab(); // painting without images must work
}

void TestIconButton::textLinesAndSizes()
{
    CoIconButton iconOnly;
    iconOnly.setIconFolder(m_dir.path());
    iconOnly.setIconName(QStringLiteral("state"));
    iconOnly.setIconPosition(CoIconButton::iconTop);

    CoIconButton hidden;
    hidden.setIconFolder(m_dir.path());
    hidden.setIconName(QStringLiteral("state"));
    hidden.setIconPosition(CoIconButton::iconTop);
    hidden.setText(QStringLiteral("some text"));
    // Zero lines take the text out of the layout, so the hint equals that of a button which never
    // had a text.
    hidden.setTextMaxLines(0);
    QCOMPARE(hidden.sizeHint(), iconOnly.sizeHint());

    // Set to the empty text: one line is still reserved.
    CoIconButton empty;
    empty.setIconFolder(m_dir.path());
    empty.setIconName(QStringLiteral("state"));
    empty.setIconPosition(CoIconButton::iconTop);
    // Calling setText at all is what counts here: iconOnly, which never had the call, reserves no
    // line.
    empty.setText(QString());
    const QFontMetrics fm(empty.font());
    // One text line plus the automatic gap of half a line: with a font height of 16, 16 + 8 = 24
    // pixels more.
    QCOMPARE(empty.sizeHint().height() - iconOnly.sizeHint().height(), fm.height() + fm.height() / 2);
}

void TestIconButton::automaticSpacing()
{
    const QString text = QStringLiteral("Viewer");
    CoIconButton automatic;
    automatic.setIconFolder(m_dir.path());
    automatic.setIconName(QStringLiteral("state"));
    automatic.setText(text);
    CoIconButton none;
    none.setIconFolder(m_dir.path());
    none.setIconName(QStringLiteral("state"));
    none.setText(text);
    // An explicit 0 turns the automatic gap off, so the difference between two otherwise equal
    // buttons is the gap alone.
    none.setSpacing(0);
    const QFontMetrics fm(automatic.font());
    // With the text beside the icon, the gap is one average character width.
    QCOMPARE(automatic.sizeHint().width() - none.sizeHint().width(), fm.averageCharWidth());

    automatic.setIconPosition(CoIconButton::iconTop);
    none.setIconPosition(CoIconButton::iconTop);
    const int h = qMax(fm.boundingRect(text).height(), fm.height());
    // With the icon on top, the gap is half the text height in whole pixels, so a height of 17
    // gives 8.
    QCOMPARE(automatic.sizeHint().height() - none.sizeHint().height(), h / 2);
}

void TestIconButton::stretchOutCentresIcon()
{
    auto iconColumn = [this](CoIconButton::StretchMode mode) {
        CoIconButton button;
        button.setIconFolder(m_dir.path());
        button.setIconName(QStringLiteral("state"));
        button.setText(QStringLiteral("ab"));
        button.setStretch(mode);
        // No padding or border, so the spare room is exactly what we add.
        button.setStyleSheet(QStringLiteral("CoIconButton { border: none; padding: 0px; margin: 0px; }"));
        // Read after the style sheet is set, as the hint depends on the padding and border it
        // removes.
        const QSize hint = button.sizeHint();
        // 11 spare pixels, an odd number on purpose for the check below: stretchOut puts 11 / 2 =
        // 5 of them before the icon.
        button.setFixedSize(hint.width() + 11, hint.height());
        return firstColumnWith(button.grab().toImage(), qRgb(255, 0, 0));
    };
    const int none = iconColumn(CoIconButton::stretchNone);
    const int out = iconColumn(CoIconButton::stretchOut);
    // Makes sure the red icon was found at all; otherwise two results of -1 would be compared.
    QVERIFY(none >= 0);
    QCOMPARE(out - none, 5);
}

void TestIconButton::twoLineElisionAndToolTip()
{
    QImage canvas(10, 10, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    const QFontMetrics fm(painter.font());
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    // Room for two words per line, so two lines cannot hold the eight words and the last one must
    // be cut.
    const int width = fm.horizontalAdvance(QStringLiteral("alpha beta"));
    bool elided = false;
    const QString result = CoIconButton::elideMultiLineText(&painter, text, width, 2, Qt::ElideRight, &elided);
    QVERIFY(elided);
    const QStringList lines = result.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // The cut shows as a single ellipsis character at the end of the last line.
    QVERIFY(lines.at(1).endsWith(QChar(0x2026)));
    // A text that fits is left alone.
    QCOMPARE(CoIconButton::elideMultiLineText(&painter, QStringLiteral("alpha"), width, 2, Qt::ElideRight, &elided),
             QStringLiteral("alpha"));
    // The same variable was true after the first call, so this shows that the function clears it
    // when the text fits.
    QVERIFY(!elided);
    painter.end();

    CoIconButton button;
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("state"));
    button.setIconPosition(CoIconButton::iconTop);
    button.setTextMaxLines(2);
    button.setText(QStringLiteral("Save && close this long document now"));
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Paints the button once before the elision state is read.
    button.grab();
    QVERIFY(button.isTextElided());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&button, &help);
    // An elided button without a tool tip of its own shows its full text, with the mnemonic escape
    // "&&" turned into a plain "&". QTRY_COMPARE waits, because the tip may appear a little later.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Save & close this long document now"));
    // The tip is global to the application and would otherwise stay on for the tests that follow.
    QToolTip::hideText();
}

void TestIconButton::colourSetNeedsTintMode()
{
    CoIconButton button;
    button.useBoxColorSet();
    // Without a tintable icon the call changes nothing, and it is not remembered either: it has to
    // be made again once the icon is set.
    QCOMPARE(button.colorSetName(), QString());
    button.setIconFolder(m_dir.path());
    button.setIconName(QStringLiteral("tint"));
    button.useBoxColorSet();
    QCOMPARE(button.colorSetName(), QStringLiteral("BOX"));
    // The set chosen by the call is kept apart from the style property, which stays empty.
    QCOMPARE(button.property("iconColorSet").toString(), QString());
    // The definitions have no BOX keys, so the icon is tinted magenta; this shows the set is
    // really in use.
    QCOMPARE(button.statePixmap(CoIconButton::Normal).toImage().pixel(5, 5), 0xFFFF00FFu);
}

void TestIconButton::toolTipFromCaption()
{
    CoIconButton button;
    button.setToolTip(QStringLiteral("Load && save"));
    QCOMPARE(button.toolTip(), QStringLiteral("Load & save"));
    // No tool tip and nothing elided: no tip is shown.
    CoIconButton plain;
    plain.setText(QStringLiteral("x"));
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QVERIFY(QApplication::sendEvent(&plain, &help));
    // The event was handled, as sendEvent returned true, yet it is left ignored, which tells Qt
    // that there is no tip here.
    QVERIFY(!help.isAccepted());
}

void TestIconButton::pixmapIcons()
{
    QPixmap normal(8, 8);
    normal.fill(Qt::red);
    QPixmap disabled(8, 8);
    disabled.fill(Qt::gray);
    CoIconButton fixed;
    fixed.setIconPixmaps(normal, disabled, QSize(12, 12));
    // The size passed in wins over the 8 x 8 pixels of the pixmaps.
    QCOMPARE(fixed.iconSize(), QSize(12, 12));
    fixed.setEnabled(false);
    QCOMPARE(fixed.paintState(), int(CoIconButton::Disabled));
    fixed.setCheckable(true);
    fixed.setChecked(true);
    // No fallback to the selected image here, unlike the file icon in stateImageFallbacks, which
    // has no disabled picture.
    QCOMPARE(fixed.paintState(), int(CoIconButton::SelectedDisabled));

    CoIconButton tinted;
    // A single pixmap serves as a tint source: its red is replaced by the theme's hover green
    // below.
    tinted.setIconPixmap(normal);
    QVERIFY(tinted.isTintMode());
    QCOMPARE(tinted.iconSize(), QSize(8, 8));
    QCOMPARE(tinted.statePixmap(CoIconButton::Hover).toImage().pixel(1, 1), qRgba(0, 255, 0, 255));
}

void TestIconButton::abstractButtonLook()
{
    FaceButton button;
    QCOMPARE(button.sizeHint(), QSize(66, 24));
    button.setCompact();
    // Compact mode narrows the button from 66 to 32 and leaves the height at 24.
    QCOMPARE(button.sizeHint(), QSize(32, 24));
    QCOMPARE(button.minimumSize(), QSize(24, 24));
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    button.resize(40, 24);
    // A loose bound: the button has 40 x 24 = 960 pixels, and the frame takes an unstated share of
    // them.
    QVERIFY(countColor(button.grab().toImage(), qRgb(255, 0, 0)) > 100);
    button.setEnabled(false);
    // Disabled: only the frame, faded; no face.
    QCOMPARE(countColor(button.grab().toImage(), qRgb(255, 0, 0)), 0);
}

void TestIconButton::clickableLabel()
{
    CoClickableLabel label;
    QSignalSpy spy(&label, &CoClickableLabel::clicked);
    // Sends a press and a release to the label, which is never shown; together they must give one
    // signal.
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestIconButton)
#include "tst_iconbutton.moc"
