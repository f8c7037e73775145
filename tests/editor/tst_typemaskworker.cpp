/*
 * Runs the TypeMask worker without a page and checks the pixels and layout sizes it produces. Most
 * tests build a parameter map with params() and pass it to run(), which processes a flat photo and
 * can hand back the letter mask; the photo shows through the letters and the fill covers the rest.
 * The layout and shadow tests call the stages directly: layoutText() fills the paths and returns
 * the block size, and the render calls need those same paths, size and parameters. Checks on glyph
 * shapes allow small tolerances, while flat areas are compared exactly.
 */
#include "common/pickers/CoBrush.h"
#include "editor/decor/FilterTypemaskWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QtTest>

#include <limits>

using MACRO::MacroFilterContainer;

namespace {

// One fixed family keeps glyph shapes predictable; the limits on bar widths and heights below are
// chosen for it.
const QString kFamily = QStringLiteral("DejaVu Sans");
const QRgb kPhoto = qRgb(20, 120, 220);
const QRgb kRed = qRgb(255, 0, 0);

// Every pixel has the same opaque colour, so a pixel equal to kPhoto shows the photo wherever it
// lies.
QImage photo(QSize size = QSize(120, 80))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kPhoto);
    return image;
}

QString fill(const QColor& color, int opacity = 255)
{
    return CoBrush(color, QString(), opacity).toString();
}

// Unlike a colour with low opacity, this is a brush type of its own, which leaves the area around
// the letters with alpha 0.
QString transparentFill()
{
    CoBrush brush;
    brush.setType(CoBrush::Transparent);
    return brush.toString();
}

// The baseline is a centred "I" at full size on red, with no shadow. Entries in extra replace
// those with the same key, so a test names only what it changes.
QVariantMap params(const QVariantMap& extra = QVariantMap())
{
    QVariantMap map{{"text", "I"},        {"fontname", kFamily}, {"alignment", 4}, {"size", 100.0},
                    {"xpos", 0.0},        {"ypos", 0.0},         {"angle", 0.0},   {"backgroundBrush", fill(Qt::red)},
                    {"invert", false},    {"dropshadow", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// The mask travels as a void pointer inside the map, so the caller's image must live until
// process() returns. Without one the key is left out, as in a recorded action.
QImage run(const QImage& source, const QVariantMap& parameters, QImage* mask = nullptr)
{
    FilterWorkerController controller(3);
    FilterTypemaskWorker worker;
    worker.setController(&controller);
    QVariantMap map = parameters;
    if (mask)
        map.insert("mask", QVariant::fromValue(static_cast<void*>(mask)));
    const QImage result = worker.process(source, map, 0, 100);
    // Detached before the local controller goes out of scope, so the worker never holds a pointer
    // to a dead one.
    worker.setController(nullptr);
    return result;
}

// The box of every mask pixel above half coverage.
QRect inkBox(const QImage& mask)
{
    // Uniting with a null rectangle gives the other one, so the first hit sets the box. A null
    // result means that no pixel was above the threshold.
    QRect box;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) > 127)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Boxes a rendered layer with the threshold of inkBox(), so faint edge pixels do not widen it.
QRect alphaBox(const QImage& layer)
{
    QRect box;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(layer.pixel(x, y)) > 127)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The comparison adds 1 for each exact match, alpha included; a colour that is off by one does not
// count.
int countPixels(const QImage& image, QRgb value)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == value;
    return n;
}

} // namespace

class TestTypemaskWorker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lettersShowThePhoto();
    void emptyText_data();
    void emptyText();
    void blankLinesKeepTheirHeight();
    void alignment_data();
    void alignment();
    void barsEnlargeTheBlock();
    void stretchFillsTheImage();
    void positionBeyondTheEdge();
    void angleTurnsTheBlock();
    void shadowOffset_data();
    void shadowOffset();
    void sharpShadow();
    void transparentBackgroundKeepsShadow();
    void opacityMixesThePhoto();
    void storedGarbageStaysSafe_data();
    void storedGarbageStaysSafe();
    void replaysThroughTheMacroTable();
};

void TestTypemaskWorker::initTestCase()
{
    // A skip in initTestCase() skips the whole class, as a substitute font would make the
    // measurements meaningless.
    if (!QFontDatabase().families().contains(kFamily))
        QSKIP("DejaVu Sans is not installed");
}

void TestTypemaskWorker::lettersShowThePhoto()
{
    QImage mask;
    const QImage out = run(photo(), params(), &mask);
    QCOMPARE(out.size(), QSize(120, 80));
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(mask.format(), QImage::Format_Alpha8);
    QCOMPARE(mask.size(), out.size());
    // One "I" fitted to the height, centred: a tall thin bar in the middle.
    const QRect box = inkBox(mask);
    // 76 of 80 rows leaves room for soft edges at the top and bottom, which may fall below half
    // coverage.
    QVERIFY(box.height() >= 76);
    QVERIFY(box.width() < 40);
    QVERIFY(qAbs(box.center().x() - 60) <= 2);
    QCOMPARE(out.pixel(60, 40), kPhoto);
    // Columns 2 and 117 are equally far from the two edges of the 120 pixel image, so both sides
    // of the letter are checked.
    QCOMPARE(out.pixel(2, 40), kRed);
    QCOMPARE(out.pixel(117, 40), kRed);

    QImage inverted;
    // The same letters with the roles swapped: the fill now shows in them and the photo around
    // them.
    const QImage swapped = run(photo(), params({{"invert", true}}), &inverted);
    QCOMPARE(swapped.pixel(60, 40), kRed);
    QCOMPARE(swapped.pixel(2, 40), kPhoto);
    // The copy target holds the letters themselves; inversion is the kernel's business.
    QCOMPARE(inverted, mask);
}

// Without letters the fill covers the whole picture; with inversion the whole picture is photo.
// Spaces and line feeds behave like no text at all.
void TestTypemaskWorker::emptyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QRgb>("everywhere");
    QTest::newRow("empty") << QString() << false << kRed;
    QTest::newRow("empty inverted") << QString() << true << kPhoto;
    QTest::newRow("spaces") << QStringLiteral("   ") << false << kRed;
    QTest::newRow("line feeds") << QStringLiteral("\n \n") << false << kRed;
}

void TestTypemaskWorker::emptyText()
{
    QFETCH(QString, text);
    QFETCH(bool, invert);
    QFETCH(QRgb, everywhere);
    QImage mask;
    const QImage out = run(photo(), params({{"text", text}, {"invert", invert}}), &mask);
    QVERIFY(inkBox(mask).isNull());
    // All 9600 pixels are counted, so a single stray dot fails the row.
    QCOMPARE(countPixels(out, everywhere), out.width() * out.height());
}

// Blank lines add height wherever they stand: before, after or between the letters. Only heights
// are compared between the cases, since the width of "A" does not change.
void TestTypemaskWorker::blankLinesKeepTheirHeight()
{
    // No controller is set, as layoutText() is called directly and not through process().
    FilterTypemaskWorker worker;
    QPainterPath one, two, bars;
    const QSizeF single = worker.layoutText(params({{"text", "A"}}), &one, &bars);
    // lineCount() reports on the latest layout, so it has to be read before the next layoutText()
    // call.
    QCOMPARE(worker.lineCount(), 1);
    const QSizeF lead = worker.layoutText(params({{"text", "\nA"}}), &two, &bars);
    QCOMPARE(worker.lineCount(), 2);
    const QSizeF trail = worker.layoutText(params({{"text", "A\n"}}), &two, &bars);
    const QSizeF doubled = worker.layoutText(params({{"text", "A\n\nA"}}), &two, &bars);
    QCOMPARE(worker.lineCount(), 3);
    // The comparison of bounding boxes further down reads this path as the call leaves it, so no
    // other layout into the same path may come in between.
    const QSizeF spaced = worker.layoutText(params({{"text", "A\n   \nA"}}), &two, &bars);
    QFont font(kFamily);
    // The layout works at a font size of 100 pixels before any fitting, so the reference font must
    // have that size for the heights to match.
    font.setPixelSize(100);
    const double lineHeight = QFontMetricsF(font).height();
    // A blank line is measured as "A", so every case grows by whole line heights.
    QVERIFY(qAbs(lead.height() - single.height() - lineHeight) < 0.5);
    QVERIFY(qAbs(trail.height() - single.height() - lineHeight) < 0.5);
    QVERIFY(qAbs(doubled.height() - single.height() - 2 * lineHeight) < 0.5);
    QCOMPARE(spaced, doubled);
    // The spaces line draws nothing: only the two letters are in the path.
    QPainterPath letters;
    worker.layoutText(params({{"text", "A\n\nA"}}), &letters, &bars);
    QCOMPARE(two.boundingRect(), letters.boundingRect());
    // Line spacing is a share of the line height.
    worker.layoutText(params({{"text", "A\nA"}, {"linespacing", 50.0}}), &two, &bars);
    const QSizeF wide = worker.layoutText(params({{"text", "A\nA"}, {"linespacing", 50.0}}), &two, &bars);
    const QSizeF plain = worker.layoutText(params({{"text", "A\nA"}}), &two, &bars);
    // Two lines have one gap, and a spacing of 50 adds 50 percent of the line height to it, hence
    // half a line in total.
    QVERIFY(qAbs(wide.height() - plain.height() - lineHeight / 2) < 0.5);
}

// In the worker 4 and 6 centre, 2 aligns right, and 0 and 1 align left.
void TestTypemaskWorker::alignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("edge");
    QTest::newRow("0 is left") << 0 << "left";
    QTest::newRow("1 is left") << 1 << "left";
    QTest::newRow("2 is right") << 2 << "right";
    QTest::newRow("4 is centre") << 4 << "centre";
    QTest::newRow("6 is centre") << 6 << "centre";
}

void TestTypemaskWorker::alignment()
{
    QFETCH(int, alignment);
    QFETCH(QString, edge);
    FilterTypemaskWorker worker;
    QPainterPath block, bars, single;
    // The wide first line sets the block width, which leaves the short "H" room to sit left, right
    // or centred.
    const QVariantMap map = params({{"text", "WWWW\nH"}, {"alignment", alignment}});
    const QSizeF size = worker.layoutText(map, &block, &bars);
    // The ink of the block starts at the origin and the layout size is its box.
    const QRectF ink = block.boundingRect();
    // Side bearings and empty space above the letters must not remain in the path, or a fitted
    // block would be placed off centre.
    QVERIFY(qAbs(ink.left()) < 1.0);
    QVERIFY(qAbs(ink.top()) < 0.5);
    QVERIFY(qAbs(ink.width() - size.width()) < 1.0);
    QVERIFY(qAbs(ink.height() - size.height()) < 0.5);

    // Where the short second line sits: its ink is the part of the path below the first line.
    QPainterPath lower;
    // Cuts at 60 percent of the block height, below the first line's ink and through the "H". The
    // extra 10 units on each side keep edge ink inside the cut.
    lower.addRect(QRectF(-10, size.height() * 0.6, size.width() + 20, size.height()));
    const QRectF h = block.intersected(lower).boundingRect();
    // The outer 15 percent on either side decide left and right, which leaves room for rounding
    // and side bearings.
    if (edge == "left")
        QVERIFY(h.left() < size.width() * 0.15);
    else if (edge == "right")
        QVERIFY(h.right() > size.width() * 0.85);
    else
        QVERIFY(qAbs(h.center().x() - size.width() / 2) < 1.0);
}

// Bars are returned in a path of their own, but the block size covers them, so an underline
// changes how the text is fitted into the image.
void TestTypemaskWorker::barsEnlargeTheBlock()
{
    FilterTypemaskWorker worker;
    QPainterPath text, bars;
    const QSizeF plain = worker.layoutText(params({{"text", "ace"}}), &text, &bars);
    QVERIFY(bars.isEmpty());
    const QSizeF underlined = worker.layoutText(params({{"text", "ace"}, {"underline", true}}), &text, &bars);
    QVERIFY(!bars.isEmpty());
    // The letters of "ace" have no descenders, so the underline lies below all ink and makes the
    // block taller.
    QVERIFY(underlined.height() > plain.height());
    // The bar spans the advance, letter spacing included.
    QFont font(kFamily);
    font.setPixelSize(100);
    // A letterspacing of 50 means 50 percent on top of normal spacing, which Qt expresses as 150.
    font.setLetterSpacing(QFont::PercentageSpacing, 150);
    worker.layoutText(params({{"text", "ace"}, {"underline", true}, {"letterspacing", 50.0}}), &text, &bars);
    QVERIFY(qAbs(bars.boundingRect().width() - QFontMetricsF(font).horizontalAdvance("ace")) < 0.5);

    // Fitted into the image, the letters of the underlined text sit higher.
    QImage plainMask, underlinedMask;
    run(photo(QSize(200, 200)), params({{"text", "ace"}}), &plainMask);
    run(photo(QSize(200, 200)), params({{"text", "ace"}, {"underline", true}}), &underlinedMask);
    // The underline takes up room at the bottom of the fitted block, so the letters move up.
    QVERIFY(inkBox(underlinedMask).top() < inkBox(plainMask).top());

    const QSizeF struck = worker.layoutText(params({{"text", "ace"}, {"strikethrough", true}}), &text, &bars);
    QVERIFY(!bars.isEmpty());
    // A strike-through crosses the letters and stays within their ink, so the height does not
    // grow.
    QVERIFY(qAbs(struck.height() - plain.height()) < 0.5);
}

// Normal fitting keeps the proportions: "WWWW" reaches the full width first and stays low. With
// stretch each axis is scaled on its own, so the height is filled too.
void TestTypemaskWorker::stretchFillsTheImage()
{
    QImage kept, stretched;
    run(photo(QSize(100, 100)), params({{"text", "WWWW"}}), &kept);
    run(photo(QSize(100, 100)), params({{"text", "WWWW"}, {"stretch", true}}), &stretched);
    const QRect a = inkBox(kept);
    const QRect b = inkBox(stretched);
    QVERIFY(a.width() >= 96);
    QVERIFY(a.height() < 40);
    QVERIFY(b.width() >= 96);
    QVERIFY(b.height() >= 96);

    QImage half;
    // The size still applies after stretching: 50 percent of a 100 pixel image gives a box about
    // 50 wide, and it stays centred.
    run(photo(QSize(100, 100)), params({{"text", "WWWW"}, {"stretch", true}, {"size", 50.0}}), &half);
    const QRect c = inkBox(half);
    QVERIFY(qAbs(c.width() - 50) <= 2);
    QVERIFY(qAbs(c.center().x() - 50) <= 2 && qAbs(c.center().y() - 50) <= 2);
}

void TestTypemaskWorker::positionBeyondTheEdge()
{
    QImage mask;
    run(photo(QSize(100, 100)), params({{"text", "WWWW"}, {"xpos", 90.0}}), &mask);
    const QRect box = inkBox(mask);
    // The block, a full image width wide, is centred 40 % beyond the right edge.
    QVERIFY(!box.isNull());
    // The position is a percentage counted from the image centre. 50 plus 90 puts the block's
    // centre at 140, and half its width of 100 takes the left edge back to 90. The limit of 88
    // allows for soft edges.
    QVERIFY(box.left() >= 88);
    QCOMPARE(box.right(), 99);

    QImage low;
    run(photo(QSize(100, 100)), params({{"text", "WWWW"}, {"ypos", 25.0}}), &low);
    // The same rule vertically: 50 plus 25 gives a centre at row 75.
    QVERIFY(qAbs(inkBox(low).center().y() - 75) <= 2);
}

// A quarter turn swaps the extents of the wide, low block, so the tall and narrow box must stay
// centred on the same point.
void TestTypemaskWorker::angleTurnsTheBlock()
{
    QImage mask;
    run(photo(QSize(100, 100)), params({{"text", "WWWW"}, {"angle", 90.0}}), &mask);
    const QRect box = inkBox(mask);
    QVERIFY(box.height() >= 96);
    QVERIFY(box.width() < 40);
    QVERIFY(qAbs(box.center().x() - 50) <= 2);
}

// The angle starts at straight down and runs counter-clockwise on the screen. Image rows count
// downward, so down is (0, 1) and up is (0, -1).
void TestTypemaskWorker::shadowOffset_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("direction");
    QTest::newRow("0 down") << 0 << QPoint(0, 1);
    QTest::newRow("90 right") << 90 << QPoint(1, 0);
    QTest::newRow("180 up") << 180 << QPoint(0, -1);
    QTest::newRow("270 left") << 270 << QPoint(-1, 0);
}

void TestTypemaskWorker::shadowOffset()
{
    QFETCH(int, angle);
    QFETCH(QPoint, direction);
    FilterTypemaskWorker worker;
    QPainterPath text, bars;
    // Half size leaves room for the move: the letters fill rows 50 to 150 of 200, so a shift of 40
    // keeps the shadow inside the image in each direction. A clipped shadow would give a wrong
    // centre.
    const QVariantMap map = params({{"text", "H"}, {"size", 50.0}, {"dropshadow", true},
                                    {"dropshadowcolor", 0xff000000u}, {"dropshadowlength", 100},
                                    {"dropshadowradius", 0}, {"dropshadowangle", angle}});
    const QSize size(200, 200);
    const QSizeF layout = worker.layoutText(map, &text, &bars);
    const QRect letters = alphaBox(worker.renderTextMask(text, bars, size, layout, map));
    // Drawn from the same paths, size and map as the letters, so any difference between the two
    // boxes is the shadow offset.
    const QRect shadow = alphaBox(worker.renderShadow(text, bars, size, layout, map));
    // One line at half size is 100 pixels high: the shadow moves by 0.4 of it.
    const QPoint shift = shadow.center() - letters.center();
    QVERIFY2(qAbs(shift.x() - 40 * direction.x()) <= 1 && qAbs(shift.y() - 40 * direction.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(shift.x()).arg(shift.y())));
    // With a radius of 0 there is no blur, so the shadow must have exactly the size of the
    // letters.
    QCOMPARE(shadow.size(), letters.size());

    // The shortest distance is 0.4 % of a line height.
    QVariantMap near = map;
    near.insert("dropshadowlength", 1);
    const QRect close = alphaBox(worker.renderShadow(text, bars, size, layout, near));
    // 0.4 percent of 100 pixels is less than half a pixel, so the two centres may differ by one
    // pixel of rounding at most.
    QVERIFY((close.center() - letters.center()).manhattanLength() <= 1);
}

void TestTypemaskWorker::sharpShadow()
{
    FilterTypemaskWorker worker;
    QPainterPath text, bars;
    QVariantMap map = params({{"text", "H"}, {"dropshadow", true}, {"dropshadowcolor", 0xff000000u},
                              {"dropshadowlength", 50}, {"dropshadowradius", 0}});
    const QSize size(100, 100);
    const QSizeF layout = worker.layoutText(map, &text, &bars);
    // Counts pixels that are neither empty nor fully opaque. In a sharp layer these are only the
    // smoothed edges, while blur spreads them over a wide band.
    auto partial = [](const QImage& layer) {
        int n = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x) {
                const int a = qAlpha(layer.pixel(x, y));
                n += a > 0 && a < 255;
            }
        return n;
    };
    const int sharp = partial(worker.renderShadow(text, bars, size, layout, map));
    map.insert("dropshadowradius", 100);
    const int soft = partial(worker.renderShadow(text, bars, size, layout, map));
    // Some soft edge pixels must exist even in the sharp shadow; with a count of zero the ratio
    // check below would pass on any blur at all.
    QVERIFY(sharp > 0);
    QVERIFY(soft > 3 * sharp);
}

// A transparent fill must not take the shadow away with it: the photo stays in the letters, the
// shadow lies beside them and the rest is empty.
void TestTypemaskWorker::transparentBackgroundKeepsShadow()
{
    QImage mask;
    const QVariantMap map = params({{"text", "H"}, {"size", 50.0}, {"backgroundBrush", transparentFill()},
                                    {"dropshadow", true}, {"dropshadowcolor", 0x80000000u},
                                    {"dropshadowlength", 100}, {"dropshadowradius", 0}, {"dropshadowangle", 90}});
    const QImage out = run(photo(QSize(200, 200)), map, &mask);
    QCOMPARE(out.pixel(100, 100), kPhoto);
    QCOMPARE(qAlpha(out.pixel(5, 5)), 0);
    // Right of the letters the shadow shows at its own alpha.
    const QRect letters = inkBox(mask);
    // The shadow is shifted 40 pixels to the right, so 20 pixels past the letters is inside it.
    // The middle row is used because the crossbar of the "H" fills it.
    const QPoint shadowOnly(letters.right() + 20, letters.center().y());
    // The colour's alpha byte 0x80 is 128, and with no blur and nothing behind it that value must
    // come through.
    QVERIFY(qAbs(qAlpha(out.pixel(shadowOnly)) - 128) <= 2);

    // The same fill without a shadow, to show that the corner is empty on its own account.
    const QImage plain = run(photo(QSize(200, 200)), params({{"backgroundBrush", transparentFill()}}));
    QCOMPARE(qAlpha(plain.pixel(5, 5)), 0);
}

void TestTypemaskWorker::opacityMixesThePhoto()
{
    const QImage out = run(photo(), params({{"backgroundBrush", fill(Qt::red, 128)}}));
    const QRgb p = out.pixel(2, 2);
    // Part way from the photo toward red; the letters still show the photo itself.
    QVERIFY(qRed(p) > 100 && qRed(p) < 250);
    QVERIFY(qBlue(p) > 40 && qBlue(p) < 200);
    QCOMPARE(out.pixel(60, 40), kPhoto);
}

// A missing or NaN size draws no letters, while a huge one is limited and still does. In the other
// rows the letters must survive the bad entry.
void TestTypemaskWorker::storedGarbageStaysSafe_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<bool>("lettersDrawn");
    QTest::newRow("no size") << QVariantMap{{"size", QVariant()}} << false;
    QTest::newRow("nan size") << QVariantMap{{"size", nan}} << false;
    QTest::newRow("huge size") << QVariantMap{{"size", 1e300}} << true;
    QTest::newRow("inf position") << QVariantMap{{"xpos", inf}, {"ypos", -inf}, {"angle", nan}} << true;
    QTest::newRow("huge spacing") << QVariantMap{{"letterspacing", 1e12}, {"linespacing", -1e12}} << true;
    // Only a value of void pointer type may be taken as the mask target. Numbers and text must be
    // ignored, as writing through them would hit arbitrary memory.
    QTest::newRow("mask as number") << QVariantMap{{"mask", qlonglong(12345)}} << true;
    QTest::newRow("mask as text") << QVariantMap{{"mask", "0x1234"}} << true;
    QTest::newRow("wild shadow")
            << QVariantMap{{"dropshadow", true}, {"dropshadowcolor", -5.0}, {"dropshadowlength", 1e9},
                           {"dropshadowradius", inf}, {"dropshadowangle", nan}}
            << true;
    QTest::newRow("bad brush") << QVariantMap{{"backgroundBrush", "%%%=&&type=99"}} << true;
    QTest::newRow("bad alignment") << QVariantMap{{"alignment", -1e20}} << true;
}

void TestTypemaskWorker::storedGarbageStaysSafe()
{
    QFETCH(QVariantMap, extra);
    QFETCH(bool, lettersDrawn);
    QVariantMap map = params();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    // A row without a size entry gets the valid default 0 here and keeps the 100 from params().
    // Only the row holding an invalid value has the key removed.
    if (!extra.value("size", 0).isValid())
        map.remove("size");
    const QImage out = run(photo(), map);
    QCOMPARE(out.size(), QSize(120, 80));
    // The centre pixel shows the photo exactly when the "I" covers it. The fill colour is not
    // compared, because the row with the bad brush does not fix it.
    QCOMPARE(out.pixel(60, 40) == kPhoto, lettersDrawn);
}

void TestTypemaskWorker::replaysThroughTheMacroTable()
{
    // This worker belongs to the shared table and is not created here, so it is neither deleted
    // nor left changed.
    FilterWorker* worker = MacroFilterContainer::instance()->workers()->worker("TypeMask");
    QVERIFY(worker);
    // An entry under the name is not enough: a placeholder would be found as well.
    QVERIFY(!worker->isPlaceholder());
    FilterWorkerController controller(2);
    worker->setController(&controller);
    const QImage out = worker->process(photo(), params(), 0, 100);
    // The worker outlives this function while the controller does not, so the pointer has to be
    // cleared before returning.
    worker->setController(nullptr);
    QCOMPARE(out.pixel(60, 40), kPhoto);
    QCOMPARE(out.pixel(2, 40), kRed);
}

QTEST_MAIN(TestTypemaskWorker)
#include "tst_typemaskworker.moc"
