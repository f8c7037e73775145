// The collage canvas item: its stored canvas settings, the turn and flip animations, photo loading
// into regions, swaps and the margin and spacing units.
#include "CollageTestSupport.h"
#include "TestSupport.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "tools/collage/CollageGraphicsItem.h"

#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>
#include <cstdlib>

using namespace CollageTest;

namespace {

// The store is found as a direct child of the application object, so nothing else here needs a
// pointer to it. The result is null while no store exists.
CoConfigStore* currentStore()
{
    return QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

// Stands for quitting and starting again: the store flushes, and the next call makes a new one.
void restartStore()
{
    // Deleting null does nothing, so this also works before any store has been made.
    delete currentStore();
}

// Records the keys of the settings reported to it, in order of arrival, and ignores the values.
// The method is invokable so that it can be called by name through the meta-object.
class KeyListener : public QObject {
    Q_OBJECT
public:
    QStringList keys;
    Q_INVOKABLE void configChanged(QString key, QVariant) { keys.append(key); }
};

QImage solid(QColor c, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// n regions in a row.
QByteArray strip(int n)
{
    // Nodes are numbered in pairs from left to right: 2i is the top of edge i and 2i+1 its bottom.
    // arg() fills both %1 marks in the node text, so one pass writes a pair with the same x.
    QByteArray text = QStringLiteral("size=%1,100\n").arg(n * 100).toUtf8();
    for (int i = 0; i <= n; ++i)
        text += QStringLiteral("node=%1,0:\nnode=%1,100:\n").arg(i * 100).toUtf8();
    // The corners go round the outline: top left, top right, bottom right, bottom left. Region 0
    // is 0,2,3,1 and region 1 is 2,4,5,3, so neighbours share the two nodes of their common edge.
    // Listing them in plain number order would cross the outline over itself.
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("region=%1,%2,%3,%4\n").arg(2 * i).arg(2 * i + 2).arg(2 * i + 3).arg(2 * i + 1).toUtf8();
    return text;
}

// A picture of zeros on pages the system gives only when written: the limits count it whole
// while the test holds next to none of it.
struct ZeroPicture {
    // The image only borrows this buffer, and so does any QImage sharing its data. The pixels can
    // be read only as long as the ZeroPicture lives.
    uchar* data = nullptr;
    QImage image;
    ZeroPicture(int width, int height)
    {
        // The factors are widened before multiplying so that the byte count is not worked out in
        // int. If the allocation fails, the image stays null, which the caller has to check.
        data = static_cast<uchar*>(std::calloc(size_t(width) * size_t(height) * 4, 1));
        if (data)
            image = QImage(data, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    }
    ~ZeroPicture() { std::free(data); }
};

// Reads one pixel, which is enough because the test photos have a single colour. An unknown region
// or one without a photo gives an invalid colour, so isValid() on the result also tells whether
// the region is filled.
QColor regionColour(CollageGraphicsItem& item, int region)
{
    const CollageTemplateRegion* r = item.collageTemplate()->region(region);
    return r && r->holder.hasPhoto() ? r->holder.workImage().pixelColor(0, 0) : QColor();
}

} // namespace

// Drives a CollageGraphicsItem through its public calls and checks the signals, the template and
// the stored settings that result. Qt Test runs the private slots in order of declaration, calls
// init() before each test and each data row, and pairs a test with the slot of the same name
// ending in _data. The tests share the temporary folder and the five-region template, while each
// makes its own item.
class TestCollageItem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void firstStartDefaults();
    void settingsWrittenOnChangeAndKept();
    void rotateAnimates();
    void flipAnimates();
    void loadPhotoFilesWalksEmptyRegions();
    void undecodableFileUsesItsTurn();
    void setPhotoAtFirstEmpty();
    void unitConversion_data();
    void unitConversion();
    void swapAnimationExchangesPhotos();
    void regionAtMapsScenePoints();
    void cloneCopiesEverything();
    void drawsInAScene();
    void loadsProjectTemplate();
    void refusesBrokenProjectTemplate_data();
    void refusesBrokenProjectTemplate();
    void photoCountsAtItsStoredBytes_data();
    void photoCountsAtItsStoredBytes();

private:
    QString jpeg(const QString& name, QColor colour);
    QTemporaryDir m_dir;
    // Five regions in a row, read once in initTestCase(). Node 2 is the top of the first inner
    // edge, which the turn and flip tests follow.
    CollageTemplate m_five;
};

// Runs once before the tests. The language has to be loaded here because the refusal test compares
// a finished message, and the folder is checked before the template file is written into it.
void TestCollageItem::initTestCase()
{
    // The refusals' words as a user reads them, with their figures.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    QVERIFY(m_dir.isValid());
    QVERIFY(readText(&m_five, m_dir.path(), strip(5), "five.cgt"));
}

// The values are reset first and the store is deleted after that, so each test begins with a fresh
// store and default settings. Without this, firstStartDefaults() would depend on what an earlier
// test or run had saved.
void TestCollageItem::init()
{
    CoConfigStore::reset();
    restartStore();
}

// Returns the path of the written file, or an empty string if saving failed. JPEG is lossy, so a
// colour read back may differ a little from the one given here.
QString TestCollageItem::jpeg(const QString& name, QColor colour)
{
    const QString path = m_dir.filePath(name);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "JPEG", 95))
        return QString();
    return path;
}

void TestCollageItem::firstStartDefaults()
{
    CollageGraphicsItem item;
    QCOMPARE(item.canvasSize(), QSize(800, 800));
    QCOMPARE(item.margin(), 0);
    QCOMPARE(item.marginUnit(), QStringLiteral("%"));
    QCOMPARE(item.spacing(), 25);
    QCOMPARE(item.spacingUnit(), QStringLiteral("%"));
    QCOMPARE(item.innerRound(), 0);
    QCOMPARE(item.background().color(), QColor(255, 255, 255, 255));
    QCOMPARE(item.background().opacity(), 255);
    QVERIFY(!item.breakSpacing() && !item.noisyPath() && item.showEmptyRegions());
    // The item's origin is the canvas centre, so a canvas of 800 by 800 reaches from -400 to 400
    // on both axes. Scene points in the other tests rely on this.
    QCOMPARE(item.boundingRect(), QRectF(-400, -400, 800, 800));
    QVERIFY(item.collageTemplate()->regions().isEmpty());
}

// First sets each value to what it already is, which must cause no signal and no write. Then it
// changes all five settings, restarts the store and expects a new item to come up with them.
void TestCollageItem::settingsWrittenOnChangeAndKept()
{
    KeyListener listener;
    for (const char* key : {"Collage/Width", "Collage/Margin", "Collage/Spacing", "Collage/InnerRound",
                            "Collage/BackgroundBrush"})
        CoConfigStore::addListener(key, &listener);
    {
        CollageGraphicsItem item;
        QSignalSpy sizeSpy(&item, &CollageGraphicsItem::sizeChanged);
        QSignalSpy changedSpy(&item, &CollageGraphicsItem::changed);
        item.setCanvasSize(QSize(800, 800));
        item.setMargin(0, "%");
        item.setSpacing(25, "%");
        item.setInnerRound(0);
        item.setBackground(item.background());
        // Gives queued notifications a chance to arrive; otherwise the empty list below would
        // prove nothing.
        QCoreApplication::processEvents();
        QVERIFY(listener.keys.isEmpty());
        QCOMPARE(sizeSpy.count() + changedSpy.count(), 0);

        item.setCanvasSize(QSize(1000, 600));
        item.setMargin(12, "px");
        item.setSpacing(30, "px");
        item.setInnerRound(-40);
        item.setBackground(CoBrush(QColor(10, 20, 30), QString(), 200));
        // The canvas size reports through sizeChanged; the four changed signals stand for margin,
        // spacing, inner round and background.
        QCOMPARE(sizeSpy.count(), 1);
        QCOMPARE(changedSpy.count(), 4);
        QCOMPARE(item.collageTemplate()->size(), QSize(1000, 600));
        // The keys are waited for because they may arrive only through the event loop.
        QTRY_COMPARE(listener.keys.size(), 5);
    }
    // The first item is already gone here, as its block has ended. The values read below can
    // therefore come only from what the old store flushed.
    restartStore();
    CollageGraphicsItem again;
    QCOMPARE(again.canvasSize(), QSize(1000, 600));
    QCOMPARE(again.margin(), 12);
    QCOMPARE(again.marginUnit(), QStringLiteral("px"));
    QCOMPARE(again.spacing(), 30);
    QCOMPARE(again.spacingUnit(), QStringLiteral("px"));
    QCOMPARE(again.innerRound(), -40);
    QCOMPARE(again.background().color(), QColor(10, 20, 30));
    QCOMPARE(again.background().opacity(), 200);
}

// Checks the transform halfway through a quarter turn, then the state after it. At the end the
// item's transform is back to identity and the turn is held in the node positions.
void TestCollageItem::rotateAnimates()
{
    CollageGraphicsItem item;
    item.setCanvasSize(QSize(800, 600));
    item.setTemplate(&m_five, false);
    const QPointF before = item.collageTemplate()->node(2)->pos;
    QSignalSpy enter(&item, &CollageGraphicsItem::requestEnterFastMode);
    QSignalSpy leave(&item, &CollageGraphicsItem::requestLeaveFastMode);
    QSignalSpy image(&item, &CollageGraphicsItem::imageChanged);
    item.rotate(-1);
    QCOMPARE(enter.count(), 1);
    // Paused so that the running animation can't overwrite the factor set by hand before the
    // transform is read.
    item.rotateAnimation()->pause();
    item.setRotateAnimationFactor(0.5);
    const QTransform t = item.transform();
    // Scaled by (0.875, 1.1667), then turned by -45 degrees about the canvas centre.
    const double r = std::sqrt(0.5);
    const QPointF x = t.map(QPointF(1, 0));
    const QPointF y = t.map(QPointF(0, 1));
    QVERIFY2(std::abs(x.x() - 0.875 * r) < 1e-9 && std::abs(x.y() + 0.875 * r) < 1e-9, qPrintable(QString::number(x.y())));
    QVERIFY(std::abs(y.x() - 7.0 / 6.0 * r) < 1e-9 && std::abs(y.y() - 7.0 / 6.0 * r) < 1e-9);
    QCOMPARE(t.map(QPointF(0, 0)), QPointF(0, 0));
    item.rotateAnimation()->resume();
    QTRY_COMPARE(leave.count(), 1);
    QCOMPARE(image.count(), 1);
    QVERIFY(item.transform().isIdentity());
    QCOMPARE(item.canvasSize(), QSize(800, 600));
    // Counter-clockwise: (x, y) becomes (y, -x).
    QCOMPARE(item.collageTemplate()->node(2)->pos, QPointF(before.y(), -before.x()));
}

// Flips left to right, interrupts that with a top to bottom flip, and expects both to end up in
// the node positions.
void TestCollageItem::flipAnimates()
{
    CollageGraphicsItem item;
    item.setTemplate(&m_five, false);
    const QPointF before = item.collageTemplate()->node(2)->pos;
    QSignalSpy leave(&item, &CollageGraphicsItem::requestLeaveFastMode);
    item.flip(true);
    item.rotateAnimation()->pause();
    item.setRotateAnimationFactor(0.5);
    // The horizontal scale runs from 1 to -1, so halfway it is 0 and the canvas is seen edge on.
    // The vertical scale stays at 1.
    QCOMPARE(item.transform().m11(), 0.0);
    QCOMPARE(item.transform().m22(), 1.0);
    // A second flip completes the first at once.
    item.flip(false);
    QCOMPARE(leave.count(), 1);
    QCOMPARE(item.collageTemplate()->node(2)->pos, QPointF(-before.x(), before.y()));
    // Ends the second flip at once, without waiting for the event loop. The node now has both
    // coordinates negated.
    item.finishAnimations();
    QCOMPARE(leave.count(), 2);
    QCOMPARE(item.collageTemplate()->node(2)->pos, QPointF(-before.x(), -before.y()));
}

// With regions 3 and 4 filled, loading three files from region 2 on puts the first into 2, passes
// over the filled ones, wraps round and puts the others into 0 and 1.
void TestCollageItem::loadPhotoFilesWalksEmptyRegions()
{
    CollageGraphicsItem item;
    item.setTemplate(&m_five, false);
    item.setPhotoAt(3, solid(Qt::yellow));
    item.setPhotoAt(4, solid(Qt::cyan));
    // Made after the two photos above are placed, so it counts only the signal of the load.
    QSignalSpy image(&item, &CollageGraphicsItem::imageChanged);
    const QString a = jpeg("a.jpg", Qt::red);
    const QString b = jpeg("b.jpg", Qt::green);
    const QString c = jpeg("c.jpg", Qt::blue);
    item.loadPhotoFiles(2, {a, b, c});
    // Decoded off the GUI thread: they come from the event loop, and show once all are in.
    QVERIFY(item.isLoadingPhotos());
    QCOMPARE(image.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!item.isLoadingPhotos(), 10000);
    QCOMPARE(image.count(), 1);
    // Allows each channel to be off by up to 15, because the photos went through JPEG. The photos
    // set directly are compared exactly below.
    auto near = [](QColor got, QColor want) {
        return std::abs(got.red() - want.red()) < 16 && std::abs(got.green() - want.green()) < 16
            && std::abs(got.blue() - want.blue()) < 16;
    };
    QVERIFY(near(regionColour(item, 2), Qt::red));
    QVERIFY(near(regionColour(item, 0), Qt::green));
    QVERIFY(near(regionColour(item, 1), Qt::blue));
    QCOMPARE(regionColour(item, 3), QColor(Qt::yellow));
    QCOMPARE(regionColour(item, 4), QColor(Qt::cyan));
}

// A file that can't be decoded still takes up the region it was meant for, and that region keeps
// what it had.
void TestCollageItem::undecodableFileUsesItsTurn()
{
    CollageGraphicsItem item;
    item.setTemplate(&m_five, false);
    item.setPhotoAt(2, solid(Qt::yellow));
    const QString x = writeFile(m_dir.path(), "x.jpg", "not a picture");
    const QString b = jpeg("b2.jpg", Qt::green);
    item.loadPhotoFiles(2, {x, b});
    QTRY_VERIFY_WITH_TIMEOUT(!item.isLoadingPhotos(), 10000);
    QCOMPARE(regionColour(item, 2), QColor(Qt::yellow));
    // The bad file had its turn at region 2, although that was filled, so the good one lands in 3.
    // Had region 2 been passed over, the good file would be in 4.
    QVERIFY(regionColour(item, 3).isValid());
    QVERIFY(!regionColour(item, 4).isValid());

    // In the walk, a bad file leaves its region empty and the next file goes on.
    CollageGraphicsItem other;
    other.setTemplate(&m_five, false);
    QSignalSpy image(&other, &CollageGraphicsItem::imageChanged);
    other.loadPhotoFiles(-1, {x, b});
    QTRY_VERIFY_WITH_TIMEOUT(!other.isLoadingPhotos(), 10000);
    QVERIFY(!regionColour(other, 0).isValid());
    QVERIFY(regionColour(other, 1).isValid());
    QCOMPARE(image.count(), 1);
    // A load that places nothing must not report a changed image, so the count stays at 1.
    other.loadPhotoFiles(-1, {x});
    QTRY_VERIFY_WITH_TIMEOUT(!other.isLoadingPhotos(), 10000);
    QCOMPARE(image.count(), 1);
    other.loadPhotoFile(4, x);
    QTRY_VERIFY_WITH_TIMEOUT(!other.isLoadingPhotos(), 10000);
    QVERIFY(!regionColour(other, 4).isValid());
}

// Index -1 means the first empty region: red goes to 0, green to 1, and blue finds no room. A null
// image and an index beyond the regions are ignored too, so only two of the five calls signal.
void TestCollageItem::setPhotoAtFirstEmpty()
{
    CollageTemplate two;
    QVERIFY(readText(&two, m_dir.path(), twoRegions(), "two.cgt"));
    CollageGraphicsItem item;
    item.setTemplate(&two, false);
    QSignalSpy image(&item, &CollageGraphicsItem::imageChanged);
    item.setPhotoAt(-1, solid(Qt::red));
    item.setPhotoAt(-1, solid(Qt::green));
    item.setPhotoAt(-1, solid(Qt::blue));
    item.setPhotoAt(0, QImage());
    item.setPhotoAt(9, solid(Qt::blue));
    QCOMPARE(image.count(), 2);
    QCOMPARE(regionColour(item, 0), QColor(Qt::red));
    QCOMPARE(regionColour(item, 1), QColor(Qt::green));
    item.clearRegionPhoto(0);
    QVERIFY(!regionColour(item, 0).isValid());
    item.clearPhotos();
    QVERIFY(!regionColour(item, 1).isValid());
    // The two clearing calls add one signal each to the two from placing.
    QCOMPARE(image.count(), 4);
}

void TestCollageItem::unitConversion_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("askedUnit");
    QTest::addColumn<int>("expected");
    // The figures hold for the canvas set in unitConversion(), where 100 % equals 40 px. So 50 %
    // gives 50 * 40 / 100 = 20 px, and 30 px gives 30 * 100 / 40 = 75 %.
    QTest::newRow("50 % is 20 px") << 50 << "%" << "px" << 20;
    QTest::newRow("30 px is 75 %") << 30 << "px" << "%" << 75;
    // 50 px would be 125 %, which is cut to the maximum.
    QTest::newRow("50 px is limited to 100 %") << 50 << "px" << "%" << 100;
    QTest::newRow("250 % is limited to 40 px") << 250 << "%" << "px" << 40;
    QTest::newRow("same unit unchanged") << 33 << "px" << "px" << 33;
    // 1 px is 2.5 %, which becomes 3.
    QTest::newRow("half rounds away from zero") << 1 << "px" << "%" << 3;
}

void TestCollageItem::unitConversion()
{
    QFETCH(int, value);
    QFETCH(QString, unit);
    QFETCH(QString, askedUnit);
    QFETCH(int, expected);
    CollageGraphicsItem item;
    item.setCanvasSize(QSize(1000, 800));
    QCOMPARE(item.maximumIn("px"), 40);
    QCOMPARE(item.maximumIn("%"), 100);
    item.setSpacing(value, unit);
    item.setMargin(value, unit);
    QCOMPARE(item.spacingIn(askedUnit), expected);
    QCOMPARE(item.marginIn(askedUnit), expected);
}

// The lifted photo is hidden in its region while it is dragged. Dropping it on another region
// starts the animation, and the photos have changed places when that ends.
void TestCollageItem::swapAnimationExchangesPhotos()
{
    CollageTemplate two;
    QVERIFY(readText(&two, m_dir.path(), twoRegions(), "two.cgt"));
    CollageGraphicsItem item;
    item.setTemplate(&two, false);
    item.setPhotoAt(0, solid(Qt::red));
    item.setPhotoAt(1, solid(Qt::green));
    QSignalSpy enter(&item, &CollageGraphicsItem::requestEnterFastMode);
    QSignalSpy leave(&item, &CollageGraphicsItem::requestLeaveFastMode);
    QSignalSpy image(&item, &CollageGraphicsItem::imageChanged);
    item.beginSwap(0);
    QVERIFY(item.collageTemplate()->region(0)->holder.hidden());
    item.dropSwap(1);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(item.swapAnimation()->state(), QAbstractAnimation::Running);
    QTRY_COMPARE(leave.count(), 1);
    QCOMPARE(image.count(), 1);
    QCOMPARE(regionColour(item, 0), QColor(Qt::green));
    QCOMPARE(regionColour(item, 1), QColor(Qt::red));

    // A new swap completes a running one first.
    item.beginSwap(0);
    item.dropSwap(1);
    item.beginSwap(1);
    // The second exchange was still running when beginSwap(1) came, so it has been completed and
    // the photos are back where they started. Green is now the lifted photo, the one removed by
    // the drop outside.
    QCOMPARE(regionColour(item, 0), QColor(Qt::red));
    QCOMPARE(regionColour(item, 1), QColor(Qt::green));
    // Dropped outside: the photo leaves the collage.
    item.dropSwap(-1);
    QVERIFY(!regionColour(item, 1).isValid());
}

// Also checks that the calls for a single region's photo reach its holder.
void TestCollageItem::regionAtMapsScenePoints()
{
    CollageTemplate two;
    QVERIFY(readText(&two, m_dir.path(), twoRegions(), "two.cgt"));
    CollageGraphicsItem item;
    item.setCanvasSize(QSize(1000, 800));
    item.setTemplate(&two, false);
    QCOMPARE(item.regionAt(QPointF(-200, 0)), 0);
    QCOMPARE(item.regionAt(QPointF(200, 0)), 1);
    // The canvas is 1000 wide and ends at x = 500, so 600 lies outside and gives -1.
    QCOMPARE(item.regionAt(QPointF(600, 0)), -1);
    item.setPhotoAt(0, solid(Qt::red, 4000, 3000));
    item.setRegionZoom(0, 300);
    // The 300 asked for is limited to 200.
    QCOMPARE(item.collageTemplate()->region(0)->holder.zoom(), 200);
    const QRectF before = item.collageTemplate()->region(0)->holder.sourceRect();
    item.panRegionPhoto(0, 50, 0);
    QVERIFY(item.collageTemplate()->region(0)->holder.sourceRect().left() > before.left());
    item.setRegionAngle(0, 45);
    QCOMPARE(item.collageTemplate()->region(0)->holder.angle(), 45);
    item.flipRegionPhoto(0, false);
    QVERIFY(item.collageTemplate()->region(0)->holder.flipY());
}

// The copy is a separate object that the caller has to delete, hence the scoped pointer. It must
// carry the settings, the template and the photos.
void TestCollageItem::cloneCopiesEverything()
{
    CollageTemplate two;
    QVERIFY(readText(&two, m_dir.path(), twoRegions(), "two.cgt"));
    CollageGraphicsItem item;
    item.setTemplate(&two, false);
    item.setSpacing(7, "px");
    item.setBreakSpacing(true);
    item.setShowEmptyRegions(false);
    item.setPhotoAt(1, solid(Qt::red));
    QScopedPointer<CollageGraphicsItem> copy(item.clone());
    QCOMPARE(copy->spacing(), 7);
    QCOMPARE(copy->spacingUnit(), QStringLiteral("px"));
    QVERIFY(copy->breakSpacing());
    QVERIFY(!copy->showEmptyRegions());
    QCOMPARE(copy->collageTemplate()->regions().size(), 2);
    QCOMPARE(regionColour(*copy, 1), QColor(Qt::red));
}

void TestCollageItem::drawsInAScene()
{
    CollageTemplate two;
    QVERIFY(readText(&two, m_dir.path(), twoRegions(), "two.cgt"));
    // Allocated on the heap because the scene takes ownership in addItem() and deletes the item.
    CollageGraphicsItem* item = new CollageGraphicsItem;
    item->setCanvasSize(QSize(200, 100));
    item->setSpacing(0, "px");
    item->setBackground(CoBrush(QColor(0, 0, 255), QString(), 255));
    item->setTemplate(&two, false);
    item->setPhotoAt(0, solid(Qt::red));
    QGraphicsScene scene;
    scene.addItem(item);
    scene.setSceneRect(-100, -50, 200, 100);
    // Paints the scene at one pixel per unit, so pixel (50, 50) is scene point (-50, 0) in the
    // left half and (150, 50) lies in the right half. The black fill matches none of the expected
    // colours, so an unpainted spot would show.
    auto render = [&]() {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        scene.render(&p, QRectF(0, 0, 200, 100), QRectF(-100, -50, 200, 100));
        return image;
    };
    QImage shown = render();
    QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::red));
    // The empty region still draws something of its own here; with showEmptyRegions off, only the
    // blue background is left.
    QVERIFY(shown.pixelColor(150, 50) != QColor(Qt::red));
    item->setShowEmptyRegions(false);
    shown = render();
    QCOMPARE(shown.pixelColor(150, 50), QColor(0, 0, 255));
    // Mirrored left to right, the photo moves into the right half.
    item->flip(true);
    item->finishAnimations();
    shown = render();
    QCOMPARE(shown.pixelColor(150, 50), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(50, 50), QColor(0, 0, 255));
}

// Loads a template from a project's map in which some entries are unusable. Those are dropped one
// by one while the rest of the template still loads.
void TestCollageItem::loadsProjectTemplate()
{
    QVariantMap a{{"zoom", 150}, {"image", solid(Qt::red, 80, 60)}};
    QVariantMap b{{"zoom", 180}, {"angle", 30}, {"flipX", true}, {"image", solid(Qt::green, 80, 60)}};
    const QVariantMap map{{"name", "square"},
                          {"rect", QRect(0, 0, 100, 100)},
                          {"node", QStringList{"0,0:", "100,0:move=1", "100,100:", "0,100:", "5,5"}},
                          {"line", QStringList{"0,1:", "0,1,2:move=1", "0,9:"}},
                          {"region", QStringList{"0,1", "0,1,2,3"}},
                          {"regionData", QVariantList{a, b}}};
    CollageGraphicsItem item;
    item.setCanvasSize(QSize(400, 400));
    item.setPhotoAt(-1, solid(Qt::blue));
    QSignalSpy changed(&item, &CollageGraphicsItem::templateChanged);
    QVERIFY(item.loadTemplate(map));
    QCOMPARE(changed.count(), 1);
    CollageTemplate* t = item.collageTemplate();
    QCOMPARE(t->name(), QStringLiteral("square"));
    // "5,5" has no colon and is dropped, leaving four nodes. Line "0,9:" names a node that doesn't
    // exist, and region "0,1" has too few nodes for an area.
    QCOMPARE(t->nodes().size(), 4);
    QVERIFY(t->node(1)->move && !t->node(0)->move);
    QCOMPARE(t->lines().size(), 2);
    QVERIFY(t->line(1)->move);
    QCOMPARE(t->regions().size(), 1);
    QCOMPARE(t->rect(), QRectF(0, 0, 100, 100));
    // The template takes the size of the canvas, while its own rectangle stays as given in the
    // map.
    QCOMPARE(t->size(), QSize(400, 400));
    // The region pairs with the second data map, by position; its photo arrives with the data.
    QVERIFY(!t->region(0)->holder.hasPhoto());
    t->applyRegionData();
    const CollageTemplateImageHolder& h = t->region(0)->holder;
    QCOMPARE(h.workImage().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(h.zoom(), 180);
    QCOMPARE(h.angle(), 30);
    QVERIFY(h.flipX());
    // The pending data is cleared once it has been applied.
    QVERIFY(!t->region(0)->regionData.isValid());
    // The point is in the template's own coordinates, the middle of its 100 by 100 rectangle.
    QCOMPARE(t->hitRegion(QPointF(50, 50)), 0);
}

void TestCollageItem::refusesBrokenProjectTemplate_data()
{
    QTest::addColumn<QVariantMap>("map");
    const QStringList nodes{"0,0:", "100,0:", "100,100:", "0,100:"};
    QTest::newRow("no region") << QVariantMap{{"rect", QRectF(0, 0, 100, 100)}, {"node", nodes}};
    // Neither entry names three usable nodes: the second has an index past the end and a part that
    // is no number.
    QTest::newRow("regions of two nodes")
        << QVariantMap{{"rect", QRectF(0, 0, 100, 100)}, {"node", nodes}, {"region", QStringList{"0,1", "2,9,x"}}};
    QTest::newRow("NaN rectangle") << QVariantMap{{"rect", QRectF(0, 0, qQNaN(), 100)}, {"node", nodes},
                                                  {"region", QStringList{"0,1,2,3"}}};
    // 1e300 is a finite number, so a test for NaN or infinity alone would let it through.
    QTest::newRow("huge rectangle") << QVariantMap{{"rect", QRectF(0, 0, 1e300, 100)}, {"node", nodes},
                                                   {"region", QStringList{"0,1,2,3"}}};
    QTest::newRow("not a map") << QVariantMap{{"template", 5}};
}

// A refused template must leave the item as it was: the same regions, the photo still in place,
// and no templateChanged signal.
void TestCollageItem::refusesBrokenProjectTemplate()
{
    QFETCH(QVariantMap, map);
    CollageGraphicsItem item;
    item.setTemplate(&m_five, false);
    item.setPhotoAt(0, solid(Qt::red));
    QSignalSpy changed(&item, &CollageGraphicsItem::templateChanged);
    QVERIFY(!item.loadTemplate(map));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(item.collageTemplate()->regions().size(), 5);
    QCOMPARE(regionColour(item, 0), QColor(Qt::red));
}

// Photos beside others that leave 4 MiB of what a collage's project holds of them: a 16-bit photo
// counts at its own eight bytes a pixel (as the save stores it), so one that would fit at eight
// bits is refused as it is placed, with its figures, and not only when the collage is saved.
void TestCollageItem::photoCountsAtItsStoredBytes_data()
{
    QTest::addColumn<bool>("sixteen");
    QTest::newRow("16-bit: refused as it is placed") << true;
    QTest::newRow("8-bit of the same size: placed") << false;
}

// Fills five regions up to 4 MiB below the limit, then loads a photo of 786432 pixels into the
// sixth. At eight bytes a pixel it needs 6291456 bytes and is refused; at four it needs 3145728
// and fits into the 4194304 left.
void TestCollageItem::photoCountsAtItsStoredBytes()
{
    QFETCH(bool, sixteen);
    CollageTemplate six;
    QVERIFY(readText(&six, m_dir.path(), strip(6), "six.cgt"));
    QImage photo(1024, 768, sixteen ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    photo.fill(QColor(200, 40, 40));
    // PNG keeps 16 bits a channel, so the depth survives being saved and loaded again.
    const QString path = m_dir.filePath(sixteen ? "sixteen.png" : "eight.png");
    QVERIFY(photo.save(path));
    CollageGraphicsItem item;
    item.setTemplate(&six, false);
    // Held by pointer because a copied ZeroPicture would free the same buffer twice.
    std::vector<std::unique_ptr<ZeroPicture>> held;
    for (int i = 0; i < 5; ++i) {
        // Four pictures take 1 GiB each, and the fifth is 64 rows shorter, which is 16384 * 64 * 4
        // bytes or 4 MiB less.
        held.push_back(std::make_unique<ZeroPicture>(16384, i < 4 ? 16384 : 16384 - 64));
        QVERIFY(!held.back()->image.isNull());
        item.setPhotoAt(i, held.back()->image);
    }
    // This matches the five pictures only while MaxPhotoBytes is 5 GiB. If that limit changes, the
    // picture sizes above have to change with it.
    const qint64 heldBytes = CollageGraphicsItem::MaxPhotoBytes - qint64(16384) * 64 * 4;
    QSignalSpy refused(&item, &CollageGraphicsItem::photoRefused);
    item.loadPhotoFile(5, path);
    QTRY_VERIFY_WITH_TIMEOUT(!item.isLoadingPhotos(), 20000);
    const CollageTemplateRegion* region = item.collageTemplate()->region(5);
    QVERIFY(region);
    QCOMPARE(region->holder.hasPhoto(), !sixteen);
    QCOMPARE(refused.count(), sixteen ? 1 : 0);
    // The other row has no refusal, so there is no first signal to read.
    if (!sixteen)
        return;
    // Megabytes of a million bytes with one decimal, written for the current locale. The refused
    // photo comes out as 6.3.
    const auto megabytes = [](qint64 bytes) { return QLocale().toString(double(bytes) / 1e6, 'f', 1); };
    QCOMPARE(refused.first().at(0).toString(), path);
    // The message gives the photo's size first, then what is already held, then the limit.
    QCOMPARE(refused.first().at(1).toString(),
             QCoreApplication::translate("CollageGraphicsItem", "collage/pixelsfull")
                 .arg(megabytes(qint64(1024) * 768 * 8), megabytes(heldBytes),
                      megabytes(CollageGraphicsItem::MaxPhotoBytes)));
}

// Makes the application object on which currentStore() and the event loop depend. The moc file is
// included below because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestCollageItem)
#include "tst_collageitem.moc"
