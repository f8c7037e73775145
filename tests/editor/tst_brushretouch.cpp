/*
 * Checks three photo retouch brushes: clone stamp, spot removal and red-eye. Small synthetic
 * pictures go straight into each tool's process(), and the returned block is compared pixel by
 * pixel with values worked out by hand; one test goes on through the engine context to check the
 * final blend. Other tests cover the settings side: how a stored strength is read, what the option
 * widgets report, and what reaches the configuration store. That store and the testing mode are
 * shared by the whole process, so the clone settings are emptied before each test row and the
 * testing mode is put back after use.
 */
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrushEngineContext.h"
#include "editor/brush/EditorBrushRetouchTools.h"

#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Store entry that holds the clone stamp's settings map, with the strength under "strength". It
// has to be the same key the tool reads and writes, or the storage tests would look at an entry
// nobody touches.
const QString kCloneKey = QStringLiteral("Editor/Brush.CloneStamp");

// Switches the global testing mode for one scope. A failing QVERIFY or QCOMPARE returns from the
// test function at once, so the restore sits in the destructor, which runs on that path too.
struct TestingMode {
    explicit TestingMode(bool on) : was(isTestingMode()) { setTestingMode(on); }
    ~TestingMode() { setTestingMode(was); }
    bool was;
};

// Every pixel different, so a copy from the wrong place shows.
QImage ramp(int w, int h)
{
    // With w = 16 and h = 8 the channels stay in range: red ends at 183, green at 145 and blue
    // falls to 125. Larger sizes can leave 0 to 255, where qRgba keeps just the low eight bits and
    // colours may repeat. Alpha is 255, so the premultiplied format leaves the values as they are.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 12 + 3, y * 20 + 5, 200 - x * 5, 255));
    return image;
}

// The colour is written as raw pixel data without conversion, so the caller must pass it already
// premultiplied: no channel above alpha, as in (40, 40, 40, 128).
QImage solid(int w, int h, QRgb premultiplied)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

// One byte per pixel, 0 for unpainted and 255 for fully painted, so tests can set single pixels
// through scanLine().
QImage mask(const QSize& size, uchar value)
{
    QImage m(size, QImage::Format_Alpha8);
    m.fill(value);
    return m;
}

QVariantMap cloneParameters(const QPoint& offset, int strength)
{
    QVariantMap map;
    map.insert(QStringLiteral("opacity"), strength);
    map.insert(QStringLiteral("opacityAdaptive"), true);
    map.insert(QStringLiteral("offset"), offset);
    return map;
}

// Halves up, as the engine's blend rounds.
QRgb halfway(QRgb s, QRgb e)
{
    // The added 1 turns the cut of integer division into rounding up at a half. Red 99 and 147
    // give 247 / 2 = 123, while 5 and 6 would give 12 / 2 = 6 where a plain cut gives 5.
    return qRgba((qRed(s) + qRed(e) + 1) / 2, (qGreen(s) + qGreen(e) + 1) / 2, (qBlue(s) + qBlue(e) + 1) / 2,
                 (qAlpha(s) + qAlpha(e) + 1) / 2);
}

// Pixels of a spot test, laid out in reading order: count pixels of each colour.
struct Patch {
    // The two lists run in parallel: counts[i] belongs to colours[i].
    QList<QRgb> colours;
    QList<int> counts;
};

QImage patchImage(const QList<QRgb>& colours, const QList<int>& counts, int w, int h)
{
    // Pixels not covered by the counts stay opaque black. The counts may add up to at most w * h,
    // since a larger sum would run past the last row; the 10 x 10 patches here use exactly 100.
    QImage image = solid(w, h, qRgba(0, 0, 0, 255));
    int i = 0;
    for (int c = 0; c < colours.size(); ++c)
        for (int k = 0; k < counts.at(c); ++k, ++i)
            image.setPixel(i % w, i / w, colours.at(c));
    return image;
}

} // namespace

// Qt Test finds the tests through the private slots: a slot named like another plus _data supplies
// its rows, and init() runs before each row. Renaming one of a pair breaks the link, and QFETCH
// then has no data to read.
class TestBrushRetouch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void toolsDescribeThemselves();
    void cloneCopiesFromOffset_data();
    void cloneCopiesFromOffset();
    void cloneBlendsAtStrength_data();
    void cloneBlendsAtStrength();
    void storedStrength_data();
    void storedStrength();
    void strengthSliderStoresAndReports();
    void spotTakesBandMean_data();
    void spotTakesBandMean();
    void spotReadsMaskSafely_data();
    void spotReadsMaskSafely();
    void redEyePixel_data();
    void redEyePixel();
    void redEyePageOnlyInTestingMode_data();
    void redEyePageOnlyInTestingMode();
};

void TestBrushRetouch::init()
{
    // Without this, a strength stored by one test, such as 37, would become the starting value of
    // the next clone stamp, and the checks for the default of 100 would depend on test order.
    CoConfigStore::setMapValue(kCloneKey, QVariantMap());
}

void TestBrushRetouch::toolsDescribeThemselves()
{
    EditorBrushCloneStamp clone;
    EditorBrushSpotRemove spot;
    EditorBrushRedEye redEye;
    QCOMPARE(clone.flags(), EditorBrush::HardnessFlag | EditorBrush::UndoFlag);
    QCOMPARE(spot.flags(), EditorBrush::UndoFlag | EditorBrush::ApplyPerStrokeFlag);
    QCOMPARE(redEye.flags(), EditorBrush::HardnessFlag | EditorBrush::UndoFlag | EditorBrush::ApplyPerStrokeFlag);
    QCOMPARE(clone.typeName(), QStringLiteral("CloneStamp"));
    QCOMPARE(spot.typeName(), QStringLiteral("SpotRemove"));
    QCOMPARE(redEye.typeName(), QStringLiteral("RedEye"));
    QCOMPARE(clone.toolIconName(), QStringLiteral("editor_tools_clonestamp"));
    QCOMPARE(spot.toolIconName(), QStringLiteral("editor_tools_mole"));
    QCOMPARE(redEye.toolIconName(), QStringLiteral("editor_tools_redeye"));
    QVERIFY(clone.blockSize(QSize(4000, 3000)).isEmpty());
    QVERIFY(spot.blockSize(QSize(4000, 3000)).isEmpty());
    QVERIFY(redEye.blockSize(QSize(4000, 3000)).isEmpty());

    // A negative x shows that the offset keeps its sign on the way into the parameter map. The
    // opacity of 100 checked below is the default, as the stored settings are empty here.
    clone.setSourceOffset(QPoint(-7, 12));
    const QVariantMap cp = clone.parameters();
    QCOMPARE(cp.value("offset").toPoint(), QPoint(-7, 12));
    QCOMPARE(cp.value("opacity").toInt(), 100);
    QCOMPARE(cp.value("opacityAdaptive").toBool(), true);
    const QVariantMap sp = spot.parameters();
    // QVariantMap returns its keys sorted, so the list can be compared directly. It also proves
    // that spot removal passes on nothing beyond these two entries.
    QCOMPARE(sp.keys(), (QStringList{"opacity", "opacityAdaptive"}));
    QCOMPARE(sp.value("opacityAdaptive").toBool(), false);
    const QVariantMap rp = redEye.parameters();
    QCOMPARE(rp.value("method").toInt(), 0);
    QCOMPARE(rp.value("opacity").toInt(), 100);
    QCOMPARE(rp.value("opacityAdaptive").toBool(), false);

    QWidget parent;
    QVERIFY(!spot.createOptionsWidget(&parent));
}

void TestBrushRetouch::cloneCopiesFromOffset_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("offset");
    // Columns of the result (from the left) that lie inside the picture once moved.
    QTest::addColumn<int>("inside");

    // The offset is added to the destination to find the source. In the third row, columns 8 to 15
    // read from 12 to 19; the picture ends at column 15, so 4 result columns are inside. No row
    // moves out of the picture vertically, which is why a count of columns is enough to describe
    // the result.
    QTest::newRow("no offset") << QRect(2, 1, 8, 6) << QPoint(0, 0) << 8;
    QTest::newRow("inside, up left") << QRect(6, 4, 6, 4) << QPoint(-5, -3) << 6;
    QTest::newRow("half outside on the right") << QRect(8, 0, 8, 8) << QPoint(4, 0) << 4;
    QTest::newRow("all outside") << QRect(0, 0, 4, 4) << QPoint(40, 0) << 0;
}

void TestBrushRetouch::cloneCopiesFromOffset()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, offset);
    QFETCH(int, inside);
    const QImage source = ramp(16, 8);
    EditorBrushCloneStamp clone;
    const QImage effect = clone.process(source, rect, cloneParameters(offset, 100), 0, 100);
    QCOMPARE(effect.size(), rect.size());
    QCOMPARE(effect.format(), QImage::Format_ARGB32_Premultiplied);
    if (offset.isNull())
        QCOMPARE(effect, source.copy(rect));
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const QPoint from = rect.topLeft() + QPoint(x, y) + offset;
            // The test on inside comes first so that source.pixel() is never asked for a position
            // outside the picture. Such positions must come back as 0, fully transparent, and not
            // as a repeated edge pixel.
            const QRgb expected = x < inside ? source.pixel(from) : 0u;
            QCOMPARE(effect.pixel(x, y), expected);
        }
    }
}

void TestBrushRetouch::cloneBlendsAtStrength_data()
{
    QTest::addColumn<int>("strength");
    QTest::newRow("full") << 100;
    QTest::newRow("half") << 50;
}

// Through the engine's adaptive blend: cloned pixels at the strength, the pixels copied from
// outside the picture keep the photo.
void TestBrushRetouch::cloneBlendsAtStrength()
{
    QFETCH(int, strength);
    const QImage source = ramp(16, 8);
    const QRect rect(8, 0, 8, 8);
    const QPoint offset(4, 0);
    EditorBrushCloneStamp clone;
    EditorBrushEngineContext context;
    context.setImage(source);
    context.setBrush(&clone);
    // The whole picture counts as painted, so the strength alone decides the mix. Just the right
    // half has a stored block, and the left half must therefore come out unchanged.
    context.strokesMask.fill(255);
    context.storeBlock(-1, clone.process(source, rect, cloneParameters(offset, strength), 0, 100), rect);
    context.compose(rect, strength, true);
    context.setBrush(nullptr);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            QRgb expected = source.pixel(x, y);
            // Columns 8 to 11 read from 12 to 15. Columns 12 to 15 would read from 16 on, where
            // the block is transparent, so the photo is expected there. At half strength, pixel
            // (8, 0) mixes (99, 5, 160) with (147, 5, 140) into (123, 5, 150).
            if (x >= 8 && x < 12) {
                const QRgb cloned = source.pixel(x + 4, y);
                expected = strength == 100 ? cloned : halfway(source.pixel(x, y), cloned);
            }
            QCOMPARE(context.result.pixel(x, y), expected);
        }
    }
}

void TestBrushRetouch::storedStrength_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    // Two different rules meet here: a missing or unreadable value falls back to 100, while a
    // readable number is limited to 1 to 100. The "zero" row keeps them apart, because a failed
    // conversion to int also yields 0 but must end at 100, not at 1.
    QTest::newRow("missing") << false << QVariant() << 100;
    QTest::newRow("number text") << true << QVariant(QStringLiteral("42")) << 42;
    QTest::newRow("number") << true << QVariant(7) << 7;
    QTest::newRow("text") << true << QVariant(QStringLiteral("strong")) << 100;
    QTest::newRow("too large") << true << QVariant(QStringLiteral("500")) << 100;
    QTest::newRow("zero") << true << QVariant(QStringLiteral("0")) << 1;
    QTest::newRow("negative") << true << QVariant(-30) << 1;
}

void TestBrushRetouch::storedStrength()
{
    QFETCH(bool, present);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QVariantMap settings;
    if (present)
        settings.insert("strength", stored);
    CoConfigStore::setMapValue(kCloneKey, settings);
    // Taken back from the store before the tool exists, so the last check can show that reading
    // never writes: a stored "500" is used as 100 but stays "500" in the store.
    const QVariantMap before = CoConfigStore::mapValue(kCloneKey);
    EditorBrushCloneStamp clone;
    QCOMPARE(clone.strength(), expected);
    QCOMPARE(clone.opacity(), expected);
    QCOMPARE(clone.parameters().value("opacity").toInt(), expected);

    // The page shows the value read; settings read later reach the slider silently.
    QWidget parent;
    QVERIFY(clone.createOptionsWidget(&parent));
    QVERIFY(clone.strengthSlider());
    QCOMPARE(clone.strengthSlider()->intValue(), expected);
    // The spy starts after the page is built and must stay at zero. Moving the slider from
    // loadSettings() must not look like a change by the user, or loading would send reports and
    // overwrite the stored value.
    QSignalSpy changed(&clone, &EditorBrush::parameterChanged);
    clone.loadSettings(settings);
    QVariantMap other;
    other.insert("strength", 33);
    clone.loadSettings(other);
    QCOMPARE(clone.strengthSlider()->intValue(), 33);
    QCOMPARE(clone.strength(), 33);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(CoConfigStore::mapValue(kCloneKey), before);
}

void TestBrushRetouch::strengthSliderStoresAndReports()
{
    // Declared before the parent widget, so the parent and the page it owns are destroyed first,
    // while the tool still exists.
    EditorBrushCloneStamp clone;
    QWidget parent;
    QWidget* page = clone.createOptionsWidget(&parent);
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), &parent);
    CoSliderBox* box = clone.strengthSlider();
    QVERIFY(box);
    QCOMPARE(box->minimum(), 1.0);
    QCOMPARE(box->maximum(), 100.0);
    QVERIFY(!box->hasTracking());
    QSignalSpy changed(&clone, &EditorBrush::parameterChanged);

    // The strength starts at 100, so 37 is a real change. One move must give exactly one signal
    // and reach both the parameters and the store.
    box->setValue(37);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(clone.parameters().value("opacity").toInt(), 37);
    QCOMPARE(CoConfigStore::mapValue(kCloneKey).value("strength").toInt(), 37);

    // Only the slider speaks for the strength.
    clone.onSliderChanged(80);
    // The direct call with 80 does not come from the slider, so it must leave the signal count,
    // the strength and the stored value alone.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(clone.strength(), 37);
    QCOMPARE(CoConfigStore::mapValue(kCloneKey).value("strength").toInt(), 37);

    // A new tool shares nothing with the first one except the store, so 37 here proves that the
    // value is read back on construction.
    EditorBrushCloneStamp reread;
    QCOMPARE(reread.strength(), 37);
}

void TestBrushRetouch::spotTakesBandMean_data()
{
    QTest::addColumn<QList<QRgb>>("colours");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<QRgb>>("expected");

    // In these rows w lies halfway between the darkest level and hi, and the band runs from w
    // halfway up to hi: 40 and 160 give 100 and 130. Painted pixels darker than w take the mean
    // colour of the band; the others stay. Skin A and B, 40 pixels each, average to (190, 95, 70).
    const QRgb spot = qRgba(40, 40, 40, 255);
    const QRgb shine = qRgba(250, 250, 250, 255);
    const QRgb skinA = qRgba(200, 100, 80, 255); // luminance 127
    const QRgb skinB = qRgba(180, 90, 60, 255);  // luminance 113
    const QRgb pale = qRgba(160, 160, 160, 255);
    const QRgb skinMean = qRgba(190, 95, 70, 255);

    // 100 painted pixels, k = 3: three highlights are ignored, hi = 160, w = 100, band [100, 130).
    QTest::newRow("three highlights ignored")
        << QList<QRgb>{spot, shine, skinA, skinB, pale} << QList<int>{10, 3, 40, 40, 7}
        << QList<QRgb>{skinMean, shine, skinA, skinB, pale};
    // A fourth highlight is more than k: hi = 250, w = 145, band [145, 197) holds the pale pixels.
    QTest::newRow("fourth highlight counts")
        << QList<QRgb>{spot, shine, skinA, skinB, pale} << QList<int>{10, 4, 40, 40, 6}
        << QList<QRgb>{pale, shine, pale, pale, pale};
    // Premultiplied translucent spot: replaced by the opaque skin colour.
    QTest::newRow("translucent spot becomes opaque")
        << QList<QRgb>{qRgba(40, 40, 40, 128), shine, skinA, skinB, pale} << QList<int>{10, 3, 40, 40, 7}
        << QList<QRgb>{skinMean, shine, skinA, skinB, pale};
    // Too little contrast to find a spot: between 100 and 101 the halved range is 0, so no level
    // lies below w and nothing may change.
    QTest::newRow("one level between") << QList<QRgb>{qRgba(100, 100, 100, 255), qRgba(101, 101, 101, 255)}
                                     << QList<int>{50, 50}
                                     << QList<QRgb>{qRgba(100, 100, 100, 255), qRgba(101, 101, 101, 255)};
    QTest::newRow("uniform") << QList<QRgb>{qRgba(90, 90, 90, 255)} << QList<int>{100}
                             << QList<QRgb>{qRgba(90, 90, 90, 255)};
    // Levels 40 and 160 give the band [100, 130), which holds no pixel. With no mean to take, the
    // dark half must stay as it is.
    QTest::newRow("empty band") << QList<QRgb>{spot, pale} << QList<int>{50, 50} << QList<QRgb>{spot, pale};
}

// The painted 10 x 10 square sits inside a larger picture: the mask is read at picture positions.
void TestBrushRetouch::spotTakesBandMean()
{
    QFETCH(QList<QRgb>, colours);
    QFETCH(QList<int>, counts);
    QFETCH(QList<QRgb>, expected);
    const QRect rect(3, 2, 10, 10);
    // The surroundings are darker than the spot on purpose. If they were counted, the darkest
    // level would fall from 40 to 10 and move w from 100 to 85, giving a different result.
    QImage source = solid(16, 14, qRgba(10, 10, 10, 255));
    const QImage patch = patchImage(colours, counts, rect.width(), rect.height());
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            source.setPixel(rect.left() + x, rect.top() + y, patch.pixel(x, y));
    QImage stroke = mask(source.size(), 0);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            stroke.scanLine(y)[x] = 255;

    EditorBrushSpotRemove spot;
    // The tool gets a pointer to a local image, so the stroke has to live until process() is done;
    // the pointer is cleared straight afterwards.
    spot.setMaskImage(&stroke);
    // A little margin of unpainted dark picture round the square: never counted in the spot.
    const QRect asked = rect.adjusted(-1, -1, 1, 1);
    const QImage effect = spot.process(source, asked, spot.parameters(), 0, 100);
    spot.setMaskImage(nullptr);
    QCOMPARE(effect.size(), asked.size());
    QCOMPARE(effect.format(), QImage::Format_ARGB32_Premultiplied);

    // Starts from the unchanged picture, margin included. The added 1 in both directions skips
    // that margin, as the block begins one pixel up and left of the painted square.
    QImage want = source.copy(asked);
    int i = 0;
    for (int c = 0; c < colours.size(); ++c)
        for (int k = 0; k < counts.at(c); ++k, ++i)
            want.setPixel(1 + i % rect.width(), 1 + i / rect.width(), expected.at(c));
    QCOMPARE(effect, want);
}

void TestBrushRetouch::spotReadsMaskSafely_data()
{
    QTest::addColumn<QSize>("maskSize");
    QTest::addColumn<int>("maskValue");
    QTest::addColumn<bool>("changes");

    // A default QSize is invalid and stands for no mask at all, passed as a null pointer. The
    // one-pixel mask covers a single skin pixel, which has nothing to contrast with, so the
    // picture stays the same.
    QTest::newRow("no mask") << QSize() << 255 << false;
    QTest::newRow("nothing painted") << QSize(12, 12) << 0 << false;
    QTest::newRow("mask smaller than picture") << QSize(6, 12) << 255 << true;
    QTest::newRow("mask of one pixel") << QSize(1, 1) << 255 << false;
}

// A picture of dark spots on skin: a missing or short mask is read as unpainted, never past
// its end.
void TestBrushRetouch::spotReadsMaskSafely()
{
    QFETCH(QSize, maskSize);
    QFETCH(int, maskValue);
    QFETCH(bool, changes);
    const QRgb spot = qRgba(40, 40, 40, 255);
    const QRgb skin = qRgba(120, 120, 120, 255);
    const QRgb pale = qRgba(160, 160, 160, 255);
    QImage source = solid(12, 12, skin);
    // Each half has its own dark column and pale column. A mask 6 wide covers columns 0 to 5, so
    // the spot in column 2 is repaired while the one in column 9, beyond the mask, must stay.
    for (int y = 0; y < 12; ++y) {
        source.setPixel(2, y, spot);
        source.setPixel(9, y, spot);
        source.setPixel(4, y, pale);
        source.setPixel(10, y, pale);
    }
    const QImage stroke = maskSize.isValid() ? mask(maskSize, uchar(maskValue)) : QImage();
    EditorBrushSpotRemove spot0;
    spot0.setMaskImage(maskSize.isValid() ? &stroke : nullptr);
    const QImage effect = spot0.process(source, source.rect(), spot0.parameters(), 0, 100);
    spot0.setMaskImage(nullptr);
    if (!changes) {
        QCOMPARE(effect, source);
        return;
    }
    // Only the painted left columns: lo 40, hi 160, w 100, band [100, 130) is the skin.
    QImage want = source;
    for (int y = 0; y < 12; ++y)
        want.setPixel(2, y, skin);
    QCOMPARE(effect, want);
}

void TestBrushRetouch::redEyePixel_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("A pure red") << 0 << qRgba(255, 0, 0, 255) << qRgba(0, 0, 0, 255);
    QTest::newRow("A grey kept") << 0 << qRgba(128, 128, 128, 255) << qRgba(128, 128, 128, 255);
    QTest::newRow("A transparent") << 0 << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0);
    // Method A rebuilds all three colours from green and blue. Their mean is (60 + 40) / 2 = 50,
    // which becomes red; green moves to (60 + 50) / 2 = 55 and blue to (40 + 50) / 2 = 45. Halves
    // are cut: 14 and 7 give 10 in the tie row below. Alpha is kept.
    QTest::newRow("A red pupil") << 0 << qRgba(200, 60, 40, 255) << qRgba(50, 55, 45, 255);
    QTest::newRow("A translucent red") << 0 << qRgba(128, 10, 10, 128) << qRgba(10, 10, 10, 128);
    QTest::newRow("A skin kept") << 0 << qRgba(220, 170, 140, 255) << qRgba(220, 170, 140, 255);
    // In doubles red falls just short of lum; rounded to single precision they are equal.
    QTest::newRow("A single precision tie") << 0 << qRgba(19, 14, 7, 255) << qRgba(10, 12, 8, 255);
    QTest::newRow("B pure red") << 1 << qRgba(255, 0, 0, 255) << qRgba(0, 0, 0, 255);
    // Method B lowers red alone, here from 200 to 65, and leaves green, blue and alpha as they
    // were.
    QTest::newRow("B red pupil") << 1 << qRgba(200, 60, 40, 255) << qRgba(65, 60, 40, 255);
    QTest::newRow("B grey kept") << 1 << qRgba(128, 128, 128, 255) << qRgba(128, 128, 128, 255);
    QTest::newRow("B transparent") << 1 << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0);
    QTest::newRow("B translucent red") << 1 << qRgba(100, 20, 0, 100) << qRgba(19, 20, 0, 100);
    // Method 0 selects A; a number outside the two known ones, such as 5, must act like 1 and is
    // not an error.
    QTest::newRow("other method is B") << 5 << qRgba(200, 60, 40, 255) << qRgba(65, 60, 40, 255);
}

void TestBrushRetouch::redEyePixel()
{
    QFETCH(int, method);
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, expected);
    // The pixel inside a frame of a colour neither method changes; only rect is asked for.
    QImage source = solid(5, 4, qRgba(90, 120, 140, 255));
    const QRect rect(1, 1, 3, 2);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            source.setPixel(x, y, pixel);
    EditorBrushRedEye redEye;
    QVariantMap parameters = redEye.parameters();
    parameters.insert("method", method);
    const QImage effect = redEye.process(source, rect, parameters, 0, 100);
    QCOMPARE(effect.size(), rect.size());
    QCOMPARE(effect.format(), QImage::Format_ARGB32_Premultiplied);
    // The whole block must be one colour, so a block read from the wrong position fails by picking
    // up the frame.
    QCOMPARE(effect, solid(3, 2, expected));
}

void TestBrushRetouch::redEyePageOnlyInTestingMode_data()
{
    QTest::addColumn<bool>("testing");
    QTest::newRow("testing") << true;
    QTest::newRow("normal") << false;
}

void TestBrushRetouch::redEyePageOnlyInTestingMode()
{
    QFETCH(bool, testing);
    // Must come before the tool and its page are created, since the mode decides whether there is
    // a page.
    TestingMode mode(testing);
    EditorBrushRedEye redEye;
    QWidget parent;
    QWidget* page = redEye.createOptionsWidget(&parent);
    if (!testing) {
        QVERIFY(!page);
        QCOMPARE(redEye.parameters().value("method").toInt(), 0);
        return;
    }
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), &parent);
    const QList<QRadioButton*> buttons = page->findChildren<QRadioButton*>();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("A"));
    QVERIFY(buttons.at(0)->isChecked());
    QSignalSpy changed(&redEye, &EditorBrush::parameterChanged);

    buttons.at(1)->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(redEye.parameters().value("method").toInt(), 1);
    // Clicking a radio button that is already checked changes nothing, so no second signal may
    // follow.
    buttons.at(1)->click();
    QCOMPARE(changed.count(), 1);
    // Going back to A toggles both buttons, one on and one off, yet just one signal may be sent:
    // the count goes from 1 to 2, not 3.
    buttons.at(0)->click();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(redEye.parameters().value("method").toInt(), 0);
    // Unlike the clone strength, the chosen method lasts only as long as the tool and must leave
    // no entry in the store.
    QVERIFY(CoConfigStore::mapValue(QStringLiteral("Editor/Brush.RedEye")).isEmpty());
}

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is created before any test runs. The value returned by
    // qExec() becomes the exit code, and it is nonzero when a test fails.
    QApplication app(argc, argv);
    TestBrushRetouch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushretouch.moc"
