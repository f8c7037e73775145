// The screen colour picker on an injected screen picture, and the magnifier on its own.
#include "common/pickers/CoColorMagnifier.h"
#include "common/pickers/CoColorPicker.h"
#include "common/platform/CoColorPickerPrivate.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The tests compare the picker's geometry with this rectangle after setScreen(0), so screen 0 has
// to be the primary screen.
QRect screenGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// A blue screen with a red square at 100..139 and a grey ramp along row 0.
QImage screenPicture()
{
    // The picture has the size of the screen, so a position in the picker window is also the pixel
    // to look up here. The tests probe as far as (300, 300), so the screen has to reach beyond
    // that.
    QImage picture(screenGeometry().size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 0, 255));
    for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 140; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    // Written last, so the ramp replaces the blue of row 0. The mask wraps the grey after 256
    // columns: x = 37 gives 37, x = 256 gives 0 again.
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 0, qRgb(x & 0xff, x & 0xff, x & 0xff));
    return picture;
}

} // namespace

// QtTest runs the private slots one by one, with init() and cleanup() around each test or data
// row; a slot ending in _data fills the table for the test it is named after. The pickers work on
// the injected picture, so the expected colours do not depend on the desktop.
class TestColorPicker : public QObject {
    Q_OBJECT

private slots:
    // Must happen before a test builds its picker. cleanup() hands over a null image so that the
    // picture does not carry over to the next test.
    void init() { CoColorPickerPrivate::setInjectedPicture(screenPicture()); }
    void cleanup() { CoColorPickerPrivate::setInjectedPicture(QImage()); }

    void clickPicksThePixel_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<QString>("readout");
        QTest::newRow("inside the red square") << QPoint(120, 110) << QColor(255, 0, 0) << "0xff0000";
        QTest::newRow("its top left pixel") << QPoint(100, 100) << QColor(255, 0, 0) << "0xff0000";
        // x = 99 and x = 100 straddle the left edge of the square, so an offset of one pixel
        // either way makes one of these rows fail.
        QTest::newRow("just left of it") << QPoint(99, 100) << QColor(0, 0, 255) << "0x0000ff";
        // 37 is 0x25, and neighbouring columns differ by one grey level, so this row also catches
        // a wrong x.
        QTest::newRow("a grey of the top row") << QPoint(37, 0) << QColor(37, 37, 37) << "0x252525";
    }

    void clickPicksThePixel()
    {
        QFETCH(QPoint, pos);
        QFETCH(QColor, expected);
        QFETCH(QString, readout);
        auto* picker = new CoColorPicker;
        // Closing deletes the picker through this attribute, so it must live on the heap; one on
        // the stack would be destroyed twice.
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setScreen(0);
        QCOMPARE(picker->geometry(), screenGeometry());
        QSignalSpy picked(picker, &CoColorPicker::picked);
        QSignalSpy closed(picker, &CoColorPicker::closed);
        // Notes 0 for closed and 1 for picked, because two separate spies cannot tell which signal
        // came first.
        QList<int> order;
        connect(picker, &CoColorPicker::closed, this, [&order] { order << 0; });
        connect(picker, &CoColorPicker::picked, this, [&order] { order << 1; });
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QVERIFY(picker->hasGrabber());
        QVERIFY(picker->magnifier()->isVisible());
        // Taken before the click, as closing disposes of the picker. QPointer turns null when the
        // magnifier is deleted, where a plain pointer would dangle.
        QPointer<CoColorMagnifier> magnifier = picker->magnifier();
        // Press and release are delivered inside this call, so the signals can be counted without
        // waiting.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, pos);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).value<QColor>().rgba(), expected.rgba());
        // Still readable after the close, because WA_DeleteOnClose deletes later through the event
        // loop.
        QCOMPARE(magnifier->readout(), readout);
        QCOMPARE(closed.count(), 1);
        // It closes first and reports the colour right after.
        QCOMPARE(order, (QList<int>{0, 1}));
        QVERIFY(!magnifier->isVisible());
        // Spins the event loop until the deferred deletion of the picker has taken the magnifier
        // with it.
        QTRY_VERIFY(!magnifier);
    }

    void movesUpdateTheMagnifier()
    {
        CoColorPicker picker;
        picker.setScreen(0);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QMouseEvent move(QEvent::MouseMove, QPointF(105, 105), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &move);
        QCOMPARE(picker.magnifier()->color().rgb(), QColor(255, 0, 0).rgb());
        const QImage& image = picker.magnifier()->image();
        QCOMPARE(image.size(), QSize(11, 11));
        // Five pixels each side of the hot spot: 100..110 are red, so the whole square is.
        QCOMPARE(QColor(image.pixel(0, 0)).rgb(), QColor(255, 0, 0).rgb());
        // Around (102, 102) the image covers 97..107 both ways: image pixel 0 is screen pixel 97,
        // still blue, and image pixel 3 is screen pixel 100, the first red one.
        QMouseEvent edge(QEvent::MouseMove, QPointF(102, 102), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &edge);
        QCOMPARE(QColor(picker.magnifier()->image().pixel(0, 0)).rgb(), QColor(0, 0, 255).rgb());
        QCOMPARE(QColor(picker.magnifier()->image().pixel(3, 3)).rgb(), QColor(255, 0, 0).rgb());
    }

    void offScreenPixelsStayBlack()
    {
        CoColorPicker picker;
        picker.setScreen(0);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // Image columns 0..4 stand for x = -5..-1, left of the screen, and column 5 for x = 0. Row
        // 5 is y = 50, where the picture is blue, so black there means a pixel from outside.
        picker.grabAt(QPoint(0, 50));
        const QImage& image = picker.magnifier()->image();
        for (int x = 0; x < 5; ++x)
            QCOMPARE(QColor(image.pixel(x, 5)).rgb(), QColor(0, 0, 0).rgb());
        QCOMPARE(QColor(image.pixel(5, 5)).rgb(), QColor(0, 0, 255).rgb());
    }

    void magnifierFlipsAtTheEdges()
    {
        CoColorPicker picker;
        picker.setScreen(0);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        CoColorMagnifier* m = picker.magnifier();
        const QRect screen = screenGeometry();
        picker.grabAt(QPoint(200, 200));
        QCOMPARE(m->pos(), QPoint(200 + 32, 200));
        picker.grabAt(QPoint(screen.width() - 3, 200));
        // To the right it would run off the screen, so it flips to the left with the same gap of
        // 32. With a screen 800 wide and a magnifier 60 wide, x is 800 - 3 - 60 - 32 = 705.
        QCOMPARE(m->x(), screen.width() - 3 - m->width() - 32);
        picker.grabAt(QPoint(200, screen.height() - 3));
        QCOMPARE(m->x(), 232);
        // Near the bottom the magnifier is only pushed up until it fits; x keeps the usual offset,
        // 200 + 32.
        QCOMPARE(m->y(), screen.bottom() - m->height());
        // Beyond the window the point is clamped.
        picker.grabAt(QPoint(screen.width() + 50, screen.height() + 50));
        // 50 pixels too far counts as the last column, width - 1, and the flip is worked out from
        // there.
        QCOMPARE(m->x(), screen.width() - 1 - m->width() - 32);
    }

    void escapeClosesWithoutAPick()
    {
        auto* picker = new CoColorPicker;
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setScreen(0);
        QSignalSpy picked(picker, &CoColorPicker::picked);
        QSignalSpy closed(picker, &CoColorPicker::closed);
        // Shows that the cancelled picker is deleted too, not just hidden.
        QPointer<CoColorPicker> guard = picker;
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QTest::keyClick(picker, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(picked.count(), 0);
        QTRY_VERIFY(!guard);
    }

    // Without setScreen() and show() the screen rectangle is empty, and grabAt() must leave both
    // the position and the readout of the magnifier alone.
    void neverShownPickerIgnoresMoves()
    {
        CoColorPicker picker;
        QVERIFY(picker.screenRect().isEmpty());
        const QPoint before = picker.magnifier()->pos();
        picker.grabAt(QPoint(120, 120));
        QCOMPARE(picker.magnifier()->pos(), before);
        QCOMPARE(picker.magnifier()->readout(), QString());
    }

    void pickerPaintsTheScreenBehindIt()
    {
        CoColorPicker picker;
        picker.setScreen(0);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // grab() renders the widget itself, so the red and blue found here were painted by the
        // picker and are not the desktop showing through.
        const QImage face = picker.grab().toImage();
        QCOMPARE(face.pixelColor(120, 120).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(face.pixelColor(300, 300).rgb(), QColor(0, 0, 255).rgb());
        // Hiding alone, without a close, has to release the grab.
        picker.hide();
        QVERIFY(!picker.hasGrabber());
    }

    void magnify_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("redColumns");
        // The expected count is the two red source columns times the zoom: 2 x 1 here, 2 x 2 in
        // the next row.
        QTest::newRow("zoom 1: 11 pixels across, each one wide") << 1.0 << 2;
        QTest::newRow("zoom 2: 6 pixels across, each about two wide") << 2.0 << 4;
    }

    void magnify()
    {
        QFETCH(double, zoom);
        QFETCH(int, redColumns);
        QWidget parent;
        parent.resize(400, 300);
        CoColorMagnifier magnifier(&parent);
        // A child widget reports isVisible() only while its parent is shown, so the checks below
        // need this.
        parent.show();
        // White with two red columns, 9 and 10.
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        for (int y = 0; y < 40; ++y)
            for (int x = 9; x < 11; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        // The first point is the source pixel, the second the place on the parent. Hence the
        // readout is the red of (9, 20) and the position is (50 + 32, 60).
        magnifier.magnify(image, QPoint(9, 20), zoom, QPoint(50, 60));
        QVERIFY(magnifier.isVisible());
        QCOMPARE(magnifier.image().size(), QSize(11, 11));
        QCOMPARE(magnifier.readout(), QString("0xff0000"));
        QCOMPARE(magnifier.pos(), QPoint(82, 60));
        int red = 0;
        // White has a red channel of 255 as well, so green must be 0 for a column to count as red.
        for (int x = 0; x < 11; ++x)
            red += QColor(magnifier.image().pixel(x, 5)).red() == 255 && QColor(magnifier.image().pixel(x, 5)).green() == 0;
        // Scaling may gain or lose a column at the edge, so zoom 2 accepts 3 to 5.
        QVERIFY2(qAbs(red - redColumns) <= 1, qPrintable(QString::number(red)));
        // The image has columns 0..39, so 40 and -1 are the first ones outside on either side;
        // both hide the magnifier.
        magnifier.magnify(image, QPoint(40, 3), zoom, QPoint(50, 60));
        QVERIFY(!magnifier.isVisible());
        magnifier.magnify(image, QPoint(-1, 3), zoom, QPoint(50, 60));
        QVERIFY(!magnifier.isVisible());
    }

    void magnifierLooks()
    {
        CoColorMagnifier magnifier;
        QCOMPARE(magnifier.sizeHint().width(), 60);
        QVERIFY(magnifier.sizeHint().height() > 60);
        // Mouse events pass through to the widget below, so the magnifier cannot swallow a click
        // meant for the picker.
        QVERIFY(magnifier.testAttribute(Qt::WA_TransparentForMouseEvents));
        // Returns the magnifier's own image by reference; it is filled in place before refresh()
        // and the grab use it.
        QImage& image = magnifier.prepareImage(2.0);
        QCOMPARE(image.size(), QSize(21, 21));
        image.fill(QColor(255, 0, 0));
        magnifier.refresh(QPoint(10, 10), QRect(0, 0, 500, 500));
        magnifier.resize(magnifier.sizeHint());
        const QImage face = magnifier.grab().toImage();
        // The readout strip is filled with the centre colour.
        QCOMPARE(face.pixelColor(2, face.height() - 2).rgb(), QColor(255, 0, 0).rgb());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TestColorPicker)
#include "tst_colorpicker.moc"
