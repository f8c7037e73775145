/*
 * Drives a mask item in a real graphics view with synthetic mouse events and checks the coverage
 * bitmap, the drawn overlay, the cursor, the view's state and the clipboard. Rig sets up the view,
 * the item and a white source picture, and its helpers paint strokes and read pixels back. Strokes
 * are worked off asynchronously and their results come in through the event loop, so request
 * counts are checked before it runs and pixels after hideWaitingRequested. The clipboard and the
 * toast holder are shared by the whole program, so the paste tests set the clipboard themselves
 * and attach their spies just before pasting.
 */
#include "common/graphics/GraphicsView.h"
#include "editor/mask/EditorCursorIndicator.h"
#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskCursorItem.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/project/ProjectWriter.h"
#include "common/widgets/CoToastHolder.h"
#include "common/shell/CoLanguage.h"
#include "TestSupport.h"
#include "image/DecodeLimits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Adds nothing to its base; only its address matters, as the handler the view had before the item
// took over and must get back afterwards.
class OtherHandler : public GraphicsEvent {};

// Hands the event straight to the item without running the event loop. Several calls in a row
// therefore leave no chance for a finished request to be delivered in between, which the tests on
// running requests depend on. The item must also report the event as handled.
void send(EditorMaskItem& item, QEvent::Type type, QPointF at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    // Qt names a button only for the event that changes it, so a move has none here while
    // buttons() below still holds the left one. On release it is the reverse: the button is named
    // but no longer held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QVERIFY(item.handleSceneMouseEvent(&event));
}

// A mask item over a 200 x 200 picture at the scene's origin, at zoom 1.
struct Rig {
    GraphicsView view;
    OtherHandler other;
    EditorMaskItem* item = nullptr;

    Rig()
    {
        view.resize(300, 300);
        // Handler, pan mode and cursor are set before the item is activated, because activation
        // replaces them. Set later, they would overwrite the item's own state and there would be
        // nothing distinct to restore on deactivation.
        view.setGraphicsEvent(&other);
        view.setPanMode(true);
        view.viewport()->setCursor(Qt::CrossCursor);
        item = new EditorMaskItem(&view);
        // The scene takes ownership here, so Rig keeps a plain pointer and never deletes the item.
        view.scene()->addItem(item);
        item->setRect(QRectF(0, 0, 200, 200));
        // The mask size equals the item's rectangle, so one scene unit is one mask pixel and event
        // positions can be used directly as bitmap coordinates.
        item->setActive(true, QSize(200, 200));
        QImage white(200, 200, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        item->setSourceImage(white);
    }

    // Leaving out the second point makes a click without a move. A null point is (0, 0), so a
    // stroke ending exactly at the origin cannot be asked for this way.
    void stroke(QPointF from, QPointF to = QPointF())
    {
        // The spy has to exist before the press, so that the signal for this stroke cannot be
        // missed. The wait at the end runs the event loop, which lets the results in, and returns
        // once the stroke is in the bitmap.
        QSignalSpy done(item, &EditorMaskItem::hideWaitingRequested);
        send(*item, QEvent::GraphicsSceneMousePress, from);
        if (!to.isNull())
            send(*item, QEvent::GraphicsSceneMouseMove, to);
        send(*item, QEvent::GraphicsSceneMouseRelease, to.isNull() ? from : to);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    }

    QImage drawn()
    {
        // Starts fully transparent, so any pixel the item does not paint reads as 0.
        QImage out(200, 200, QImage::Format_ARGB32_Premultiplied);
        out.fill(0);
        QPainter painter(&out);
        item->draw(&painter, QRectF(0, 0, 200, 200));
        return out;
    }

    // One byte per pixel, from 0 for uncovered to 255 for fully covered. The coordinates are not
    // checked and must stay within 0..199, and the bitmap must exist, which it does not after
    // deactivation.
    int mask(int x, int y) const { return item->context()->bitmap().constScanLine(y)[x]; }
};

} // namespace

class TestMaskItem : public QObject {
    Q_OBJECT

private slots:
    void clickPaintsOneSoftDab();
    void movesJoinOnePathWhileARequestRuns();
    void pressDuringLastRequestWaitsForMerge();
    void eraseShowsHoleAndRemovesCoverage();
    void finishedStrokeTurnsOverlayOff();
    void shapeModeUsesTheRubberBand();
    void compareDrawsNothing();
    void cursorKeepsItsScreenSize();
    void deactivationRestoresTheView();
    void thumbnailIsDarkRed();
    void deactivationDuringAStrokeWaitsForTheWorker();
    void clipboardCopyAndPaste();
    void pasteIgnoresForeignData_data();
    void pasteIgnoresForeignData();
    void largestMaskPastes_data();
    void largestMaskPastes();
    void refusedPasteSaysWhy_data();
    void refusedPasteSaysWhy();
};

void TestMaskItem::clickPaintsOneSoftDab()
{
    Rig rig;
    QCOMPARE(rig.view.graphicsEvent(), static_cast<GraphicsEvent*>(rig.item));
    QVERIFY(rig.item->cursorItem()->isVisible());
    // Starts from zero coverage, so that every value read below comes from this one dab.
    rig.item->context()->clear();
    QSignalSpy waiting(rig.item, &EditorMaskItem::showWaitingRequested);
    rig.stroke(QPointF(100, 100));
    QCOMPARE(waiting.count(), 1);
    QCOMPARE(rig.item->context()->brushRadius(), 50.0);
    QCOMPARE(rig.item->context()->strokeDrawRadius(), 25.0);
    QCOMPARE(rig.item->context()->strokeBlurRadius(), 50.0);
    QVERIFY(rig.mask(100, 100) > 100);
    // This point is 85 pixels from the centre, farther than the draw and blur radii together, 25 +
    // 50 = 75. The centre itself is only required to exceed 100, because a soft dab need not reach
    // 255.
    QCOMPARE(rig.mask(100, 185), 0);
    QCOMPARE(rig.mask(5, 5), 0);
    QVERIFY(!rig.item->isStrokeActive());
    QVERIFY(rig.item->hasMask());
    QCOMPARE(rig.item->maskMap().value("mode").toString(), QStringLiteral("brush"));
}

void TestMaskItem::movesJoinOnePathWhileARequestRuns()
{
    Rig rig;
    // Full hardness gives a dab without a soft edge, so the line can be compared with exactly 255.
    rig.item->setHardness(100);
    rig.item->setBrushSize(4);
    QSignalSpy waiting(rig.item, &EditorMaskItem::showWaitingRequested);
    QSignalSpy done(rig.item, &EditorMaskItem::hideWaitingRequested);
    send(*rig.item, QEvent::GraphicsSceneMousePress, QPointF(20, 20));
    QCOMPARE(rig.item->pendingRequests(), 1);
    // No events are delivered meanwhile, so the first request is still in flight.
    for (int x = 30; x <= 180; x += 10)
        send(*rig.item, QEvent::GraphicsSceneMouseMove, QPointF(x, 20));
    // The sixteen moves were collected rather than sent one by one; a request for each would make
    // this count 17.
    QCOMPARE(rig.item->pendingRequests(), 1);
    send(*rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(180, 20));
    QCOMPARE(waiting.count(), 1);
    // Release does not finish the stroke by itself. The signal comes only when the collected
    // points have been worked off and merged.
    QCOMPARE(done.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(rig.item->pendingRequests(), 0);
    // The whole line reached the bitmap.
    for (int x : {20, 100, 178})
        QCOMPARE(rig.mask(x, 20), 255);
    // Twenty pixels below the line, well clear of a brush of size 4.
    QCOMPARE(rig.mask(100, 40), 0);
}

void TestMaskItem::pressDuringLastRequestWaitsForMerge()
{
    Rig rig;
    rig.item->setHardness(100);
    rig.item->setBrushSize(5);
    QSignalSpy done(rig.item, &EditorMaskItem::hideWaitingRequested);
    send(*rig.item, QEvent::GraphicsSceneMousePress, QPointF(30, 30));
    send(*rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(30, 30));
    // The first stroke has been released but its request is still out, so this press has to be
    // kept until that stroke is merged. Two finished signals are expected below, one for each
    // stroke.
    send(*rig.item, QEvent::GraphicsSceneMousePress, QPointF(150, 150));
    send(*rig.item, QEvent::GraphicsSceneMouseMove, QPointF(160, 150));
    send(*rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(160, 150));
    QCOMPARE(rig.item->pendingRequests(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QCOMPARE(rig.mask(30, 30), 255);
    QCOMPARE(rig.mask(155, 150), 255);
    // The midpoint between (30, 30) and (150, 150). Coverage here would mean that the two strokes
    // had been joined into one path.
    QCOMPARE(rig.mask(90, 90), 0);
}

void TestMaskItem::eraseShowsHoleAndRemovesCoverage()
{
    Rig rig;
    rig.item->fill();
    rig.item->setHardness(100);
    rig.item->setBrushSize(20);
    rig.item->setEraseMode(1);
    QVERIFY(rig.item->cursorItem()->minusIndicator()->isVisible());
    send(*rig.item, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
    // Waits for the request without releasing the button, so the stroke has a result to show but
    // is still open.
    QTRY_COMPARE_WITH_TIMEOUT(rig.item->pendingRequests(), 0, 10000);
    // While painting the overlay shows the source through the stroke and the pattern elsewhere.
    const QImage overlay = rig.drawn();
    QCOMPARE(overlay.pixel(100, 100), qRgb(255, 255, 255));
    QVERIFY(overlay.pixel(10, 10) != qRgb(255, 255, 255));
    QCOMPARE(qAlpha(overlay.pixel(10, 10)), 255);
    // The hole exists only in the overlay so far; the bitmap keeps its full coverage until the
    // release merges the stroke.
    QCOMPARE(rig.mask(100, 100), 255);
    QSignalSpy done(rig.item, &EditorMaskItem::hideWaitingRequested);
    send(*rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(100, 100));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(rig.mask(100, 100), 0);
    QCOMPARE(rig.mask(10, 10), 255);
}

void TestMaskItem::finishedStrokeTurnsOverlayOff()
{
    Rig rig;
    rig.item->setShowMask(true);
    // Attached after the overlay was switched on, so the single signal counted below is the one
    // the stroke causes.
    QSignalSpy maskOn(rig.item, &EditorMaskItem::maskOnChanged);
    rig.stroke(QPointF(50, 50), QPointF(60, 60));
    QCOMPARE(maskOn.count(), 1);
    QCOMPARE(maskOn.first().first().toBool(), false);
    QVERIFY(!rig.item->isShowMask());
    // The live preview: the source outside the mask, the masked area left transparent.
    const QImage preview = rig.drawn();
    QCOMPARE(preview.pixel(190, 190), qRgb(255, 255, 255));
    QVERIFY(qAlpha(preview.pixel(55, 55)) < 255);
}

void TestMaskItem::shapeModeUsesTheRubberBand()
{
    Rig rig;
    rig.item->setBrushMode(0);
    QVERIFY(!rig.item->cursorItem()->isVisible());
    QVERIFY(rig.item->rubberBand()->isVisible());
    QCOMPARE(rig.view.viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(rig.item->context()->mode(), QStringLiteral("shape"));
    // The starting state is read rather than assumed, so the test holds whichever way the band
    // begins.
    const bool inverted = rig.item->rubberBand()->isInverted();
    QSignalSpy changed(rig.item->rubberBand(), &EditorGradientRubberBand::changed);
    QVERIFY(rig.item->invert());
    QCOMPARE(rig.item->rubberBand()->isInverted(), !inverted);
    QVERIFY(changed.count() >= 1);
    // Pointer events no longer paint.
    send(*rig.item, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
    send(*rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(100, 100));
    // The item still accepts both events, as send requires, but starts neither a request nor a
    // stroke.
    QCOMPARE(rig.item->pendingRequests(), 0);
    QVERIFY(!rig.item->isStrokeActive());
    rig.item->setBrushMode(1);
    QCOMPARE(rig.view.viewport()->cursor().shape(), Qt::BlankCursor);
    QVERIFY(!rig.item->rubberBand()->isVisible());
}

void TestMaskItem::cursorKeepsItsScreenSize()
{
    Rig rig;
    EditorMaskCursorItem* cursor = rig.item->cursorItem();
    QVERIFY(cursor->flags() & QGraphicsItem::ItemIgnoresTransformations);
    rig.item->setBrushSize(3);
    QCOMPARE(cursor->boundingRect(), QRectF(-6, -6, 12, 12));
    rig.item->setBrushSize(20);
    // A brush of 20 gives 21 on each side, one more than its size. The same sum for 3 would give
    // 4, yet the rectangle above is 6 on each side, so a small brush keeps a cursor large enough
    // to see. The minus sign sits on the top right corner, at (21, -21), and so follows the brush
    // size.
    QCOMPARE(cursor->boundingRect(), QRectF(-21, -21, 42, 42));
    QVERIFY(!cursor->minusIndicator()->isVisible());
    rig.item->setEraseMode(1);
    QVERIFY(cursor->minusIndicator()->isVisible());
    QCOMPARE(cursor->minusIndicator()->pos(), QPointF(21, -21));
    // Emphasis shows the brush at the middle of the view.
    rig.item->setCursorEmphasis(true);
    // The position is rounded to whole scene coordinates, and the expected point has to be rounded
    // the same way.
    QCOMPARE(cursor->pos(), QPointF(rig.view.mapToScene(rig.view.viewport()->rect().center()).toPoint()));
    QSignalSpy shown(rig.item, &EditorMaskItem::maskOnChanged);
    rig.item->setShowMask(true);
    // Setting the same value again must be silent, hence one signal for two calls.
    rig.item->setShowMask(true);
    QCOMPARE(shown.count(), 1);
}

void TestMaskItem::compareDrawsNothing()
{
    Rig rig;
    rig.item->fill();
    rig.item->setShowMask(true);
    // Shows that the overlay does paint something first; otherwise the empty picture below would
    // prove nothing about comparing.
    QVERIFY(rig.drawn().pixel(100, 100) != 0u);
    rig.item->compareImage(true);
    QImage empty(200, 200, QImage::Format_ARGB32_Premultiplied);
    empty.fill(0);
    QCOMPARE(rig.drawn(), empty);
}

void TestMaskItem::deactivationRestoresTheView()
{
    Rig rig;
    // The active state must differ from what Rig set up, or the checks after deactivation would
    // pass without anything being restored.
    QVERIFY(!rig.view.isPanMode());
    QCOMPARE(rig.view.viewport()->cursor().shape(), Qt::BlankCursor);
    rig.item->setEraseMode(1);
    rig.item->setActive(false, QSize());
    QCOMPARE(rig.view.graphicsEvent(), static_cast<GraphicsEvent*>(&rig.other));
    QVERIFY(rig.view.isPanMode());
    QCOMPARE(rig.view.viewport()->cursor().shape(), Qt::CrossCursor);
    QVERIFY(!rig.item->isVisible());
    QVERIFY(rig.item->context()->bitmap().isNull());
    QCOMPARE(rig.item->eraseMode(), 0);
}

void TestMaskItem::thumbnailIsDarkRed()
{
    Rig rig;
    rig.item->fill();
    // The middle pixel lies on the mask even if the square is fitted into this wide thumbnail with
    // its proportions kept.
    const QImage thumb = rig.item->renderThumbnail(QSize(40, 20));
    QCOMPARE(thumb.pixel(20, 10), qRgb(145, 16, 16));
    rig.item->clear();
    QCOMPARE(qAlpha(rig.item->renderThumbnail(QSize(40, 20)).pixel(20, 10)), 0);
}

void TestMaskItem::deactivationDuringAStrokeWaitsForTheWorker()
{
    Rig rig;
    QSignalSpy done(rig.item, &EditorMaskItem::hideWaitingRequested);
    send(*rig.item, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
    send(*rig.item, QEvent::GraphicsSceneMouseMove, QPointF(150, 120));
    QCOMPARE(rig.item->pendingRequests(), 1);
    rig.item->setActive(false, QSize());
    // No event loop has run since the press, so a count of zero means that setActive itself waited
    // for the request. The waiting display is closed as well, with exactly one signal.
    QCOMPARE(rig.item->pendingRequests(), 0);
    QVERIFY(!rig.item->isStrokeActive());
    QCOMPARE(done.count(), 1);
    // Active again, strokes still come back.
    rig.item->setActive(true, QSize(200, 200));
    rig.item->context()->clear();
    // A stroke after reactivation must finish with one signal of its own, so nothing left from the
    // interrupted stroke may arrive now.
    rig.stroke(QPointF(100, 100));
    QVERIFY(rig.mask(100, 100) > 100);
}

void TestMaskItem::clipboardCopyAndPaste()
{
    QImage opaque(30, 20, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(Qt::white);
    copyMaskToClipboard(nullptr, opaque, true);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    // The mask format is the only one offered, with no picture or text beside it.
    QCOMPARE(mime->formats(), QStringList{QString::fromLatin1(MimeMask)});
    QVERIFY(canPasteMask());
    Rig rig;
    // Full coverage beforehand makes the pasted zeros stand out and shows which rows the paste
    // leaves alone.
    rig.item->fill();
    QSignalSpy loaded(rig.item, &EditorMaskItem::maskLoaded);
    rig.item->pasteMask();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(rig.item->brushMode(), 1);
    // The inverted opaque picture is an all-zero mask, fitted into the 200 x 200 square as the
    // band of rows 33..166; the rows beyond keep their values.
    QCOMPARE(rig.mask(100, 100), 0);
    QCOMPARE(rig.mask(100, 40), 0);
    QCOMPARE(rig.mask(100, 190), 255);

    // The item's own shape mask goes round through the clipboard as well.
    rig.item->setBrushMode(0);
    rig.item->context()->setShapeParameters({{"mode", 1}, {"rect", QRectF(0, 0, 200, 200)}});
    copyItemMaskToClipboard(nullptr, rig.item);
    // A second rig, still in brush mode, receives the paste, so the mode and the rectangle can
    // only have come from the clipboard.
    Rig other;
    other.item->pasteMask();
    QCOMPARE(other.item->brushMode(), 0);
    QCOMPARE(other.item->context()->shapeParameters().value("rect").toRectF(), QRectF(0, 0, 200, 200));
}

void TestMaskItem::pasteIgnoresForeignData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("asMask");
    ProjectWriter writer;
    writer.addJson("dmxmask.json", {{"version", 420}, {"mask", QVariantMap{{"mode", "shape"}}}});
    // Only this row is a real container with a mask entry. The last two rows carry the same bytes,
    // once under the mask format and once as plain text, so one tests bad content and the other a
    // missing format.
    QTest::newRow("version 420") << writer.toData() << true;
    QTest::newRow("empty data") << QByteArray() << true;
    QTest::newRow("not a container") << QByteArray("mask") << true;
    QTest::newRow("text only") << QByteArray("mask") << false;
}

void TestMaskItem::pasteIgnoresForeignData()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, asMask);
    auto* mime = new QMimeData;
    if (asMask)
        mime->setData(QString::fromLatin1(MimeMask), data);
    else
        mime->setText(QString::fromLatin1(data));
    // The clipboard takes ownership of the mime object, so it must not be deleted or reused here.
    QGuiApplication::clipboard()->setMimeData(mime);
    Rig rig;
    rig.item->fill();
    QSignalSpy loaded(rig.item, &EditorMaskItem::maskLoaded);
    rig.item->pasteMask();
    QCOMPARE(loaded.count(), 0);
    // The mask was filled first, so a paste that cleared or replaced it before refusing the data
    // would show up as a value below 255.
    QCOMPARE(rig.mask(100, 100), 255);
    QCOMPARE(rig.item->brushMode(), 1);
}

void TestMaskItem::largestMaskPastes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("160 MP") << QSize(16000, 10000);
    QTest::newRow("a picture at the decode limit") << QSize(16384, 16384);
}

// The mask of any picture the editor opens goes through the clipboard: copied from a bitmap of
// that size, pasted onto a mask item.
void TestMaskItem::largestMaskPastes()
{
    QFETCH(QSize, size);
    // Guards the test data itself: a size over the limit would rightly be refused, and the paste
    // below would fail for the wrong reason.
    QVERIFY(quint64(size.width()) * quint64(size.height()) <= IMG::MaxDecodePixels);
    {
        // The block limits the bitmap's life to the copying. At 16384 x 16384 it takes 256 MiB,
        // which are given back before the paste needs memory of its own.
        QImage bitmap(size, QImage::Format_Alpha8);
        QVERIFY(!bitmap.isNull());
        bitmap.fill(0);
        // The left half set: the pasted mask fitted into the item's square shows it.
        for (int y = 0; y < size.height(); ++y)
            memset(bitmap.scanLine(y), 255, size_t(size.width() / 2));
        copyMaskToClipboard(nullptr, bitmap, false);
    }
    QVERIFY(canPasteMask());
    Rig rig;
    // Posted before the spy is attached, so this toast stays out of the count and a total of zero
    // means that the paste raised no message.
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    QSignalSpy loaded(rig.item, &EditorMaskItem::maskLoaded);
    rig.item->pasteMask();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(rig.item->brushMode(), 1);
    // The 16000 x 10000 mask is fitted as 200 x 125, about rows 37 to 162, and the square one
    // fills the item. Row 100 is inside both, and x = 40 and x = 160 lie on either side of the
    // edge at 100.
    QCOMPARE(rig.mask(40, 100), 255);
    QCOMPARE(rig.mask(160, 100), 0);
    // Releases the very large clipboard contents, which would otherwise outlive this test.
    QGuiApplication::clipboard()->clear();
}

void TestMaskItem::refusedPasteSaysWhy_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QImage small(8, 8, QImage::Format_Alpha8);
    small.fill(200);
    // A valid mask that serves as raw material: one row below alters a copy of it, another cuts it
    // in half, so both start from data that is otherwise in order.
    const QByteArray good = maskClipboardData(EditorMaskContext::bitmapMaskMap(small.size(), small));
    {
        // A bitmap stating a pixel row past the decode limit: refused before it is decoded.
        QByteArray bytes = good;
        // The marker has to be found as plain bytes in the container, as the two numbers are
        // patched at fixed distances from it. The check stops the test before anything is written
        // at a wrong place.
        const int at = bytes.indexOf("DUSKMEADOW-IMAGE");
        QVERIFY(at >= 0);
        // 16384 x 16385 is a single row more than the largest size pasted in the test above, so
        // the refusal is tried right at the limit. Only the stated size changes; the pixel data
        // stays that of the 8 x 8 bitmap.
        qToBigEndian(quint32(16384), reinterpret_cast<uchar*>(bytes.data()) + at + 24);
        qToBigEndian(quint32(16385), reinterpret_cast<uchar*>(bytes.data()) + at + 32);
        QTest::newRow("a bitmap past the largest picture") << bytes << "mask/pastetoolarge";
    }
    QTest::newRow("data that is no mask") << QByteArray("mask") << "mask/pasteunreadable";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "mask/pasteunreadable";
}

void TestMaskItem::refusedPasteSaysWhy()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    // The English texts are loaded explicitly, because the comparison below is with the translated
    // sentence and not with its key.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeMask), data);
    QGuiApplication::clipboard()->setMimeData(mime);
    Rig rig;
    rig.item->fill();
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    QSignalSpy loaded(rig.item, &EditorMaskItem::maskLoaded);
    rig.item->pasteMask();
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(rig.mask(100, 100), 255);
    QCOMPARE(toasts.count(), 1);
    QString expected = QCoreApplication::translate("MaskClipboard", message.toLatin1().constData());
    // Only this message has a place for a number, the limit in millions of pixels without
    // decimals: 16384 x 16384 = 268,435,456 reads as 268.
    if (message == QLatin1String("mask/pastetoolarge"))
        expected = expected.arg(QLocale().toString(double(IMG::MaxDecodePixels) / 1e6, 'f', 0));
    // Words, not the key: the English texts are loaded.
    QVERIFY2(!expected.startsWith(QLatin1String("mask/")), qPrintable(expected));
    // The text is the second argument of the signal.
    QCOMPARE(toasts.first().at(1).toString(), expected);
}

QTEST_MAIN(TestMaskItem)
#include "tst_maskitem.moc"
