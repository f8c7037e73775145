// The cut-out tab's two tools on a real GraphicsView: the flood fill's clicks and the mask they
// leave, and the brush's strokes with the area of the blurred mask each one rewrites.
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/brush/EditorBrushCursorItem.h"
#include "editor/filter/FilterProcessor.h"
#include "imageworker/BrushMask.h"
#include "tools/tabs/CutoutBrushItem.h"
#include "tools/tabs/CutoutFloodFillItem.h"

#include <QVector>
#include <QRadioButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using Points = QVector<QPoint>;

// qRgb sets alpha to 255, so these colours are opaque in the ARGB32 pictures and the colour in a
// request can be compared with them as one whole 32-bit number.
const QRgb kBlue = qRgb(40, 60, 200);
// About 7.5 from kBlue in CIE 1976: inside tolerance 50 and 100, outside tolerance 1.
const QRgb kNearBlue = qRgb(50, 70, 200);
// Far enough from kBlue that the tables expect a fill at tolerance 50 to stop between the two,
// whichever of the four formulas is set.
const QRgb kYellow = qRgb(220, 200, 30);

// The kinds pass through the test tables as int, which is why picture() takes an int; a value
// outside the enum would give plain blue.
enum Picture { Uniform, Halves, NearHalves, Islands };

// 64 x 48: uniform blue, blue beside yellow, blue beside near-blue, or two blue parts split by a
// yellow bar (x 30 to 33).
QImage picture(int kind)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Only the column decides the colour. With x >= 32 both halves are 32 columns wide;
            // the bar of Islands leaves blue in columns 0 to 29 and 34 to 63.
            QRgb c = kBlue;
            if (kind == Halves && x >= 32)
                c = kYellow;
            else if (kind == NearHalves && x >= 32)
                c = kNearBlue;
            else if (kind == Islands && x >= 30 && x <= 33)
                c = kYellow;
            image.setPixel(x, y, c);
        }
    return image;
}

// Reads one byte per pixel, so the mask must be Alpha8 and p must lie inside it; nothing here
// checks either.
int at(const QImage& mask, const QPoint& p)
{
    return mask.constScanLine(p.y())[p.x()];
}

// Every pixel of an Alpha8 mask outside rect holds value.
bool onlyInside(const QImage& mask, const QRect& rect, int value)
{
    // An empty QRect contains no point, so onlyInside(mask, QRect(), v) asks whether the whole
    // mask is v. A null mask has no pixels and passes, so tests that care compare the size as
    // well.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (!rect.contains(x, y) && mask.constScanLine(y)[x] != value)
                return false;
    return true;
}

// The smallest rectangle holding every pixel where the two masks differ.
QRect changedArea(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle, to which each differing pixel is united, and stays null when the
    // masks agree. Differences at (3,4) and (6,4) give QRect(3, 4, 4, 1). The loops run over the
    // size of a, so b must be at least as large.
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.constScanLine(y)[x] != b.constScanLine(y)[x])
                r |= QRect(x, y, 1, 1);
    return r;
}

// In all these masks 255 stands for kept and 0 for cut, so 255 makes an untouched mask and 0 one
// that is cut away entirely.
QImage filledMask(const QSize& size, int value)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(value);
    return mask;
}

// A view at zoom 2 (a picture pixel is 2 x 2 view pixels, so a click hits one pixel) with room
// around the picture for clicks beside it.
struct Canvas {
    GraphicsView view;

    Canvas()
    {
        view.resize(1000, 800);
        view.setZoomRange(0.1, 8.0);
        view.setZoom(2.0);
        // A fixed scene rectangle keeps the view from following the bounds of the items added
        // later. At zoom 2 it spans 1600 x 1200 view pixels, more than the viewport, so centerOn()
        // can really put the origin in the middle.
        view.setSceneRect(QRectF(-400, -300, 800, 600));
        view.show();
        view.centerOn(0, 0);
    }
    QWidget* viewport() { return view.viewport(); }
    // The view position over the centre of a picture pixel (outside the picture as well).
    template <class Item>
    QPoint at(Item* item, const QPoint& pixel)
    {
        // The half pixel aims at the middle of the 2 x 2 block: pixel 5 begins 10 view pixels from
        // the picture's edge and is hit at 11, so rounding to whole view coordinates can't slip to
        // a neighbour. The result depends on the item's current image and the zoom, so ask for it
        // after setImage().
        const QPointF scene = item->mapToScene(item->imageRect().topLeft() + QPointF(pixel) + QPointF(0.5, 0.5));
        return view.mapFromScene(scene);
    }
};

// Puts a flood fill item on a canvas of its own and enters the tool, but gives it no image, so a
// test can also click while there is none. The scene owns the item once it is added, hence the
// plain pointer and no destructor.
struct FillFixture {
    Canvas canvas;
    CutoutFloodFillItem* item = nullptr;

    FillFixture()
    {
        item = new CutoutFloodFillItem(&canvas.view);
        canvas.view.graphicsScene()->addItem(item);
        item->enter();
    }
    // Clicks a picture pixel; returns the request when one went out and came back.
    bool click(const QPoint& pixel, ActionProperty* request)
    {
        // All three spies must exist before the click, because signals may already be emitted
        // while the mouse events are being handled.
        QSignalSpy sent(item->processor(), &FilterProcessor::processFinished);
        QSignalSpy changed(item, &CutoutFloodFillItem::maskChanged);
        QSignalSpy requested(item->processor(), &FilterProcessor::processRequested);
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, Qt::NoModifier, canvas.at(item, pixel));
        // A request has to go out during the click itself to be counted. Returning here at once
        // spares the clicks beside the picture the ten seconds of waiting below.
        if (requested.isEmpty())
            return false;
        // wait() only sees signals that arrive after it is called, so it must be skipped when the
        // mask has already changed; otherwise a quick result would look like a timeout.
        if (changed.isEmpty() && !changed.wait(10000))
            return false;
        // The second argument of processFinished is the action that was run. When the caller
        // passes null, or no finish was recorded, the request is left as it was.
        if (request && !sent.isEmpty())
            *request = sent.first().at(1).value<ActionProperty>();
        return true;
    }
};

// The same arrangement for the brush. stroke() needs at least one point, and a list of one point
// is a click: press and release at the same place with no move between.
struct BrushFixture {
    Canvas canvas;
    CutoutBrushItem* item = nullptr;

    BrushFixture()
    {
        item = new CutoutBrushItem(&canvas.view);
        canvas.view.graphicsScene()->addItem(item);
        item->enter();
    }
    // Drags through the picture pixels; returns the request when one went out and came back.
    bool stroke(const Points& points, ActionProperty* request)
    {
        // Unlike click(), this doesn't look at processRequested, so a stroke that changes no mask
        // costs the full wait before false comes back.
        QSignalSpy sent(item->processor(), &FilterProcessor::processFinished);
        QSignalSpy changed(item, &CutoutBrushItem::maskChanged);
        QWidget* viewport = canvas.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, canvas.at(item, points.first()));
        // The press has used point 0, so moves begin at 1. Each event is built by hand to carry
        // the left button as held down: a move changes no button (NoButton) but reports the
        // pressed ones. sendEvent() delivers it before returning, so the points arrive in order.
        for (int i = 1; i < points.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, canvas.at(item, points[i]), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, canvas.at(item, points.last()));
        if (changed.isEmpty() && !changed.wait(10000))
            return false;
        if (request && !sent.isEmpty())
            *request = sent.first().at(1).value<ActionProperty>();
        return true;
    }
};

} // namespace

// Each slot builds its own fixtures, so no mask or setting passes from one test to the next. A
// slot with a _data twin runs once for each row of that table.
class TestCutoutTools : public QObject {
    Q_OBJECT
private slots:
    void clickSendsTheRequest();
    void clicksCutTheMask_data();
    void clicksCutTheMask();
    void cutPixelsStopTheFill();
    void newImageForgetsTheColours();
    void nothingIsSentWithoutAnImage();
    void strokesRewriteTheBlurAroundThem_data();
    void strokesRewriteTheBlurAroundThem();
    void strokesPaintAsTheRoundBrush_data();
    void strokesPaintAsTheRoundBrush();
    void missingBlurredMaskStaysMissing();
    void newImageGivesAFreshPair();
    void theToolsShareOnePair();
};

void TestCutoutTools::clickSendsTheRequest()
{
    FillFixture f;
    f.item->setImage(picture(Halves));
    ActionProperty request;
    QVERIFY(f.click(QPoint(40, 10), &request));
    // Nothing was set on the item, so type 1, tolerance 50, feathering 0 and contiguous true are
    // the values a fresh tool sends.
    QCOMPARE(request.value("type").toInt(), 1);
    QCOMPARE(request.value("tolerance").toInt(), 50);
    QCOMPARE(request.value("feathering").toInt(), 0);
    QCOMPARE(request.value("contiguous").toBool(), true);
    QCOMPARE(request.value("color").toUInt(), uint(kYellow));
    QCOMPARE(request.value("point").toPoint(), QPoint(40, 10));
    const QImage sent = request.value("mask").value<QImage>();
    QCOMPARE(sent.size(), QSize(64, 48));
    // The request must still carry the mask as it was before the fill, all 255, although the fill
    // has finished by now.
    QVERIFY(onlyInside(sent, QRect(), 255));
    QVERIFY(qvariant_cast<void*>(request.value("maskBlurPtr")) != nullptr);
    // The yellow half is cut, the blue kept, and the preview follows.
    const QImage mask = f.item->mask();
    QCOMPARE(at(mask, QPoint(40, 10)), 0);
    QCOMPARE(at(mask, QPoint(10, 10)), 255);
    const QImage blurred = f.item->maskBlur();
    // The samples in the blurred mask lie well away from the colour border at x = 32 (columns 50
    // and 10), so the soft edge can't disturb the exact 0 and 255.
    QCOMPARE(blurred.size(), QSize(64, 48));
    QCOMPARE(at(blurred, QPoint(50, 20)), 0);
    QCOMPARE(at(blurred, QPoint(10, 20)), 255);
    // The tint over the picture shows the cut half only.
    const QImage shot = f.canvas.view.grab().toImage();
    const QColor cut = shot.pixelColor(f.canvas.at(f.item, QPoint(50, 20)));
    const QColor kept = shot.pixelColor(f.canvas.at(f.item, QPoint(10, 20)));
    QVERIFY(cut != kept);
}

void TestCutoutTools::clicksCutTheMask_data()
{
    // "cut" and "kept" are sample points that must end at 0 and 255. An empty "button" leaves the
    // formula as it is, and "type" is compared only in rows where a request is sent.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("contiguous");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("cut");
    QTest::addColumn<Points>("kept");

    // Opposite corners and an inner point of each half. Columns 31 and 32 touch the border from
    // both sides, so a fill that leaks or stops one column short is noticed.
    const Points left{QPoint(0, 0), QPoint(10, 20), QPoint(31, 47)};
    const Points right{QPoint(32, 0), QPoint(50, 20), QPoint(63, 47)};
    const Points all = left + right;
    QTest::newRow("uniform") << int(Uniform) << QString() << 50 << true << QPoint(5, 5) << true << 1 << all
                             << Points();
    QTest::newRow("cie1976") << int(Halves) << "filter/cie1976" << 50 << true << QPoint(5, 5) << true << 1 << left
                             << right;
    QTest::newRow("cie94") << int(Halves) << "filter/cie94" << 50 << true << QPoint(5, 5) << true << 2 << left
                           << right;
    QTest::newRow("ciede2000") << int(Halves) << "filter/ciede2000" << 50 << true << QPoint(5, 5) << true << 3
                               << left << right;
    // The one formula row that clicks the yellow side, so the halves swap their roles: the right
    // is cut and the left kept.
    QTest::newRow("cmc") << int(Halves) << "filter/cmc" << 50 << true << QPoint(60, 40) << true << 4 << right
                         << left;
    // The slider's floor: 0 is held at 1, which takes the clicked colour alone.
    QTest::newRow("tolerance 0") << int(NearHalves) << QString() << 0 << true << QPoint(5, 5) << true << 1 << left
                                 << right;
    QTest::newRow("tolerance 1") << int(NearHalves) << QString() << 1 << true << QPoint(5, 5) << true << 1 << left
                                 << right;
    QTest::newRow("tolerance 100") << int(NearHalves) << QString() << 100 << true << QPoint(5, 5) << true << 1
                                   << all << Points();
    // The bar in columns 30 to 33 separates the blue parts. The fill ends at column 29, and (34,
    // 0) stays although it has exactly the clicked colour.
    QTest::newRow("contiguous") << int(Islands) << QString() << 50 << true << QPoint(5, 5) << true << 1
                                << Points{QPoint(0, 0), QPoint(29, 47)}
                                << Points{QPoint(30, 10), QPoint(33, 10), QPoint(34, 0), QPoint(63, 47)};
    // The same click with contiguous off: the blue beyond the bar goes too, and only the bar
    // stays.
    QTest::newRow("everywhere") << int(Islands) << QString() << 50 << false << QPoint(5, 5) << true << 1
                                << Points{QPoint(0, 0), QPoint(29, 47), QPoint(34, 0), QPoint(63, 47)}
                                << Points{QPoint(30, 10), QPoint(33, 10)};
    QTest::newRow("left of the picture") << int(Uniform) << QString() << 50 << true << QPoint(-3, 10) << false << 0
                                         << Points() << all;
    // Rows run from 0 to 47, so y = 48 is the first position below the picture and tests the edge
    // exactly.
    QTest::newRow("below the picture") << int(Uniform) << QString() << 50 << true << QPoint(10, 48) << false << 0
                                       << Points() << all;
}

void TestCutoutTools::clicksCutTheMask()
{
    QFETCH(int, kind);
    QFETCH(QString, button);
    QFETCH(int, tolerance);
    QFETCH(bool, contiguous);
    QFETCH(QPoint, click);
    QFETCH(bool, sent);
    QFETCH(int, type);
    QFETCH(Points, cut);
    QFETCH(Points, kept);

    FillFixture f;
    // Created without a parent, so the test owns the widget. It is declared after the fixture and
    // therefore destroyed before the item it controls.
    std::unique_ptr<QWidget> options(f.item->createOptionWidget(nullptr));
    if (!button.isEmpty()) {
        // Another formula first, so the click on the button is what sets it.
        f.item->setType(button == QLatin1String("filter/cie1976") ? 2 : 1);
        // The button is found by its label, translated in the item's own context; with no
        // translation loaded that is the key itself. QVERIFY leaves the function when none
        // matches, so the click below never meets a null pointer.
        QRadioButton* chosen = nullptr;
        for (QRadioButton* b : options->findChildren<QRadioButton*>())
            if (b->text() == CutoutFloodFillItem::tr(button.toLatin1().constData()))
                chosen = b;
        QVERIFY(chosen);
        chosen->click();
    }
    // The settings are made before the image is set, so the rows also show that a new image leaves
    // formula, tolerance and contiguity alone.
    f.item->setTolerance(tolerance);
    f.item->setContiguous(contiguous);
    f.item->setImage(picture(kind));
    ActionProperty request;
    QCOMPARE(f.click(click, &request), sent);
    if (sent) {
        QCOMPARE(request.value("type").toInt(), type);
        // The tolerance is held in 1 to 100, so the row that sets 0 must send 1.
        QCOMPARE(request.value("tolerance").toInt(), qBound(1, tolerance, 100));
    }
    const QImage mask = f.item->mask();
    QCOMPARE(mask.size(), QSize(64, 48));
    for (const QPoint& p : cut)
        QVERIFY2(at(mask, p) == 0, qPrintable(QStringLiteral("kept at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : kept)
        QVERIFY2(at(mask, p) == 255, qPrintable(QStringLiteral("cut at %1,%2").arg(p.x()).arg(p.y())));
    // On a uniform picture the fill must reach every pixel, not only the sampled ones.
    if (kind == Uniform && sent)
        QVERIFY(onlyInside(mask, QRect(), 0));
}

void TestCutoutTools::cutPixelsStopTheFill()
{
    FillFixture f;
    f.item->setImage(picture(Uniform));
    // A wall already cut at x = 20: the same blue lies beyond it.
    QImage mask = filledMask(QSize(64, 48), 255);
    for (int y = 0; y < 48; ++y)
        mask.scanLine(y)[20] = 0;
    // The wall serves as both sharp and blurred mask. The pair is set after the image because its
    // size has to match and setImage() starts a new pair.
    QVERIFY(f.item->setMaskPair(mask, mask));
    QVERIFY(f.click(QPoint(5, 5), nullptr));
    const QImage after = f.item->mask();
    // The rectangle covers columns 0 to 20, the wall included. Everything from column 21 on must
    // still be 255, so colour alone doesn't carry the fill past pixels already cut.
    QVERIFY(onlyInside(after, QRect(0, 0, 21, 48), 255));
    QVERIFY(!onlyInside(after, QRect(), 255));
    QCOMPARE(at(after, QPoint(19, 47)), 0);
    QCOMPARE(at(after, QPoint(21, 0)), 255);
}

void TestCutoutTools::newImageForgetsTheColours()
{
    FillFixture f;
    f.item->setImage(picture(Uniform));
    QVERIFY(f.click(QPoint(5, 5), nullptr));
    QVERIFY(onlyInside(f.item->mask(), QRect(), 0));
    // Same size, other colours: a click on the yellow half takes that half alone.
    f.item->setImage(picture(Halves));
    // The size hasn't changed, yet the mask starts again at 255, so the reset can't depend on a
    // change of size.
    QVERIFY(onlyInside(f.item->mask(), QRect(), 255));
    QVERIFY(f.click(QPoint(50, 20), nullptr));
    const QImage mask = f.item->mask();
    // The two checks together settle every pixel: the first demands 0 everywhere outside the left
    // half, the second 255 everywhere outside the right half.
    QVERIFY(onlyInside(mask, QRect(0, 0, 32, 48), 0));
    QVERIFY(onlyInside(mask, QRect(32, 0, 32, 48), 255));
}

void TestCutoutTools::nothingIsSentWithoutAnImage()
{
    FillFixture f;
    QVERIFY(!f.click(QPoint(0, 0), nullptr));
    QVERIFY(f.item->mask().isNull());
    // Press and release are sent directly here, since stroke() would wait ten seconds for a
    // maskChanged that isn't expected.
    BrushFixture b;
    QSignalSpy requested(b.item->processor(), &FilterProcessor::processRequested);
    QTest::mousePress(b.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, b.canvas.at(b.item, QPoint(0, 0)));
    QTest::mouseRelease(b.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, b.canvas.at(b.item, QPoint(0, 0)));
    QCOMPARE(requested.count(), 0);
}

void TestCutoutTools::strokesRewriteTheBlurAroundThem_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<Points>("points");
    QTest::addColumn<QRect>("maskRect");
    QTest::addColumn<QPoint>("cut");

    // 400 x 300: the worker's blur radius is 1, so the blurred mask changes at most 1 pixel
    // beyond "maskRect".
    QTest::newRow("middle") << 3 << Points{QPoint(10, 10), QPoint(20, 10)} << QRect(7, 7, 16, 6)
                            << QPoint(15, 10);
    // The rectangle is the bounds of the points widened by the radius. Here x runs from 50 - 2 =
    // 48 to 70 + 2 = 72 and y from 50 - 2 = 48 to 55 + 2 = 57, which gives 24 x 9.
    QTest::newRow("bent") << 2 << Points{QPoint(50, 50), QPoint(60, 55), QPoint(70, 50)} << QRect(48, 48, 24, 9)
                          << QPoint(60, 55);
    // The request's rectangle isn't clipped to the picture: 395 - 5 = 390 to 405 + 5 = 410 gives
    // width 20, although the picture ends at 400.
    QTest::newRow("border") << 5 << Points{QPoint(395, 150), QPoint(405, 150)} << QRect(390, 145, 20, 10)
                            << QPoint(398, 150);
    // The whole stroke misses the picture. A cut point of (-1, -1) marks rows in which neither
    // mask may change.
    QTest::newRow("outside") << 5 << Points{QPoint(420, 330), QPoint(440, 330)} << QRect(415, 325, 30, 10)
                             << QPoint(-1, -1);
    // A brush without extent gives an empty rectangle, but the request must still go out and come
    // back.
    QTest::newRow("radius 0") << 0 << Points{QPoint(100, 100), QPoint(120, 100)} << QRect() << QPoint(-1, -1);
}

void TestCutoutTools::strokesRewriteTheBlurAroundThem()
{
    QFETCH(int, radius);
    QFETCH(Points, points);
    QFETCH(QRect, maskRect);
    QFETCH(QPoint, cut);

    BrushFixture b;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(kBlue);
    b.item->setImage(photo);
    b.item->setRadius(radius);
    QCOMPARE(b.item->cursorItem()->radius(), radius);
    const QImage sharpBefore = b.item->mask();
    const QImage blurredBefore = b.item->maskBlur();
    ActionProperty request;
    QVERIFY(b.stroke(points, &request));
    QCOMPARE(request.name(), QStringLiteral("brush"));
    QCOMPARE(request.value("maskRect").toRect(), maskRect);
    QVERIFY(qvariant_cast<void*>(request.value("blurImage")) != nullptr);

    const QImage sharp = b.item->mask();
    const QImage blurred = b.item->maskBlur();
    QCOMPARE(sharp.size(), QSize(400, 300));
    QCOMPARE(blurred.size(), QSize(400, 300));
    // The pen stays inside the squares; the blur is rewritten only one pixel around them.
    QVERIFY(onlyInside(sharp, maskRect, 255));
    // The null case needs its own test, because QRect::contains() is false for a null rectangle.
    // For "middle", QRect(7, 7, 16, 6) grows to QRect(6, 6, 18, 8), and every change in the
    // blurred mask must lie within that.
    const QRect changed = changedArea(blurredBefore, blurred);
    QVERIFY2(maskRect.adjusted(-1, -1, 1, 1).contains(changed) || changed.isNull(),
             qPrintable(QStringLiteral("changed %1,%2 %3x%4")
                                .arg(changed.x())
                                .arg(changed.y())
                                .arg(changed.width())
                                .arg(changed.height())));
    if (cut.x() < 0) {
        QVERIFY(changed.isNull());
        QVERIFY(changedArea(sharpBefore, sharp).isNull());
    } else {
        QCOMPARE(at(sharp, cut), 0);
        QCOMPARE(at(blurred, cut), 0);
    }
}

void TestCutoutTools::strokesPaintAsTheRoundBrush_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("radius");
    QTest::addColumn<Points>("points");

    // Mode 0 cuts and mode 1 keeps. The rows with a single point go on to the disc check at the
    // end of the test; the last row leaves the 200 x 150 picture over its upper right corner.
    QTest::newRow("cut, bent") << 0 << 7 << Points{QPoint(40, 40), QPoint(61, 52), QPoint(90, 41)};
    QTest::newRow("keep, bent") << 1 << 7 << Points{QPoint(40, 40), QPoint(61, 52), QPoint(90, 41)};
    QTest::newRow("cut, click") << 0 << 9 << Points{QPoint(100, 80)};
    QTest::newRow("keep, click") << 1 << 4 << Points{QPoint(100, 80)};
    QTest::newRow("keep, over the border") << 1 << 6 << Points{QPoint(195, 5), QPoint(205, -5)};
}

// The sharp mask holds exactly what the brush mask rasteriser's round brush paints for the
// press and every move, rim pixels included; a click paints its dot.
void TestCutoutTools::strokesPaintAsTheRoundBrush()
{
    QFETCH(int, mode);
    QFETCH(int, radius);
    QFETCH(Points, points);

    BrushFixture b;
    QImage photo(200, 150, QImage::Format_RGB32);
    photo.fill(kBlue);
    b.item->setImage(photo);
    // The start is the opposite of what the mode paints, since keeping on a mask that is already
    // 255 would change nothing.
    const QImage start = filledMask(QSize(200, 150), mode == 1 ? 0 : 255);
    QVERIFY(b.item->setMaskPair(start, start));
    b.item->setRadius(radius);
    b.item->setMode(mode);
    QVERIFY(b.stroke(points, nullptr));

    // copy() detaches the reference, so that painting into it leaves start as it was for the
    // comparisons below.
    QImage expected = start.copy();
    // last begins as the first point, so the first path has no length and paints the dot of the
    // press. Three points give the paths 0-0, 0-1 and 1-2; a click gives 0-0 alone.
    QPoint last = points.first();
    for (const QPoint& p : points) {
        drawBrushMask(expected, CutoutBrushItem::segmentPath(last, p), float(radius), QString(), 0, mode == 1);
        last = p;
    }
    const QImage sharp = b.item->mask();
    // Makes sure the reference itself painted something; otherwise two untouched masks would count
    // as a match.
    QVERIFY(changedArea(start, expected).isValid());
    const QRect differ = changedArea(expected, sharp);
    QVERIFY2(differ.isNull(), qPrintable(QStringLiteral("differs in %1,%2 %3x%4")
                                                 .arg(differ.x())
                                                 .arg(differ.y())
                                                 .arg(differ.width())
                                                 .arg(differ.height())));
    if (points.size() > 1)
        return;
    // A click is the brush's disc: whole inside, untouched outside, its coverage about pi r^2.
    const QPointF centre(points.first());
    const int painted = mode == 1 ? 255 : 0;
    double covered = 0;
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x) {
            // The distance is taken from the pixel's centre, while the disc is centred on the
            // whole coordinate. For a click at (100, 80), pixel (100, 80) is therefore about 0.71
            // away, not 0.
            const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            const int v = at(sharp, QPoint(x, y));
            if (d < radius - 1.0)
                QCOMPARE(v, painted);
            else if (d > radius + 1.0)
                QCOMPARE(v, 255 - painted);
            // Adds up the covered share of every pixel, including the rim the two comparisons
            // above leave out. For radius 9 that rim lies between distances 8 and 10, and the sum
            // must come within 5 percent of about 254.5.
            covered += std::abs(v - (255 - painted)) / 255.0;
        }
    const double area = M_PI * radius * radius;
    QVERIFY2(std::abs(covered - area) < 0.05 * area, qPrintable(QString::number(covered)));
}

void TestCutoutTools::missingBlurredMaskStaysMissing()
{
    BrushFixture b;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(kBlue);
    b.item->setImage(photo);
    // A null blurred mask is accepted beside a sharp one of the right size. The stroke must then
    // paint the sharp mask without creating a blurred one.
    QVERIFY(b.item->setMaskPair(filledMask(QSize(400, 300), 255), QImage()));
    b.item->setRadius(3);
    QVERIFY(b.stroke(Points{QPoint(10, 10), QPoint(20, 10)}, nullptr));
    QCOMPARE(at(b.item->mask(), QPoint(15, 10)), 0);
    QVERIFY(b.item->maskBlur().isNull());
}

void TestCutoutTools::newImageGivesAFreshPair()
{
    BrushFixture b;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(kBlue);
    b.item->setImage(photo);
    b.item->setRadius(4);
    QVERIFY(b.stroke(Points{QPoint(30, 30), QPoint(60, 40)}, nullptr));
    QVERIFY(!onlyInside(b.item->maskBlur(), QRect(), 255));
    b.item->setImage(picture(Halves));
    // Both masks must take the new size and be all 255, although the stroke had just changed the
    // pair of the larger photo.
    for (const QImage& m : {b.item->mask(), b.item->maskBlur()}) {
        QCOMPARE(m.format(), QImage::Format_Alpha8);
        QCOMPARE(m.size(), QSize(64, 48));
        QVERIFY(onlyInside(m, QRect(), 255));
    }
    FillFixture f;
    f.item->setImage(picture(Uniform));
    QVERIFY(f.click(QPoint(1, 1), nullptr));
    f.item->setImage(photo);
    QCOMPARE(f.item->mask().size(), QSize(400, 300));
    QVERIFY(onlyInside(f.item->mask(), QRect(), 255));
    QVERIFY(onlyInside(f.item->maskBlur(), QRect(), 255));
    // A pair of another size is not taken.
    QVERIFY(!f.item->setMaskPair(filledMask(QSize(64, 48), 0), filledMask(QSize(64, 48), 0)));
    // The refused pair was filled with 0, so a single pixel taken from it would show here.
    QVERIFY(onlyInside(f.item->mask(), QRect(), 255));
}

// What the flood fill cut, the brush refines: the pair goes from one tool to the other.
void TestCutoutTools::theToolsShareOnePair()
{
    FillFixture f;
    f.item->setImage(picture(Halves));
    QVERIFY(f.click(QPoint(50, 20), nullptr));
    BrushFixture b;
    // The image comes first, as setImage() starts a fresh pair that would replace the one handed
    // over on the next line.
    b.item->setImage(picture(Halves));
    QVERIFY(b.item->setMaskPair(f.item->mask(), f.item->maskBlur()));
    b.item->setMode(1);
    b.item->setRadius(3);
    QVERIFY(b.stroke(Points{QPoint(45, 20), QPoint(55, 20)}, nullptr));
    QCOMPARE(at(b.item->mask(), QPoint(50, 20)), 255);
    // The stroke runs along y = 20 with radius 3, so at row 40 the cut made by the flood fill must
    // still stand.
    QCOMPARE(at(b.item->mask(), QPoint(50, 40)), 0);
    QCOMPARE(at(b.item->maskBlur(), QPoint(50, 20)), 255);
    QCOMPARE(at(b.item->maskBlur(), QPoint(60, 40)), 0);
}

QTEST_MAIN(TestCutoutTools)
#include "tst_cutouttools.moc"
