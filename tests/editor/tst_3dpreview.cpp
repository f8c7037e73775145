// The 3D panels' preview: the image always fitted, the drag item sized to the shown result, a
// drag reported on release with its size and direction, and the hand cursors.
#include "common/graphics/GraphicsView.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/threed/Editor3DItem.h"
#include "editor/threed/Editor3DPreviewWidget.h"
#include "editor/threed/Editor3DRubberBand.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One flat colour is enough, since the tests here check sizes, cursors and events and never the
// picture's own pixels.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 120, 220));
    return image;
}

// A mouse event in the band's frame (image centre at the origin), as the scene hands it on.
bool send(Editor3DPreviewWidget* preview, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    // Mapping through the band keeps test positions in image pixels whatever zoom the preview has
    // chosen: in a 100x60 picture (50, 0) is the right edge at any widget size.
    event.setScenePos(preview->item()->band()->mapToScene(pos));
    // Qt's convention: button is the one that caused the event, so a move has none, while buttons
    // is the state after it, so callers pass NoButton with a release.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    // Qt events start out accepted. Clearing that first means a true result can only come from the
    // preview accepting the event.
    event.ignore();
    preview->onSceneMouseEvent(&event);
    return event.isAccepted();
}

Qt::CursorShape cursorOf(Editor3DPreviewWidget* preview)
{
    return preview->view()->viewport()->cursor().shape();
}

} // namespace

// Each test builds its own preview on the stack, so no drag, image or timer carries over from one
// test to the next.
class Test3DPreview : public QObject {
    Q_OBJECT
private slots:
    void dragReportsSizeAndDirection_data();
    void dragReportsSizeAndDirection();
    void nothingIsHandledBeforeTheFirstImage();
    void handCursors();
    void itemTakesTheSizeOfEachResult();
    void compareImageKeepsTheItem();
    void resizeRefitsAndWheelDoesNotZoom();
    void lineIsDrawnWhilePressedAndShown();
};

void Test3DPreview::dragReportsSizeAndDirection_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QList<QPointF>>("moves");
    QTest::addColumn<QPointF>("direction");
    // With no moves the release lands on the press point, and the click still has to be reported,
    // with a zero direction.
    QTest::newRow("a click without a move") << QPointF(10, 5) << QList<QPointF>{} << QPointF(0, 0);
    // The direction is the end minus the start: (50, 0) - (-50, 0) = (100, 0). The stop at (0, 0)
    // must not count.
    QTest::newRow("left to right across the image") << QPointF(-50, 0) << QList<QPointF>{{0, 0}, {50, 0}}
                                                    << QPointF(100, 0);
    // The left edge lies at -50 and the top at -30, so this end is far outside. The drag is
    // reported whole and not cut at the border.
    QTest::newRow("up and left, past the image") << QPointF(0, 0) << QList<QPointF>{{-300, -200}}
                                                 << QPointF(-300, -200);
}

void Test3DPreview::dragReportsSizeAndDirection()
{
    QFETCH(QPointF, from);
    QFETCH(QList<QPointF>, moves);
    QFETCH(QPointF, direction);
    Editor3DPreviewWidget preview;
    preview.resize(300, 200);
    preview.setImage(picture(100, 60));
    QSignalSpy commits(&preview, &Editor3DPreviewWidget::commit);
    QSignalSpy changes(&preview, &Editor3DPreviewWidget::changed);
    QVariantMap atCommit;
    // The state is read inside the handler, as a listener would do it. The connection is direct,
    // so this runs during the release and proves that the drag is complete by the time commit is
    // emitted.
    connect(&preview, &Editor3DPreviewWidget::commit, this, [&]() { atCommit = preview.dragState(); });
    QVERIFY(send(&preview, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton));
    for (const QPointF& p : moves)
        QVERIFY(send(&preview, QEvent::GraphicsSceneMouseMove, p, Qt::LeftButton));
    // Press and moves alone must not commit. The release then does so exactly once, and changed
    // stays silent throughout.
    QCOMPARE(commits.count(), 0);
    const QPointF end = moves.isEmpty() ? from : moves.last();
    QVERIFY(send(&preview, QEvent::GraphicsSceneMouseRelease, end, Qt::NoButton));
    QCOMPARE(commits.count(), 1);
    QCOMPARE(changes.count(), 0);
    // The size is that of the image, not of the 300x200 widget.
    QCOMPARE(atCommit.value("size").toSizeF(), QSizeF(100, 60));
    QCOMPARE(atCommit.value("direction").toPointF(), direction);
    // The finished drag stays readable after the release.
    QCOMPARE(preview.dragState().value("direction").toPointF(), direction);
    QVERIFY(!preview.item()->band()->isPressed());
}

void Test3DPreview::nothingIsHandledBeforeTheFirstImage()
{
    Editor3DPreviewWidget preview;
    QSignalSpy commits(&preview, &Editor3DPreviewWidget::commit);
    // No image has been set. The item and its band exist all the same, because send maps through
    // them, but press and release must both be left unaccepted.
    QVERIFY(!send(&preview, QEvent::GraphicsSceneMousePress, QPointF(0, 0), Qt::LeftButton));
    QVERIFY(!send(&preview, QEvent::GraphicsSceneMouseRelease, QPointF(0, 0), Qt::NoButton));
    QCOMPARE(commits.count(), 0);
}

void Test3DPreview::handCursors()
{
    Editor3DPreviewWidget preview;
    preview.resize(300, 200);
    preview.setImage(picture(100, 60));
    // Hovering without a button: open hand, and the event goes on to others.
    QVERIFY(!send(&preview, QEvent::GraphicsSceneMouseMove, QPointF(5, 5), Qt::NoButton));
    QCOMPARE(cursorOf(&preview), Qt::OpenHandCursor);
    send(&preview, QEvent::GraphicsSceneMousePress, QPointF(5, 5), Qt::LeftButton);
    QCOMPARE(cursorOf(&preview), Qt::ClosedHandCursor);
    // The open hand has to return with the release itself, without waiting for another hover move.
    send(&preview, QEvent::GraphicsSceneMouseRelease, QPointF(8, 5), Qt::NoButton);
    QCOMPARE(cursorOf(&preview), Qt::OpenHandCursor);
}

void Test3DPreview::itemTakesTheSizeOfEachResult()
{
    Editor3DPreviewWidget preview;
    preview.resize(400, 300);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // 201 / 2 = 100 and 101 / 2 = 50, so the rect runs from -100 to 101 across and from -50 to 51
    // down.
    preview.setImage(picture(201, 101));
    // Integer halves: the odd pixel lies on the right and at the bottom.
    QCOMPARE(preview.item()->rect(), QRectF(-100, -50, 201, 101));
    QCOMPARE(preview.item()->band()->rect(), QRectF(-100, -50, 201, 101));
    QCOMPARE(preview.view()->sceneRect(), preview.imageItem()->boundingRect());
    // A narrower and taller picture shows that the rect is computed anew in both directions: 80 /
    // 2 = 40 and 120 / 2 = 60.
    preview.setImage(picture(80, 120));
    QCOMPARE(preview.item()->rect(), QRectF(-40, -60, 80, 120));
    QCOMPARE(preview.image().size(), QSize(80, 120));
    // Each new image draws the line again for two seconds.
    QVERIFY(preview.item()->band()->isTimerActive());
}

void Test3DPreview::compareImageKeepsTheItem()
{
    Editor3DPreviewWidget preview;
    preview.resize(400, 300);
    preview.setImage(picture(200, 100));
    // showImage swaps only the visible picture. The item and the size in dragState stay with the
    // 200x100 result, so drags keep being measured against that.
    preview.showImage(picture(60, 40));
    QCOMPARE(preview.image().size(), QSize(60, 40));
    QCOMPARE(preview.imageItem()->boundingRect().size(), QSizeF(60, 40));
    QCOMPARE(preview.item()->rect(), QRectF(-100, -50, 200, 100));
    QCOMPARE(preview.dragState().value("size").toSizeF(), QSizeF(200, 100));
}

void Test3DPreview::resizeRefitsAndWheelDoesNotZoom()
{
    Editor3DPreviewWidget preview;
    preview.resize(400, 300);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setImage(picture(800, 600));
    GraphicsView* view = preview.view();
    const double first = view->zoom();
    // 400 / 800 = 0.5 would fill the widget edge to edge. The fit has to stay below that, and
    // comparing with fitZoom avoids writing the margin into the test.
    QVERIFY(first > 0 && first < 0.5);
    QCOMPARE(first, view->fitZoom(QSizeF(800, 600), false));
    preview.resize(800, 600);
    // The view gets its new width through layout and events, so it is polled. 700 leaves room for
    // margins below the full 800.
    QTRY_VERIFY(view->width() > 700);
    QCOMPARE(view->zoom(), view->fitZoom(QSizeF(800, 600), false));
    QVERIFY(view->zoom() > first);
    const double fitted = view->zoom();
    // The zoom keys with the wheel zoom other views; here the range is one zoom.
    const QPoint centre = view->viewport()->rect().center();
    for (Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier}) {
        // An angle delta of 360 is three wheel notches of 120. sendEvent delivers it before
        // returning, so the zoom can be compared at once.
        QWheelEvent wheel(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 360), Qt::NoButton,
                          modifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(view->zoom(), fitted);
    }
    // A small picture is shown at its actual size, never enlarged.
    preview.setImage(picture(20, 10));
    // Filling the 800x600 widget would take a zoom of about 40.
    QCOMPARE(view->zoom(), view->fitZoom(QSizeF(20, 10), false));
    QVERIFY(view->zoom() <= 1.0);
}

void Test3DPreview::lineIsDrawnWhilePressedAndShown()
{
    Editor3DPreviewWidget preview;
    preview.resize(300, 200);
    preview.setImage(picture(100, 60));
    Editor3DRubberBand* band = preview.item()->band();
    // Paints the band alone on black, with its origin moved to the canvas centre, and counts the
    // pixels that are not black in row 100, where a drag along y = 0 falls.
    auto paintBand = [band]() {
        QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.translate(100, 100);
        band->paint(&painter, nullptr, nullptr);
        painter.end();
        int lit = 0;
        for (int x = 0; x < 200; ++x)
            lit += canvas.pixel(x, 100) != qRgb(0, 0, 0);
        return lit;
    };
    // A fresh image has started the two seconds, but without a press there is still nothing to
    // draw.
    QCOMPARE(paintBand(), 0);
    send(&preview, QEvent::GraphicsSceneMousePress, QPointF(-40, 0), Qt::LeftButton);
    send(&preview, QEvent::GraphicsSceneMouseMove, QPointF(40, 0), Qt::LeftButton);
    // Pressed within the two seconds after the image: grey and white dashes along the drag.
    const int lit = paintBand();
    // The drag from -40 to 40 covers 80 pixels. Grey and white both count as lit, so the dashes
    // leave no gaps, and the range allows for the line's ends.
    QVERIFY2(lit >= 70 && lit <= 82, qPrintable(QString::number(lit)));
    // Calling the timeout directly ends the two seconds without waiting for them.
    band->onTimeout();
    send(&preview, QEvent::GraphicsSceneMouseRelease, QPointF(40, 0), Qt::NoButton);
    QCOMPARE(paintBand(), 0);
}

QTEST_MAIN(Test3DPreview)
#include "tst_3dpreview.moc"
