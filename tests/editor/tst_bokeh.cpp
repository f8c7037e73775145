// The bokeh blur worker (tiles, aperture shapes, presets, working reduction, highlight spread and
// bloom, stored values from outside) and its page (controls, stored actions, shape choice,
// cancelled runs, apply and the recorded step replayed through the macro table).
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/artistic/EditorPropertyBokeh.h"
#include "editor/artistic/FilterBokehblurWorker.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Each call builds a fresh worker, so no preset level, image size or other state carries over from
// one run to the next. The default of 3 threads sends the comparisons through the banded path;
// lonePointTakesTheShape passes 1 to show that the split leaves no trace.
QImage blur(const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterBokehblurWorker worker;
    return runWorker(worker, threads, source, parameters);
}

// Soft colour ramps with a few isolated bright points, so blur, spread and bloom all show.
QImage photo(int w = 120, int h = 90)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The ramps stay dark (red and green reach 79 at most, blue 58), far below the 250 of the
    // bright points, so there is a clear gap between background and highlight for the spread and
    // bloom tests.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(20 + (x * 60) / w, 30 + (y * 50) / h, 40 + ((x + y) % 7) * 3));
    // At the default size the points fall on x = 9, 38, 67, 96 and y = 11, 34, 57, 80. The
    // smallest photo used below, 40 x 30, still gets two of them, at (9, 11) and (38, 11); a
    // picture under 10 x 12 would get none.
    for (int y = 11; y < h; y += 23)
        for (int x = 9; x < w; x += 29)
            image.setPixel(x, y, qRgb(250, 240, 220));
    return image;
}

// What the worker reduces to, through its own helper.
class Reducer : public FilterWorker {
public:
    // Returning the reduced image as the result lets runWorker drive the helper with the same band
    // range a real worker gets, so the tests can check the reduction apart from the blur. The
    // parameters play no part.
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        return scaleDownForProcessing(image, from, to);
    }
};

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row, with init() and cleanup() around every row. The tests rely
// on that reset and share no other state, so they can also be run singly.
class TestBokeh : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The signal spies keep the arguments of processRequested as QVariants, and sentAt() reads
        // an ActionProperty back out of them, so the type is registered before any page exists.
        ActionProperty::registerMetaType();
        // The page tests compare visible texts such as "Pentagon" and "Bokeh Blur", so the English
        // strings must be loaded. The base folder is set before the language is read from it.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // A fixed screen size keeps the page tests independent of the display of the machine they run
    // on.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup()
    {
        // Qt Test calls this even when a check has failed and left the test early, so testing mode
        // switched on by one test can't show developer controls in the next.
        EditorPropertyWidget::setScreenSizeOverride(QSize());
        setTestingMode(false);
    }

    // ---- worker ----

    void tilesCoverThePicture_data()
    {
        // Neighbouring tiles overlap by the margin on both sides, so only tile - 2 * margin pixels
        // of each side count. The expected counts equal (side + margin) / inner, rounded up: for
        // the small picture (50 + 5) / 54 gives 2 columns, where 50 / 54 alone would give 1, and
        // (30 + 5) / 54 gives 1 row.
        QTest::addColumn<QSize>("working");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("radius 10: tiles of 128, inner 108") << QSize(1000, 800) << 10 << 10 << QSize(128, 128) << 10 << 8;
        QTest::newRow("radius 40: tiles of 256, inner 176") << QSize(1000, 800) << 40 << 40 << QSize(256, 256) << 6 << 5;
        QTest::newRow("small picture: tiles just larger") << QSize(50, 30) << 5 << 5 << QSize(64, 64) << 2 << 1;
        QTest::newRow("radius 200: tiles of 1024") << QSize(1000, 800) << 200 << 200 << QSize(1024, 1024) << 2 << 2;
        // Without the cap, two margins would exceed the tile and leave no inner part. At 256 the
        // inner part is 1024 - 512 = 512, and (800 + 256) / 512 = 2.06 rounds up to 3 rows.
        QTest::newRow("radius past the limit is 256") << QSize(1000, 800) << 100000 << 256 << QSize(1024, 1024) << 3 << 3;
        // With margin 0 the whole tile is inner: 300 / 128 gives 3 columns and 100 / 128 gives 1
        // row.
        QTest::newRow("negative radius is 0") << QSize(300, 100) << -7 << 0 << QSize(128, 128) << 3 << 1;
    }
    void tilesCoverThePicture()
    {
        QFETCH(QSize, working);
        QFETCH(int, radius);
        QFETCH(int, margin);
        QFETCH(QSize, tile);
        QFETCH(int, columns);
        QFETCH(int, rows);
        const FilterBokehblurWorker::Tiling t = FilterBokehblurWorker::tiling(working, radius);
        QCOMPARE(t.radius, margin);
        QCOMPARE(t.tile, tile);
        QCOMPARE(t.columns, columns);
        QCOMPARE(t.rows, rows);
        // The inner parts reach past the picture's far edges.
        QVERIFY(qint64(t.columns) * (tile.width() - 2 * margin) >= working.width());
        QVERIFY(qint64(t.rows) * (tile.height() - 2 * margin) >= working.height());
    }

    void shapeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("pentagon") << "pentagon" << 1;
        QTest::newRow("octagon") << "octagon" << 2;
        QTest::newRow("circle") << "circle" << 3;
        QTest::newRow("star") << "star" << 4;
        QTest::newRow("heart") << "heart" << 5;
        // The id 0 belongs to the explicit name "normal" and is not the fallback; text that
        // matches nothing gives 1, the pentagon.
        QTest::newRow("normal") << "normal" << 0;
        // The comparison is case-sensitive, so "Circle" with a capital letter counts as unknown.
        QTest::newRow("other text") << "Circle" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void shapeNames()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QCOMPARE(FilterBokehblurWorker::shapeId(name), id);
    }

    // The mask view is the tile, not the photo; drawn shapes rise from 128 in the centre.
    void maskViewIsTheTile_data()
    {
        // The centre value separates the two kinds of mask: the drawn shapes have a gradient that
        // starts at half brightness, while "normal" is already full at its centre.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("centre");
        QTest::newRow("pentagon") << "pentagon" << 128;
        QTest::newRow("octagon") << "octagon" << 128;
        QTest::newRow("circle") << "circle" << 128;
        QTest::newRow("star") << "star" << 128;
        QTest::newRow("heart") << "heart" << 128;
        QTest::newRow("normal") << "normal" << 255;
    }
    void maskViewIsTheTile()
    {
        QFETCH(QString, shape);
        QFETCH(int, centre);
        // The photo is much larger than the tile and flat grey, so a view that returned the photo
        // would fail on its size at once. The 128 x 128 is the tile that tiling() gives for radius
        // 10.
        const QImage view = blur(solid(1000, 800, 0xff808080u), {{"radius", 10}, {"bokehtype", shape}, {"viewmask", true}});
        QCOMPARE(view.size(), QSize(128, 128));
        // makeBokehMask fills two planes of tile size one after the other, the real one first, in
        // rows of 128 values. The loop below reads only the first plane; the last check covers the
        // second.
        std::vector<float> mask;
        const double sum =
                FilterBokehblurWorker::makeBokehMask(FilterBokehblurWorker::shapeId(shape), mask, 0, 10, 128, 128);
        QVERIFY(sum > 20);
        int brightest = 0;
        // The view must be opaque grey with the mask value scaled by 255 and rounded to nearest.
        // The distance limit of 16 is the heart's reach, 1.5 x 10 = 15, plus one pixel for the
        // edge.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const quint32 p = px(view, x, y);
                QCOMPARE(p >> 24, 255u);
                QCOMPARE(int(p & 0xff), int(std::lround(mask[size_t(y * 128 + x)] * 255)));
                QCOMPARE(int((p >> 16) & 0xff), int(p & 0xff));
                brightest = std::max(brightest, int(p & 0xff));
                // Nothing lies farther out than the radius (the heart reaches 1.5 r below).
                if (std::hypot(x - 64, y - 64) > 16.0)
                    QCOMPARE(int(p & 0xff), 0);
            }
        // The centre pixel lies half a pixel off the gradient's centre.
        const int middle = int(px(view, 64, 64) & 0xff);
        // The allowance of 8 covers the first step of the gradient, so drawn shapes may show 128
        // to 136. For "normal" the lower bound is 255, which leaves only full brightness.
        QVERIFY2(middle >= centre && middle <= centre + 8, qPrintable(QString::number(middle)));
        // A drawn shape has to rise well above its centre value of 128; a flat disc of 128 would
        // pass the centre check but fail here.
        QVERIFY(brightest > 200);
        // The imaginary plane is empty.
        QVERIFY(std::all_of(mask.begin() + 128 * 128, mask.end(), [](float v) { return v == 0.0f; }));
    }

    void angleTurnsTheShape_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("turns");
        QTest::newRow("pentagon") << "pentagon" << true;
        QTest::newRow("octagon") << "octagon" << true;
        QTest::newRow("star") << "star" << true;
        QTest::newRow("normal") << "normal" << true;
        QTest::newRow("circle ignores the angle") << "circle" << false;
        QTest::newRow("heart ignores the angle") << "heart" << false;
    }
    void angleTurnsTheShape()
    {
        QFETCH(QString, shape);
        QFETCH(bool, turns);
        // The mask view doesn't show the photo, so a flat source is enough and any difference
        // between the two views comes from the angle.
        const QImage source = solid(200, 150, 0xff808080u);
        const QImage straight = blur(source, {{"radius", 20}, {"bokehtype", shape}, {"viewmask", true}});
        // Twenty degrees is no symmetry of the turning shapes. A pentagon or star repeats every 72
        // degrees and an octagon every 45, so with those angles a turned shape could look the same
        // as the straight one.
        const QImage turned = blur(source, {{"radius", 20}, {"bokehtype", shape}, {"angle", 20}, {"viewmask", true}});
        QCOMPARE(turned != straight, turns);
    }

    void unknownShapeIsThePentagon()
    {
        const QImage source = photo(60, 40);
        const QVariantMap pentagon{{"radius", 6}, {"bokehtype", "pentagon"}, {"angle", 30}};
        const QImage expected = blur(source, pentagon);
        // The three cases are an unknown text, a number and a missing entry, for which the invalid
        // QVariant stands. The number 5 is the heart's id in shapeId(), so this also shows that a
        // stored number is not taken as an id.
        for (const QVariant& other : {QVariant("hexagon"), QVariant(5), QVariant()}) {
            QVariantMap p = pentagon;
            if (other.isValid())
                p["bokehtype"] = other;
            else
                p.remove("bokehtype");
            QCOMPARE(blur(source, p), expected);
        }
    }

    // A lone white point on black becomes the aperture: lit exactly where the shape is, with the
    // shape's energy.
    void lonePointTakesTheShape_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("angle");
        QTest::newRow("hard pentagon") << "normal" << 0;
        QTest::newRow("hard pentagon turned") << "normal" << 50;
        QTest::newRow("star") << "star" << 10;
    }
    void lonePointTakesTheShape()
    {
        QFETCH(QString, shape);
        QFETCH(int, angle);
        // With radius 7 around (23, 19) the shape spans x 16 to 30 and y 12 to 26, well inside the
        // 48 x 40 picture, so no light is lost at the borders and the energy sum below holds.
        const int radius = 7;
        QImage source = solid(48, 40, 0xff000000u);
        const QPoint dot(23, 19);
        source.setPixel(dot, 0xffffffffu);
        const QImage result = blur(source, {{"radius", radius}, {"bokehtype", shape}, {"angle", angle}});
        QCOMPARE(result.size(), source.size());
        // The mask has to be built for the same tile size, radius and angle the worker uses, or
        // the positions and the sum would not match its result.
        const FilterBokehblurWorker::Tiling t = FilterBokehblurWorker::tiling(source.size(), radius);
        const int tw = t.tile.width(), th = t.tile.height();
        std::vector<float> mask;
        const double sum = FilterBokehblurWorker::makeBokehMask(FilterBokehblurWorker::shapeId(shape), mask, angle,
                                                                radius, tw, th);
        double lit = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                // The aperture's centre sits in the middle of the tile, so the pixel two to the
                // right of the dot reads mask column tw / 2 + 2. Offsets run from -23 to 24 across
                // and -19 to 20 down; the index stays inside the plane only while half the tile is
                // larger than these.
                const int j = x - dot.x() + tw / 2, i = y - dot.y() + th / 2;
                // Dividing by the sum gives the mask a total weight of one, so the point's 255 is
                // spread over the shape and the expected values add up to 255 again.
                const double expected = 255.0 * mask[size_t(i * tw + j)] / sum;
                const int red = int((px(result, x, y) >> 16) & 0xff);
                QVERIFY2(std::abs(red - expected) <= 1.0, qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
                lit += red;
            }
        // Each pixel loses less than one to truncation.
        QVERIFY(lit <= 255.0 && lit > 255.0 - 100.0);
        // The result is premultiplied, where no colour channel may exceed its alpha.
        QVERIFY(channelsWithinAlpha(result));
        // The tiles are shared out among the band threads without changing a pixel.
        QCOMPARE(blur(source, {{"radius", radius}, {"bokehtype", shape}, {"angle", angle}}, 1), result);
    }

    // Radius 0 (also what an action without one gives) keeps the picture.
    void noRadiusKeepsThePicture_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("radius 0") << QVariantMap{{"radius", 0}};
        // A missing entry reads as an invalid QVariant, which converts to 0. The text "wide" ends
        // the same way, because a failed conversion to a number gives 0.
        QTest::newRow("no radius") << QVariantMap{{"bokehtype", "circle"}};
        QTest::newRow("NaN radius") << QVariantMap{{"radius", std::numeric_limits<double>::quiet_NaN()}};
        QTest::newRow("negative radius") << QVariantMap{{"radius", -40}, {"bokehtype", "normal"}};
        QTest::newRow("text radius") << QVariantMap{{"radius", "wide"}};
    }
    void noRadiusKeepsThePicture()
    {
        QFETCH(QVariantMap, parameters);
        const QImage source = photo(50, 40);
        const QImage result = blur(source, parameters);
        QCOMPARE(result.size(), source.size());
        // The picture still goes through the blur with a mask of a single point, so one level of
        // rounding per channel is allowed instead of demanding equality.
        QVERIFY(largestChannelDifference(result, source) <= 1);
    }

    // Out-of-range stored values are held inside the page's ranges and never crash.
    void storedValuesFromOutside_data()
    {
        // Each row pairs a wild set of values with the tame set it must behave like, and the two
        // results have to match pixel for pixel.
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QVariantMap>("same");
        const double inf = std::numeric_limits<double>::infinity();
        // 1e12 does not fit into an int, so the limit has to be applied before the value becomes a
        // whole number. 256 is also the cap that tiling() uses.
        QTest::newRow("huge radius is 256") << QVariantMap{{"radius", 1e12}} << QVariantMap{{"radius", 256}};
        QTest::newRow("dilate past 100") << QVariantMap{{"radius", 4}, {"dilate", 1e9}}
                                         << QVariantMap{{"radius", 4}, {"dilate", 100}};
        // The two limits act differently here: the threshold of 400 is finite and is held at 100,
        // but an infinite bloom counts as no number and becomes 0, not 100.
        QTest::newRow("bloom and threshold past 100")
                << QVariantMap{{"radius", 4}, {"dilate", 80}, {"bloom", inf}, {"bloomThreshold", 400}}
                << QVariantMap{{"radius", 4}, {"dilate", 80}, {"bloom", 0}, {"bloomThreshold", 100}};
        QTest::newRow("negative bloom is none") << QVariantMap{{"radius", 4}, {"dilate", 80}, {"bloom", -5}}
                                                << QVariantMap{{"radius", 4}, {"dilate", 80}, {"bloom", 0}};
        QTest::newRow("angle past 360") << QVariantMap{{"radius", 5}, {"angle", 1e15}}
                                        << QVariantMap{{"radius", 5}, {"angle", 360}};
    }
    void storedValuesFromOutside()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QVariantMap, same);
        const QImage source = photo(40, 30);
        const QImage result = blur(source, parameters);
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result, blur(source, same));
    }

    // The spread is a "DilateFloat" of (k + 10) / 10 with k = min(dilate × radius × 3 / 100, 100).
    void highlightSpread_data()
    {
        // Traced through the formula, 50 x 10 x 3 / 100 = 15 gives (15 + 10) / 10 = 2.5, and 100 x
        // 50 x 3 / 100 = 150 is capped at 100 and gives 11. For 3 x 10 the value is 0.9, too
        // little to spread; the 0 in that row marks "no DilateFloat at all", not a kernel size.
        QTest::addColumn<int>("dilate");
        QTest::addColumn<int>("radius");
        QTest::addColumn<float>("kernelSize");
        QTest::newRow("dilate 50, radius 10: 2.5") << 50 << 10 << 2.5f;
        QTest::newRow("dilate 100, radius 50: capped at 11") << 100 << 50 << 11.0f;
        QTest::newRow("dilate 3, radius 10: none") << 3 << 10 << 0.0f;
    }
    void highlightSpread()
    {
        QFETCH(int, dilate);
        QFETCH(int, radius);
        QFETCH(float, kernelSize);
        const QImage source = photo(70, 50);
        // Running the kernel by hand on the source and then blurring without "dilate" must give
        // what the worker gives in one go, which fixes the order: spread first, blur second.
        const QImage spread =
                kernelSize == 0.0f ? source : runKernel(3, "DilateFloat", source, {{"kernelSize", kernelSize}});
        const QImage result = blur(source, {{"radius", radius}, {"dilate", dilate}});
        QCOMPARE(result, blur(spread, {{"radius", radius}}));
        if (kernelSize != 0.0f)
            QVERIFY(result != blur(source, {{"radius", radius}}));
    }

    // Bloom brightens isolated highlights against the unspread photo, so alone it changes nothing.
    void bloomNeedsTheSpread()
    {
        const QImage source = photo(90, 70);
        const QVariantMap plain{{"radius", 10}, {"bloom", 0}};
        // Without "dilate" the working picture equals the photo, so there is no difference for the
        // bloom to act on, even with a strong bloom of 80 and the threshold at 100.
        QCOMPARE(blur(source, {{"radius", 10}, {"bloom", 80}, {"bloomThreshold", 100}}), blur(source, plain));
        const QImage spread = blur(source, {{"radius", 10}, {"dilate", 60}, {"bloom", 0}});
        // This differs from the run before it only in its bloom settings, so any change in the
        // picture comes from the bloom.
        const QImage bloomed = blur(source, {{"radius", 10}, {"dilate", 60}, {"bloom", 80}, {"bloomThreshold", 100}});
        QVERIFY(bloomed != spread);
        // Only ever brighter.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                QVERIFY(qRed(px(bloomed, x, y)) + 1 >= qRed(px(spread, x, y)));
        // A threshold above every pixel finds no highlight.
        QCOMPARE(blur(source, {{"radius", 10}, {"dilate", 60}, {"bloom", 80}, {"bloomThreshold", 0}}).size(),
                 source.size());
        // The setting runs against its name: 100 lets the highlights above bloom, while 0 puts the
        // bar out of reach, so a bloom of 80 has no effect and the picture equals the one with
        // spread alone.
        QCOMPARE(blur(source, {{"radius", 10}, {"dilate", 60}, {"bloom", 80}, {"bloomThreshold", 0}}), spread);
    }

    void shorterSideTo960_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("reduced");
        // The longer side follows in proportion: 4000 x 960 / 3000 = 1280, and for the rounded row
        // 3000 x 960 / 1001 = 2877.1 becomes 2877. A shorter side of exactly 960 is left alone,
        // and smaller pictures are not enlarged.
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(1280, 960);
        QTest::newRow("upright") << QSize(1000, 1500) << QSize(960, 1440);
        QTest::newRow("rounded") << QSize(3000, 1001) << QSize(2877, 960);
        QTest::newRow("960 is kept") << QSize(2000, 960) << QSize(2000, 960);
        QTest::newRow("smaller is kept") << QSize(300, 200) << QSize(300, 200);
    }
    void shorterSideTo960()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, reduced);
        // A flat colour has to survive the scaling unchanged, so the centre pixel can be compared
        // exactly.
        const QImage source = solid(size.width(), size.height(), 0xff336699u);
        Reducer reducer;
        const QImage out = runWorker(reducer, 3, source, {});
        QCOMPARE(out.size(), reduced);
        QCOMPARE(px(out, out.width() / 2, out.height() / 2), 0xff336699u);
    }

    // On a photo larger than 960 the work happens on the reduced copy and is scaled back.
    void workingReduction()
    {
        const QImage large = photo(4000, 3000);
        const QVariantMap p{{"radius", 6}, {"usescale", true}};
        const QImage result = blur(large, p);
        QCOMPARE(result.size(), large.size());
        Reducer reducer;
        const QImage reduced = runWorker(reducer, 3, large, {});
        QCOMPARE(reduced.size(), QSize(1280, 960));
        // The radius is applied to the reduced copy as it stands, without being shrunk along with
        // the picture. At a scale of 960 / 3000 = 0.32, a radius of 6 therefore covers about 19
        // pixels of the full photo.
        const QImage worked = blur(reduced, {{"radius", 6}});
        QCOMPARE(result, runKernel(3, "Scale", worked, {}, KernelWorker::Rows, QImage(), large.size()));

        // 1200 x 900 is small enough: the switch changes nothing.
        const QImage medium = photo(1200, 900);
        // The shorter side of 900 is under 960, so no reduction takes place and the result must
        // not depend on "usescale".
        QCOMPARE(blur(medium, p), blur(medium, {{"radius", 6}}));
    }

    void presetsFollowThePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("radii");
        // The base radii are multiplied by shorter side / 960 and truncated, with a factor of at
        // least 1. For 1500 the factor is 1.5625, so 3 becomes 4.69 and then 4, and 12 becomes
        // 18.75 and then 18. The 800 x 600 photo keeps the base values.
        QTest::newRow("small photo") << QSize(800, 600) << QList<int>{2, 3, 5, 7, 9, 10, 12};
        QTest::newRow("shorter side 1920") << QSize(2560, 1920) << QList<int>{4, 6, 10, 14, 18, 20, 24};
        QTest::newRow("shorter side 1500") << QSize(1500, 2000) << QList<int>{3, 4, 7, 10, 14, 15, 18};
        QTest::newRow("no size yet") << QSize() << QList<int>{2, 3, 5, 7, 9, 10, 12};
        // The factor is 41.67, so the last three presets pass 256. The preset itself is not
        // capped; the worker holds the radius at its limit when it runs.
        QTest::newRow("huge photo") << QSize(40000, 40000) << QList<int>{83, 125, 208, 291, 375, 416, 500};
    }
    void presetsFollowThePicture()
    {
        QFETCH(QSize, size);
        QFETCH(QList<int>, radii);
        FilterBokehblurWorker worker;
        FilterWorkerPreset* preset = worker.preset();
        QVERIFY(preset);
        QCOMPARE(preset->levelCount(), 7);
        QCOMPARE(preset->defaultLevel(), 2);
        QCOMPARE(preset->currentLevel(), 2);
        // The "no size yet" row leaves the worker untouched, so it checks the radii a worker
        // offers before it has been given a picture.
        if (size.isValid())
            worker.setImageSize(size);
        // The whole map is compared, so a preset carries the radius and nothing else. Level index
        // 2, shown as "3", is the starting level.
        QCOMPARE(worker.presetProperty().parameters(), (QVariantMap{{"radius", radii.at(2)}}));
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(preset->levelName(i, false), QString::number(i + 1));
            // The level has to be set before presetProperty() is read, because the property is
            // worked out from the current level.
            preset->setCurrentLevel(i);
            QCOMPARE(worker.presetProperty().value("radius").toInt(), radii.at(i));
        }
    }

    void macroTableDraws()
    {
        FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker("Bokeh");
        QVERIFY(worker && !worker->isPlaceholder());
        const QImage source = photo(60, 40);
        // The registered worker has to draw the same picture as one built directly, or recorded
        // steps would replay differently from what the page showed.
        QCOMPARE(replayThroughMacroTable("Bokeh", source, {{"radius", 5}}), blur(source, {{"radius", 5}}));
    }

    // ---- page ----

    void pageOpensWithItsDefaults()
    {
        const QImage original = photo();
        PageEditor editor(original);
        // The page is built by hand here, not with openShownPage(), because the spy must be
        // connected before activate() starts the first run; otherwise that request would be
        // missed.
        std::unique_ptr<EditorPropertyBokeh> page(
                qobject_cast<EditorPropertyBokeh*>(EditorPropertyFactory::create("Bokeh", editor.area, editor.area)));
        QVERIFY(page);
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        // isVisible() is true only when the parents are shown as well, so the visibility checks
        // below need the host on screen.
        editor.host.show();
        page->show();
        page->activate();
        QVERIFY(page->splitToggle() && page->compareButton() && page->applyButton() && page->cancelButton());
        QVERIFY(page->maskFrame());

        QComboBox* shape = page->shapeBox();
        QStringList texts, data;
        for (int i = 0; i < shape->count(); ++i) {
            texts << shape->itemText(i);
            data << shape->itemData(i).toString();
            QVERIFY(shape->itemIcon(i).isNull());
        }
        QCOMPARE(texts, (QStringList{"Pentagon", "Octagon", "Circle", "Star", "Heart"}));
        QCOMPARE(data, (QStringList{"pentagon", "octagon", "circle", "star", "heart"}));
        QCOMPARE(shape->maximumWidth(), page->radiusBox()->width());

        struct Box {
            CoSliderBox* box;
            const char* label;
            double minimum, maximum, value;
            bool shown;
        };
        // Angle, bloom and threshold are hidden from the start, yet their values still go into the
        // action that is sent, as the checks on it show.
        const Box boxes[] = {{page->radiusBox(), "Radius", 1, 50, 15, true},
                             {page->angleBox(), "Angle", 0, 360, 0, false},
                             {page->highlightsBox(), "Highlights", 0, 100, 50, true},
                             {page->bloomBox(), "Bloom", 0, 100, 50, false},
                             {page->thresholdBox(), "Threshold", 0, 100, 100, false}};
        // With tracking off, a box reports a value once it is committed and not at every step of a
        // drag, which would start a blur each time.
        for (const Box& b : boxes) {
            QCOMPARE(b.box->slider()->label(), QString::fromLatin1(b.label));
            QCOMPARE(b.box->slider()->sliderType(), int(CoSlider::Bar));
            QVERIFY(!b.box->isDecimal());
            QVERIFY(!b.box->hasTracking());
            QCOMPARE(b.box->minimum(), b.minimum);
            QCOMPARE(b.box->maximum(), b.maximum);
            QCOMPARE(b.box->value(), b.value);
            QCOMPARE(b.box->isVisible(), b.shown);
            QCOMPARE(b.box->intSpinBox()->minimumWidth(), page->radiusBox()->intSpinBox()->minimumWidth());
        }
        QCOMPARE(page->scaleBox()->text(), QStringLiteral("Scale"));
        QVERIFY(page->scaleBox()->isChecked());
        QVERIFY(!page->scaleBox()->isVisible());
        QCOMPARE(page->viewBox()->text(), QStringLiteral("View"));
        QVERIFY(!page->viewBox()->isChecked());
        QVERIFY(!page->viewBox()->isVisible());
        QCOMPARE(page->worker()->imageSize(), original.size());

        // One run on the full-size photo, cancelable.
        QVERIFY(!page->isPreviewScaled());
        // The count is read without waiting, so the first request has to go out during activate()
        // itself.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(4).toInt(), 1);
        QCOMPARE(requests.at(0).at(2).value<QImage>().size(), original.size());
        const ActionProperty sent = sentAt(requests, 0);
        QCOMPARE(sent.name(), QStringLiteral("Bokeh"));
        QCOMPARE(sent.text(), QStringLiteral("Bokeh Blur"));
        QCOMPARE(sent.value("radius").userType(), int(QMetaType::Float));
        QCOMPARE(sent.value("radius").toFloat(), 15.0f);
        QCOMPARE(sent.value("amount").userType(), int(QMetaType::Double));
        QCOMPARE(sent.value("amount").toDouble(), 15.0);
        QCOMPARE(sent.value("bokehtype").toString(), QStringLiteral("pentagon"));
        QCOMPARE(sent.value("viewmask").toBool(), false);
        QCOMPARE(sent.value("bloom").toDouble(), 50.0);
        QCOMPARE(sent.value("bloomThreshold").toDouble(), 100.0);
        QCOMPARE(sent.value("angle").toDouble(), 0.0);
        QCOMPARE(sent.value("dilate").toDouble(), 50.0);
        QCOMPARE(sent.value("usescale").toBool(), true);
        // The blur runs in the background, so the page must settle before resultImage() can be
        // read as the finished picture.
        QVERIFY(pageSettled(page.get()));
        const QImage result = page->resultImage();
        QVERIFY(!result.isNull() && result != original);
        // The action that was sent must hold everything needed to draw the picture again from the
        // original, since a replay has no page to ask.
        QCOMPARE(replayThroughMacroTable(sent, original), result);

        // A committed slider value runs again.
        page->highlightsBox()->setValue(20);
        // A slider change may reach the processor a little later, so the count is waited for. The
        // shape box below is checked at once, because its change goes out directly.
        QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 2, 5000);
        QCOMPARE(sentAt(requests, 1).value("dilate").toDouble(), 20.0);
        QVERIFY(pageSettled(page.get()));
        page->scaleBox()->setChecked(false);
        QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 3, 5000);
        QCOMPARE(sentAt(requests, 2).value("usescale").toBool(), false);
        QVERIFY(pageSettled(page.get()));
    }

    void testingModeShowsTheDeveloperControls()
    {
        // The mode is switched on before the page is opened, and cleanup() switches it off again.
        setTestingMode(true);
        PageEditor editor(photo(60, 40));
        auto page = openShownPage<EditorPropertyBokeh>(editor, "Bokeh");
        QVERIFY(page);
        QVERIFY(page->bloomBox()->isVisible());
        QVERIFY(page->viewBox()->isVisible());
        QVERIFY(!page->angleBox()->isVisible());
        QVERIFY(!page->thresholdBox()->isVisible());
        QVERIFY(!page->scaleBox()->isVisible());
        QVERIFY(pageSettled(page.get()));
        // The mask view: the page shows the tile.
        page->viewBox()->setChecked(true);
        // A 60 x 40 photo can't give a 128 x 128 result, so the size alone shows that the mask
        // view arrived. Waiting for no runs in flight as well keeps the page from being destroyed
        // while one is working.
        QTRY_VERIFY_WITH_TIMEOUT(page->resultImage().size() == QSize(128, 128) && page->runsInFlight() == 0, 20000);
    }

    void pageReopensStoredActions_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QList<double>>("values"); // radius, angle, highlights, bloom, threshold
        QTest::addColumn<bool>("scale");
        QTest::addColumn<bool>("view");
        // The page's own defaults apply only when the action is empty. Once it holds anything, a
        // missing entry reads as 0 or false, as the zeros in the rows for the hexagon and the
        // heart show.
        QTest::newRow("nothing stored") << QVariantMap() << "pentagon" << QList<double>{15, 0, 50, 50, 100} << true
                                        << false;
        QTest::newRow("circle with hidden values")
                << QVariantMap{{"bokehtype", "circle"}, {"radius", 22.0f}, {"angle", 45.0}, {"dilate", 10.0},
                               {"bloom", 70.0}, {"bloomThreshold", 30.0}, {"usescale", false}, {"viewmask", true}}
                << "circle" << QList<double>{22, 45, 10, 70, 30} << false << true;
        QTest::newRow("unknown shape keeps the pentagon")
                << QVariantMap{{"bokehtype", "hexagon"}, {"radius", 8}} << "pentagon" << QList<double>{8, 0, 0, 0, 0}
                << false << false;
        // The page has narrower limits than the worker: 1e12 becomes 50, the top of the radius
        // slider, and not 256. The angle of -5 becomes 0, the text and the NaN become 0, and 250.6
        // is held at 100.
        QTest::newRow("out of range and no numbers")
                << QVariantMap{{"bokehtype", "star"}, {"radius", 1e12}, {"angle", -5}, {"dilate", "lots"},
                               {"bloom", std::numeric_limits<double>::quiet_NaN()}, {"bloomThreshold", 250.6}}
                << "star" << QList<double>{50, 0, 0, 0, 100} << false << false;
        QTest::newRow("radius 6.6 rounds") << QVariantMap{{"bokehtype", "heart"}, {"radius", 6.6}} << "heart"
                                           << QList<double>{7, 0, 0, 0, 0} << false << false;
    }
    void pageReopensStoredActions()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, shape);
        QFETCH(QList<double>, values);
        QFETCH(bool, scale);
        QFETCH(bool, view);
        PageEditor editor(photo(60, 40));
        auto page = openShownPage<EditorPropertyBokeh>(editor, "Bokeh", ActionProperty("Bokeh", stored));
        QVERIFY(page);
        QCOMPARE(page->shapeBox()->currentData().toString(), shape);
        // The order has to match the "values" column: radius, angle, highlights, bloom, threshold.
        const QList<double> shown{page->radiusBox()->value(), page->angleBox()->value(), page->highlightsBox()->value(),
                                  page->bloomBox()->value(), page->thresholdBox()->value()};
        QCOMPARE(shown, values);
        QCOMPARE(page->scaleBox()->isChecked(), scale);
        QCOMPARE(page->viewBox()->isChecked(), view);
        // Hidden controls are still written back.
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.value("bokehtype").toString(), shape);
        QCOMPARE(built.value("angle").toDouble(), values.at(1));
        QCOMPARE(built.value("bloomThreshold").toDouble(), values.at(4));
        QCOMPARE(built.value("bloom").toDouble(), values.at(3));
        QCOMPARE(built.value("viewmask").toBool(), view);
        QVERIFY(pageSettled(page.get()));
    }

    void shapeChoiceRefreshesOnce()
    {
        const QImage original = photo(60, 40);
        PageEditor editor(original);
        // Opening with the circle makes the pentagon at index 0 a real change; on a default page
        // setCurrentIndex(0) would emit nothing.
        auto page = openShownPage<EditorPropertyBokeh>(editor, "Bokeh",
                                                       ActionProperty("Bokeh", {{"bokehtype", "circle"}, {"radius", 9}}));
        QVERIFY(page);
        QCOMPARE(page->shapeBox()->currentIndex(), 2);
        QVERIFY(pageSettled(page.get()));
        // The spy is attached after the opening run has settled, so only the runs caused by the
        // shape choice are counted.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        page->shapeBox()->setCurrentIndex(0);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(sentAt(requests, 0).value("bokehtype").toString(), QStringLiteral("pentagon"));
        QVERIFY(pageSettled(page.get()));
        // The shape already chosen processes nothing.
        page->onModeButtonClicked(0);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(page->resultImage(), replayThroughMacroTable(sentAt(requests, 0), original));
    }

    void cancelledRunsRestoreTheControls()
    {
        PageEditor editor(photo(60, 40));
        // The very first run cancelled: nothing to go back to, the page closes.
        {
            // This page lives in its own scope, so it is gone before the second one opens on the
            // same editor.
            std::unique_ptr<EditorPropertyBokeh> page(
                    qobject_cast<EditorPropertyBokeh*>(EditorPropertyFactory::create("Bokeh", editor.area, editor.area)));
            editor.host.show();
            page->show();
            page->activate();
            QCOMPARE(page->stateHolder()->captureCount(), 0);
            // A null image stands for a cancelled run. No run has finished and the holder has
            // captured nothing, so there is no state to return to.
            page->processFinished(QImage(), page->buildActionProperty(false), 1);
            QVERIFY(!page->isActive());
            // The real first run may still be working after the simulated cancel, so it has to end
            // before the page is destroyed at the end of the scope.
            QVERIFY(pageSettled(page.get()));
        }
        auto page = openShownPage<EditorPropertyBokeh>(editor, "Bokeh");
        QVERIFY(pageSettled(page.get()));
        const QImage finished = page->resultImage();
        QVERIFY(!finished.isNull());
        page->radiusBox()->setValue(30);
        page->shapeBox()->setCurrentIndex(3);
        // Letting this run finish makes radius 30 and shape 3 the state that a later cancel goes
        // back to.
        QVERIFY(pageSettled(page.get()));
        page->radiusBox()->setValue(40);
        page->shapeBox()->setCurrentIndex(1);
        // This run cancelled: back to the finished run's radius and shape, its picture stays.
        const QImage shown = page->resultImage();
        // The null image is delivered directly while the run for radius 40 and shape 1 has not yet
        // been waited for, so the cancel is handled before that run can report a picture.
        page->processFinished(QImage(), page->buildActionProperty(false), 1);
        QVERIFY(page->isActive());
        QCOMPARE(page->radiusBox()->value(), 30.0);
        QCOMPARE(page->shapeBox()->currentIndex(), 3);
        QCOMPARE(page->resultImage(), shown);
        QVERIFY(pageSettled(page.get()));
        // Picking the cancelled shape again runs it.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        // The page has to roll back its own note of the current shape together with the combo box.
        // If it still held 1, this choice would count as already in use and start nothing, as in
        // shapeChoiceRefreshesOnce.
        page->shapeBox()->setCurrentIndex(1);
        QCOMPARE(requests.count(), 1);
        QVERIFY(pageSettled(page.get()));
    }

    void applyRecordsTheStep()
    {
        const QImage original = photo(80, 60);
        PageEditor editor(original);
        auto page = openShownPage<EditorPropertyBokeh>(editor, "Bokeh");
        QVERIFY(pageSettled(page.get()));
        // The heart differs from the default shape, so the recorded step proves that the current
        // choice was stored and not the values the page opened with.
        page->shapeBox()->setCurrentIndex(4);
        QVERIFY(pageSettled(page.get()));
        const QImage expected = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // Entry 0 is the opened picture and entry 1 the applied step. Applying may finish later,
        // so the count is waited for before the step is read.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Bokeh"));
        QCOMPARE(recorded.value("bokehtype").toString(), QStringLiteral("heart"));
        QCOMPARE(editor.area->currentImage(), expected);
        // The picture in the editor, the one the page last showed and the one replayed from the
        // recorded step must all be the same.
        QCOMPARE(replayThroughMacroTable(recorded, original), expected);
        history->undo();
        QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage(), original, 20000);
    }
};

// The macro supplies main() with the application object the widgets need. The class with Q_OBJECT
// is declared in this source file, so its moc output has to be included after it, or the program
// would not link.
QTEST_MAIN(TestBokeh)
#include "tst_bokeh.moc"
