/*
 * Runs the distortion kernels and their engines over small synthetic pictures and checks the
 * results against pictures, tables or walks that the tests work out themselves. The helpers in the
 * first anonymous namespace are those references: a sampler driven by a position function, a
 * one-pixel splat in double precision, noise tables rebuilt from a seed. A kernel receives its
 * engine as a pointer inside the parameter map, so each test keeps the engine alive on its stack
 * until the run returns. The warp tests depend on order: "calc" sets the margins, the margins size
 * the canvas, "calcImage" adds up sums in the engine and "apply" turns them into pixels. The noise
 * tests share the global qrand sequence, so they call qsrand again wherever a known sequence
 * matters. Many checks are repeated for several band counts, since the split into bands must not
 * change a pixel.
 */
#include "KernelTestSupport.h"

#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/kernels/FilterTransformEngine.h"
#include "editor/kernels/FilterPerlinNoiseEngine.h"
#include "editor/distort/FilterSwimWorker.h"
#include "editor/kernels/WarpMeshEngine.h"
#include "imageworker/ImageSamplers.h"

#include <QVector3D>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Nests the centre as "centerpos" inside a "pointparameters" map, the shape in which the kernels
// with a centre get it here. The coordinates are fractions of the picture's size, not pixels. The
// map is taken by value, so the caller's copy stays as it was, and a "pointparameters" entry
// already in it would be replaced.
QVariantMap centred(double x, double y, QVariantMap params = {})
{
    QVariantMap point;
    point.insert("centerpos", QPointF(x, y));
    params.insert("pointparameters", point);
    return params;
}

// Caps each colour channel at the alpha, the rule a premultiplied pixel must keep and which
// interpolation can break by overshooting. For example 0x80ff4020 becomes 0x80804020: red falls
// from 0xff to 0x80, while green and blue are already below the alpha.
quint32 clamped(quint32 p)
{
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

using Position = std::function<QPointF(int x, int y)>;

// The picture a sampler gives at the positions a kernel is meant to read.
QImage sampledAt(const QImage& src, bool bicubic, const Position& at)
{
    // The new image holds undefined memory, which does no harm because the loops below write every
    // pixel.
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    // A 32-bit QImage that allocates its own rows has no padding between them, so the pixels can
    // be handed on as one packed array of width times height.
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QPointF p = at(x, y);
            // Positions are narrowed to float only here. The last two arguments are the same for
            // both samplers, so the choice of sampler is the only difference between the two
            // branches.
            const quint32 v = bicubic ? sampleBicubic(pixels, src.width(), src.height(), float(p.x()), float(p.y()), 3, 0)
                                      : sampleBilinear(pixels, src.width(), src.height(), float(p.x()), float(p.y()), 3, 0);
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = clamped(v);
        }
    return out;
}

// Rows of one grey each, so a sample's row alone decides its colour.
QImage rowBands(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Row 0 is grey 10, row 8 is grey 170 and row 12 is grey 250. Row 13 would need 270, so the
    // picture can have at most 13 rows before a grey no longer fits a byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = grey(10 + 20 * y);
    return img;
}

// All three warp passes on a fresh engine whose every pixel moves by (shiftX, shiftY).
QImage warped(int threads, const QImage& src, double shiftX, double shiftY, double* marginX = nullptr)
{
    // The engine carries the field, the margins and the sums from one pass to the next, so all
    // three runs must get the same object, and it has to outlive the last of them.
    WarpMeshEngine engine;
    engine.setImageSize(src.size());
    // With the same value at both ends of a row the blend right * t + (1 - t) * left gives the
    // shift itself at every column, so no column is treated differently from another.
    engine.left.assign(size_t(src.height()), QPointF(shiftX, shiftY));
    engine.right.assign(size_t(src.height()), QPointF(shiftX, shiftY));
    QVariantMap p;
    p.insert("engine", ptr(&engine));
    p.insert("func", "calc");
    runKernel(threads, "Warp", src, p);
    // Handed out before it is cut to an int for the canvas size, so the caller sees the margin
    // exactly as "calc" left it.
    if (marginX)
        *marginX = engine.marginX;
    // The margins are known only after "calc", which is why the canvas is sized here and not
    // earlier. Each side gets the whole part of its margin: a 1 x 7 picture moved by -4 has a
    // horizontal margin of 4 and a canvas of 1 + 2 * 4 = 9 columns.
    const int w2 = src.width() + 2 * int(engine.marginX), h2 = src.height() + 2 * int(engine.marginY);
    engine.allocateCanvas(w2, h2);
    p.insert("func", "calcImage");
    // Order -1 takes every source pixel without looking at layer bytes, and map type 1 is the one
    // label under which all of them are added up.
    p.insert("order", -1);
    p.insert("maptype", 1);
    runKernel(threads, "Warp", src, p);
    p.insert("func", "apply");
    // The canvas is both source and destination of the last pass, since the colours come from the
    // sums in the engine. It is cleared first because a fresh QImage is undefined, and the tests
    // compare cells that no splat reached with 0.
    QImage canvas(w2, h2, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    return runKernel(threads, "Warp", canvas, p, KernelWorker::Rows, canvas);
}

// Maps each destination pixel to a source position a fixed number of columns away in the same row.
class ShiftEngine : public FilterTransformEngine {
public:
    ShiftEngine(int mode, uint bg, QRect rect, float dx)
        : FilterTransformEngine(mode, bg, rect)
        , m_dx(dx)
    {
    }
    // Const and reading nothing but m_dx, so several bands can call it on one engine at the same
    // time. With m_dx = 0 the position is the pixel itself.
    void mapToSource(int x, int y, float out[2]) const override
    {
        out[0] = x + m_dx;
        out[1] = float(y);
    }

private:
    float m_dx;
};

// A slight turn and shrink with fractional positions, part of it past the picture's edges.
class TurnEngine : public FilterTransformEngine {
public:
    TurnEngine(int mode, uint bg, QRect rect)
        : FilterTransformEngine(mode, bg, rect)
    {
    }
    // On the 83 x 45 picture used with it, pixel (0, 0) maps to (-3.3, 2.6), left of the picture,
    // (82, 0) to about (72.96, -3.14), above it, and (0, 44) to about (1.54, 45.28), below it. The
    // other points mostly fall inside between pixel centres, so all four neighbours get a weight.
    void mapToSource(int x, int y, float out[2]) const override
    {
        out[0] = 0.93f * x + 0.11f * y - 3.3f;
        out[1] = -0.07f * x + 0.97f * y + 2.6f;
    }
};

// A field that folds the picture over itself in places, written straight into the engine.
void wavyField(WarpMeshEngine& engine, double amount)
{
    // Needs an engine whose image size is set and whose field is stored, because dx() and dy() are
    // written directly. It leaves the margins alone, so a caller that splats must set them: at
    // amount 1 no pixel moves more than 3 columns or 2.5 rows.
    const int w = engine.size().width(), h = engine.size().height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Neighbours in a row differ by at most 6 * sin(0.35), about 2.06, times the amount.
            // At 0.3 that is 0.62, less than the one column between them, so their order holds; at
            // 0.8 it is 1.65, and some neighbours change places.
            engine.dx()[y * w + x] = amount * 3.0 * std::sin(x * 0.7 + y * 0.3);
            engine.dy()[y * w + x] = amount * 2.5 * std::cos(x * 0.4 - y * 0.9);
        }
}

// One splat as written out: neighbours' box, largest square distance, weight ((R2 - t) / R2)^2
// by division, added under the same label or written over another.
void writtenOutSplat(const WarpMeshEngine& e, const quint32* src, int col, int row, int label,
                     std::vector<double>& canvas, std::vector<int>& labels, int w2, int h2)
{
    const int w = e.size().width(), h = e.size().height();
    // A source pixel's place on the canvas: its own coordinates, plus its displacement, plus the
    // margin that keeps pixels moved left or up from getting negative coordinates.
    auto at = [&](int x, int y) {
        return QPointF(x + e.dx()[y * w + x] + e.marginX, y + e.dy()[y * w + x] + e.marginY);
    };
    const QPointF c = at(col, row);
    double left = c.x(), right = c.x(), top = c.y(), bottom = c.y(), r2 = 0;
    for (int y = row - 1; y <= row + 1; ++y)
        for (int x = col - 1; x <= col + 1; ++x) {
            // The pixel itself adds no distance, and neighbours beyond the picture's border do not
            // exist. A corner pixel therefore has three neighbours, and the only pixel of a 1 x 1
            // picture has none.
            if ((x == col && y == row) || x < 0 || y < 0 || x >= w || y >= h)
                continue;
            const QPointF p = at(x, y);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
            r2 = std::max(r2, (p.x() - c.x()) * (p.x() - c.x()) + (p.y() - c.y()) * (p.y() - c.y()));
        }
    // No neighbour, or all of them on the same spot as the pixel: the splat has no radius, and the
    // weight below would divide by zero.
    if (r2 <= 0)
        return;
    const quint32 v = src[row * w + col];
    const double channels[4] = {double((v >> 16) & 0xff), double((v >> 8) & 0xff), double(v & 0xff),
                                double(v >> 24)};
    // The box is widened to whole cells and then cut to the canvas, so a splat that sticks out
    // over an edge loses only the cells outside.
    for (int y = std::max(0, int(std::trunc(top))); y <= std::min(h2 - 1, int(std::ceil(bottom))); ++y)
        for (int x = std::max(0, int(std::trunc(left))); x <= std::min(w2 - 1, int(std::ceil(right))); ++x) {
            const double t = (x - c.x()) * (x - c.x()) + (y - c.y()) * (y - c.y());
            // The comparison is strict, so a cell exactly at the largest distance gets nothing.
            // For an undisplaced inner pixel R2 is 2, from the diagonals: the pixel's own cell and
            // its four direct neighbours are reached, the diagonals are not.
            if (!(t < r2))
                continue;
            // For an undisplaced inner pixel, with R2 = 2, its own cell gets weight 1 and a direct
            // neighbour at t = 1 gets ((2 - 1) / 2)^2 = 0.25.
            const double wt = ((r2 - t) / r2) * ((r2 - t) / r2);
            // Here a cell is five doubles side by side: red, green, blue, alpha and the weight.
            // The engine has its own layout, which the tests look up through cellAt, so the two
            // arrays can't be compared index by index.
            double* cell = canvas.data() + 5 * (y * w2 + x);
            // Label 0 marks a cell not reached yet. A cell last written under another label starts
            // again from zero, so where two labels meet, the later one replaces the earlier sums
            // and does not mix with them.
            const bool add = labels[y * w2 + x] == 0 || labels[y * w2 + x] == label;
            for (int k = 0; k < 4; ++k)
                cell[k] = (add ? cell[k] : 0.0) + channels[k] * wt;
            // The weight has to follow the same add-or-replace rule as the channels. Otherwise
            // dividing by it later would average the new colours over old weights.
            cell[4] = (add ? cell[4] : 0.0) + wt;
            labels[y * w2 + x] = label;
        }
}

// The passes of the transform's warp: every pixel under one label, or the fold-free core and then
// the other pixels by quadrant, each under its own label (the first sharedLabels quadrants under
// the core's).
QVariantList warpPasses(int w, int h, bool layered, int sharedLabels = 0)
{
    QVariantList passes;
    if (!layered)
        return {QVariantMap{{"order", -1}, {"maptype", 1}, {"minX", 0}, {"maxX", w - 1}, {"minY", 0}, {"maxY", h - 1}}};
    // For odd sizes the right and lower quadrants take the extra column or row: 150 x 81 splits at
    // column 75 and row 40. With a single column hw is 0, so the left quadrants run from 0 to -1
    // and hold nothing.
    const int hw = w / 2, hh = h / 2;
    // Each box is first and last column, then first and last row: the whole picture for the core,
    // then upper left, lower right, lower left and upper right. The order matters, because a later
    // label covers an earlier one where they meet.
    const int boxes[5][4] = {{0, w - 1, 0, h - 1}, {0, hw - 1, 0, hh - 1}, {hw, w - 1, hh, h - 1},
                             {0, hw - 1, hh, h - 1}, {hw, w - 1, 0, hh - 1}};
    // Order 2 picks the layer bytes of the fold-free core and 0 the remaining pixels. With no
    // shared labels the passes get labels 1, 2, 3, 4, 5; with sharedLabels = 1 they get 1, 1, 3,
    // 4, 5, so the upper left quadrant adds to the core's sums.
    for (int i = 0; i < 5; ++i)
        passes.append(QVariantMap{{"order", i == 0 ? 2 : 0}, {"maptype", i <= sharedLabels ? 1 : 1 + i},
                                  {"minX", boxes[i][0]}, {"maxX", boxes[i][1]}, {"minY", boxes[i][2]},
                                  {"maxY", boxes[i][3]}});
    return passes;
}

// Chooses the warp's vector or plain roads for one test and restores the vector ones after it.
struct WarpRoads {
    explicit WarpRoads(bool vector) : taken(WarpMeshEngine::useVectorRoads(vector)) {}
    // The choice is a static setting of the engine class. The check macros return from a test as
    // soon as one fails, so restoring it in a destructor is what keeps a failed test from leaving
    // the plain roads on for the next one.
    ~WarpRoads() { WarpMeshEngine::useVectorRoads(true); }
    // What useVectorRoads returned for the request, so a test can compare it with the roads really
    // in use.
    const bool taken;
};

// The engine's tables recomputed from the seeded sequence: per index g1, g2 (two draws), g3
// (three draws), then the shuffle from 255 down to 0, then the copies.
struct NoiseTables {
    // Holds 256 entries plus 258 copies, so an index made of two bytes needs no wrapping: p[X] + Y
    // reaches at most 255 + 255 = 510.
    int p[514];
    float g2[514][2];
    float g3[514][3];
    // The first index whose g2 was drawn as (0, 0), or -1.
    int zeroG2 = -1;
};

// Reseeds the global sequence and uses it up to the last shuffle draw, so a caller who wants an
// engine to see the same numbers has to call qsrand again afterwards. The order of the draws is
// the whole point: six for each index, 1536 in all, then 256 for the shuffle.
NoiseTables seededTables(uint seed)
{
    NoiseTables t;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(seed);
    // Keeps nine bits and maps 0..511 onto -1 to 255/256 in steps of 1/256: 0 gives -1, 64 gives
    // -0.75 and 256 gives exactly 0. Because 0 can be drawn, a gradient can have no length at all.
    auto draw = []() { return float((qrand() & 0x1FF) - 256) / 256.0f; };
    for (int i = 0; i < 256; ++i) {
        // The permutation starts as the identity, and the draw after it is thrown away. It stands
        // for the one-dimensional gradient; without it each later draw would land one place too
        // early.
        t.p[i] = i;
        draw();
        float len2 = 0, len3 = 0;
        for (float& c : t.g2[i])
            len2 += (c = draw()) * c;
        for (float& c : t.g3[i])
            len3 += (c = draw()) * c;
        // Noted before the scaling below, and only for the first such index.
        if (len2 == 0 && t.zeroG2 < 0)
            t.zeroG2 = i;
        // Scales the gradient to length 1, so draws of -0.75 and -1, whose length is 1.25, become
        // -0.6 and -0.8. A zero gradient is left at zero, since dividing would turn it into a
        // value that is not a number.
        for (float& c : t.g2[i])
            c = len2 > 0 ? c / std::sqrt(len2) : 0.0f;
        for (float& c : t.g3[i])
            c = len3 > 0 ? c / std::sqrt(len3) : 0.0f;
    }
    // Each step swaps with any of the 256 entries, not just those below i, and index 0 takes a
    // draw too. Swapping alone keeps the table a permutation of 0..255, which the search for a
    // lattice point in noiseZeroGradientStaysZero relies on.
    for (int i = 255; i >= 0; --i)
        std::swap(t.p[i], t.p[qrand() & 0xFF]);
    QT_WARNING_POP
    for (int k = 0; k < 258; ++k) {
        // Must run upwards: for k = 256 and 257 the values read are the copies written at k = 0
        // and 1, so p[512] ends up equal to p[0].
        t.p[256 + k] = t.p[k];
        std::copy(t.g2[k], t.g2[k] + 2, t.g2[256 + k]);
        std::copy(t.g3[k], t.g3[k] + 3, t.g3[256 + k]);
    }
    return t;
}

// The slope of the noise at a lattice point is 1.5 times the gradient there.
constexpr float kStep = 1.0f / 1024.0f;

} // namespace

// Lets QVariant, and with it the test table, hold a position function. It has to stand at global
// scope and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Position)

class TestDistortKernels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: one ending in _data fills the table and is not run as a test
    // itself, and the slot without the ending then runs once for each row. Renaming one of a pair
    // without the other parts them.
    void zoomBlur_data();
    void zoomBlur();
    void zoomBlurCentreOutside_data();
    void zoomBlurCentreOutside();
    void samplesAtPositions_data();
    void samplesAtPositions();
    void swirlOnTinyImages();
    void noiseFollowsTheSeededTables();
    void noiseZeroAtLattice_data();
    void noiseZeroAtLattice();
    void noiseNegativeLikePositive_data();
    void noiseNegativeLikePositive();
    void noiseRepeatsUntilInitAgain();
    void noiseZeroGradientStaysZero();
    void turbulenceOctaves();
    void swimRepeatsAndAmountZeroKeepsImage();
    void swimWithoutEngineLeavesDestination_data();
    void swimWithoutEngineLeavesDestination();
    void tinyPlanetCentre_data();
    void tinyPlanetCentre();
    void transform_data();
    void transform();
    void transformOffsetShiftsLeft();
    void transformMatchesSampler();
    void perspectiveMatchesSampler_data();
    void perspectiveMatchesSampler();
    void warpMarginsAndUnreachedPixels();
    void warpSameForAnyBands();
    void warpOnOneColumn();
    void warpRowSplatsEqualSingleSplats_data();
    void warpRowSplatsEqualSingleSplats();
    void warpWithinOneLevelOfTheWrittenOutSplat();
    void warpFoldFreeSameOnAnyThreads_data();
    void warpFoldFreeSameOnAnyThreads();
    void warpFoldFreeRangesAsWalked_data();
    void warpFoldFreeRangesAsWalked();
    void warpSplatsOnlyTheLayer_data();
    void warpSplatsOnlyTheLayer();
    void warpUnknownFuncDoesNothing();
    void warpFieldIsTheBlendOfTheTables_data();
    void warpFieldIsTheBlendOfTheTables();
    void warpStripsEqualTheSeparatePasses_data();
    void warpStripsEqualTheSeparatePasses();
    void warpFieldFromTablesIsTheStoredField_data();
    void warpFieldFromTablesIsTheStoredField();
    void sameForAnyBands_data();
    void sameForAnyBands();
};

void TestDistortKernels::zoomBlur_data()
{
    QTest::addColumn<quint32>("in");
    QTest::addColumn<quint32>("out");
    QTest::addColumn<int>("amount");
    // The expected values are cut, not rounded: 200 * 255 / 256 is 199.2 and gives 199, 255 gives
    // 254.004 and so 254, and 128 gives 127.5 and so 127.
    QTest::newRow("opaque 200 averages to 200 x 255 / 256") << grey(200) << grey(199) << 50;
    QTest::newRow("opaque 255 loses one level") << grey(255) << grey(254, 255) << 50;
    QTest::newRow("amount 1 acts as k 1") << grey(128) << grey(127) << 1;
    QTest::newRow("transparent stays transparent") << 0u << 0u << 50;
}

void TestDistortKernels::zoomBlur()
{
    QFETCH(quint32, in);
    QFETCH(quint32, out);
    QFETCH(int, amount);
    // On a picture of one colour the average is the same wherever the samples are taken, so one
    // expected value serves all 63 pixels and the centre's place doesn't matter.
    const QImage result = runKernelOnAnyBands("ZoomBlur", solid(9, 7, in), centred(0.3, 0.6, {{"amount", amount}}));
    // A null image is taken as a failed run and must be caught before any pixel is read from it.
    QVERIFY(!result.isNull());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(px(result, x, y), out);
}

void TestDistortKernels::zoomBlurCentreOutside_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("just outside") << QPointF(1.8, -0.7);
    // Multiplied by the picture's size these lie far beyond the range of a 32-bit int, so the
    // centre can't simply be turned into a pixel number.
    QTest::newRow("far outside") << QPointF(-3.0e9, 4.0e12);
    // Every ordered comparison with this value is false, so a range check written the wrong way
    // round would let it through.
    QTest::newRow("not a number") << QPointF(std::numeric_limits<double>::quiet_NaN(), 0.5);
}

void TestDistortKernels::zoomBlurCentreOutside()
{
    // Only pixels of the image itself are averaged, wherever the centre lies.
    QFETCH(QPointF, centre);
    // If anything but the picture's own pixels entered the average, such as transparent ones
    // outside it, the grey would leave the 199 that 200 * 255 / 256 gives.
    const QImage result = runKernelOnAnyBands("ZoomBlur", solid(6, 5, grey(200)),
                                              centred(centre.x(), centre.y(), {{"amount", 100}}));
    QVERIFY(!result.isNull());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(px(result, x, y), grey(199));
}

void TestDistortKernels::samplesAtPositions_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("bicubic");
    QTest::addColumn<Position>("at");
    const int w = 17, h = 13;
    // The turn grows with the distance from the centre: the full amount in degrees for every
    // min(13 / 4, 17 / 4) = 3 pixels, so at amount 100 a pixel 3 away reads from a place 100
    // degrees further round. The inner function captures by value, because the table keeps it
    // after this function has returned.
    auto swirl = [=](double amount, int cx, int cy) {
        return Position([=](int x, int y) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            const double t = std::atan2(dy, dx) + amount * kPi / 180 * d / std::min(h / 4, w / 4);
            return QPointF(float(std::cos(t) * d + cx), float(std::sin(t) * d + cy));
        });
    };
    // The expected centre is the fraction times the size, cut to a whole pixel: 0.5 * 17 = 8.5
    // gives 8 and 0.5 * 13 = 6.5 gives 6.
    QTest::newRow("swirl 100 about the middle") << "Swirl" << centred(0.5, 0.5, {{"amount", 100}}) << true
                                               << swirl(100, 8, 6);
    // Reversing is expected to be the same as a negative amount, hence -60 in the reference.
    QTest::newRow("swirl reversed twists the other way")
        << "Swirl" << centred(0.25, 0.8, {{"amount", 60}, {"reverse", true}}) << true << swirl(-60, 4, 10);
    QTest::newRow("swirl 900 winds many turns") << "Swirl" << centred(0.6, 0.4, {{"amount", 900}}) << true
                                                << swirl(900, 10, 5);
    // Shows that the centre is cut and not rounded: 0.1 * 17 = 1.7 gives 1, and 0.9 * 13 = 11.7
    // gives 11.
    QTest::newRow("swirl reversed 2000 off centre")
        << "Swirl" << centred(0.1, 0.9, {{"amount", 2000}, {"reverse", true}}) << true << swirl(-2000, 1, 11);
    // Moves the position along the ray from the centre by a cosine of the distance. With centre
    // (8, 6), wavelength 40 and amplitude 2.5, pixel (11, 10) is 5 away; cos(5 / 13 * 40) is about
    // -0.948, so it moves -2.37 along (3/5, 4/5) and reads at about (9.58, 8.10).
    auto wave = [=](double wavelength, double amp, int cx, int cy) {
        return Position([=](int x, int y) {
            const double dx = x - cx, dy = y - cy;
            // At the centre itself there is no direction, and dx / d would be 0 / 0.
            if (dx == 0 && dy == 0)
                return QPointF(cx, y);
            const double d = std::sqrt(dx * dx + dy * dy), m = std::cos(d / h * wavelength) * amp;
            return QPointF(float(x + dx / d * m), float(y + dy / d * m));
        });
    };
    // The 90 would change the picture if it were used, so the match shows that a nonzero amplitude
    // takes precedence.
    QTest::newRow("wave with amplitude ignores amplitudeAmount")
        << "Wave" << centred(0.5, 0.5, {{"wavelength", 40}, {"amplitude", 2.5}, {"amplitudeAmount", 90}}) << true
        << wave(40, 2.5, 8, 6);
    // An amplitude of 0 hands over to amplitudeAmount, here 50 * 13 / 3264, which is about 0.2
    // pixel.
    QTest::newRow("wave by amplitudeAmount scales with the image")
        << "Wave" << centred(0.4, 0.3, {{"wavelength", 100}, {"amplitude", 0}, {"amplitudeAmount", 50}}) << true
        << wave(100, 50.0 * 13 / 3264, 6, 3);
    QTest::newRow("wave without amplitude resamples in place")
        << "Wave" << centred(0.5, 0.5, {{"wavelength", 100}}) << true
        << Position([](int x, int y) { return QPointF(x, y); });
    // The picture's width over 960, the same relation the Swim test has with its 40 columns. It is
    // passed in as a parameter because the kernel is run here without a worker that would work it
    // out.
    const float rate = 17.0f / 960;
    // Two sums of three sines, crossed over: the one that varies mainly with y moves x, and the
    // one that varies mainly with x moves y. At amount 80 the factor a is 80 * 17 / 960, about
    // 1.42, so no pixel moves more than 3 * 1.42 / 12, about 0.35, sideways. The mixture of float
    // and double casts matters, because the pictures are compared for equality.
    auto underwater = [=](int amount, float phase) {
        return Position([=](int x, int y) {
            const float a = amount * rate;
            const float al = float(((y * 0.5 + x) * 6 / w + phase) * 2 * kPi);
            const float be = float(((x * 0.5 + y) * 6 / h + phase) * 2 * kPi);
            const double s1 = std::sin(0.7 * al + 0.3) + std::sin(double(al)) + std::sin(0.8 * al + 1);
            const double s2 = std::sin(0.7 * be + 0.3) + std::sin(double(be)) + std::sin(0.8 * be + 1);
            return QPointF(x + float(float(s2) * a / 12), y + float(float(s1) * a / 15));
        });
    };
    // Turbulence 30 becomes the phase 0.3 and, in the next row, 70 becomes 0.7: a hundredth of the
    // parameter.
    QTest::newRow("underwater 80") << "Underwater"
                                   << QVariantMap{{"amount", 80}, {"turbulence", 30}, {"rate", rate}} << false
                                   << underwater(80, 0.3f);
    QTest::newRow("underwater amount 0 resamples in place")
        << "Underwater" << QVariantMap{{"amount", 0}, {"turbulence", 70}, {"rate", rate}} << false
        << underwater(0, 0.7f);
}

void TestDistortKernels::samplesAtPositions()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(bool, bicubic);
    QFETCH(Position, at);
    const QImage src = generatedPicture(17, 13, 5);
    const QImage result = runKernelOnAnyBands(kernel, src, params);
    QVERIFY(!result.isNull());
    // Whole pictures are compared without any tolerance, so a change in the kernel's arithmetic
    // that moves a sample by a rounding step can fail here even when the formula is still the
    // same.
    QCOMPARE(result, sampledAt(src, bicubic, at));
    QVERIFY(channelsWithinAlpha(result));
}

void TestDistortKernels::swirlOnTinyImages()
{
    // Below 4 pixels the twist radius is taken as one pixel: defined, finite samples.
    for (const QSize size : {QSize(3, 3), QSize(1, 1), QSize(2, 9)}) {
        // At these sizes the smaller quarter, for example 2 / 4 for the 2 x 9 picture, is 0 in
        // whole numbers. The reference formula in samplesAtPositions_data would divide by it, so
        // only the validity of the pixels is checked here.
        const QImage src = generatedPicture(size.width(), size.height(), 3);
        const QImage result = runKernelOnAnyBands("Swirl", src, centred(0.5, 0.5, {{"amount", 200}}));
        QVERIFY(!result.isNull());
        QVERIFY(channelsWithinAlpha(result));
    }
}

void TestDistortKernels::noiseFollowsTheSeededTables()
{
    // Built before the engine draws anything, because it uses up the same sequence. The qsrand
    // below puts the sequence back to its start for the engine.
    const NoiseTables t = seededTables(345);
    // No init: the first noise builds the tables from the sequence as it stands.
    FilterPerlinNoiseEngine lazy;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(345);
    QT_WARNING_POP
    lazy.noise2(0.5f, 0.5f);
    // The chosen coordinates include both ends of the tables, so that sums such as 255 + 250 reach
    // into the copied half as well.
    for (int X : {0, 1, 2, 255})
        for (int Y : {0, 3, 250, 255})
            for (int Z : {0, 7, 255}) {
                // The entry that the cell's corner hashes to. The same number serves both
                // dimensions: g2 is read at b00 itself and g3 at b00 + Z.
                const int b00 = t.p[t.p[X] + Y];
                const float x = float(X), y = float(Y), z = float(Z);
                const QString at = QStringLiteral("lattice %1 %2 %3").arg(X).arg(Y).arg(Z);
                // The noise is 0 at a lattice point, so its value a small step away, divided by
                // the step, is the slope, and a further division by 1.5 leaves the gradient's
                // component. The check macro returns from this lambda only, so the loops go on
                // after a mismatch and can report further ones.
                auto near = [&](float slope, float expected) {
                    QVERIFY2(std::fabs(slope / (1.5f * kStep) - expected) < 0.01f, qPrintable(at));
                };
                // The step of 1/1024 can be added to a coordinate up to 255 exactly in a float, so
                // no rounding of the position disturbs the slope.
                near(lazy.noise2(x + kStep, y), t.g2[b00][0]);
                near(lazy.noise2(x, y + kStep), t.g2[b00][1]);
                near(lazy.noise3(x + kStep, y, z), t.g3[b00 + Z][0]);
                near(lazy.noise3(x, y + kStep, z), t.g3[b00 + Z][1]);
                near(lazy.noise3(x, y, z + kStep), t.g3[b00 + Z][2]);
            }
}

void TestDistortKernels::noiseZeroAtLattice_data()
{
    QTest::addColumn<QVector3D>("point");
    for (const QVector3D& p : {QVector3D(0, 0, 0), QVector3D(1, 2, 3), QVector3D(255, 256, 511), QVector3D(-7, -1, 4),
                               QVector3D(-4096, -4096, -4096), QVector3D(1000, 17, -300)})
        QTest::addRow("%g %g %g", p.x(), p.y(), p.z()) << p;
}

void TestDistortKernels::noiseZeroAtLattice()
{
    QFETCH(QVector3D, point);
    FilterPerlinNoiseEngine engine;
    // No seed is set, because the noise must vanish at whole coordinates whichever gradients were
    // drawn.
    engine.init();
    // QCOMPARE on floats allows a relative difference, but against 0.0f that leaves no room: only
    // a zero passes.
    QCOMPARE(engine.noise2(point.x(), point.y()), 0.0f);
    QCOMPARE(engine.noise3(point.x(), point.y(), point.z()), 0.0f);
    // Half way between lattice points there is something to see.
    QVERIFY(engine.noise2(point.x() + 0.3f, point.y() + 0.6f) != 0.0f);
}

void TestDistortKernels::noiseNegativeLikePositive_data()
{
    // Each negative point and a positive one a whole number of 256-cells away: same cell, same offsets.
    QTest::addColumn<QVector3D>("negative");
    QTest::addColumn<QVector3D>("positive");
    // Adding 4096 to the first and third coordinates and 256 to the second gives the positive
    // point: -4095.75 becomes 0.25 and -3.5 becomes 252.5. All the fractions are exact in a float,
    // so both points have the same offsets inside the cell.
    QTest::newRow("near -4096") << QVector3D(-4095.75f, -3.5f, -4000.25f) << QVector3D(0.25f, 252.5f, 95.75f);
    // Here cutting towards zero would go wrong: -0.5 belongs to the cell from -1 to 0, number 255
    // after wrapping, at offset 0.5, and not to cell 0.
    QTest::newRow("just below 0") << QVector3D(-1.25f, -0.5f, -0.125f) << QVector3D(254.75f, 255.5f, 255.875f);
    QTest::newRow("at -4096") << QVector3D(-4096.0f, -4095.5f, -2048.5f) << QVector3D(0.0f, 0.5f, 255.5f);
}

void TestDistortKernels::noiseNegativeLikePositive()
{
    QFETCH(QVector3D, negative);
    QFETCH(QVector3D, positive);
    FilterPerlinNoiseEngine engine;
    engine.init();
    const float n2 = engine.noise2(negative.x(), negative.y());
    const float n3 = engine.noise3(negative.x(), negative.y(), negative.z());
    // Two zeros would agree whatever the cells were, so the points have to give real values first.
    QVERIFY(n2 != 0.0f && n3 != 0.0f);
    QCOMPARE(n2, engine.noise2(positive.x(), positive.y()));
    QCOMPARE(n3, engine.noise3(positive.x(), positive.y(), positive.z()));
}

void TestDistortKernels::noiseRepeatsUntilInitAgain()
{
    FilterPerlinNoiseEngine a, b;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(345);
    // Each init draws from the global sequence, so the seed has to be set again before the second
    // engine to give both the same tables.
    a.init();
    qsrand(345);
    b.init();
    QT_WARNING_POP
    const QVector<QVector3D> points{{0.3f, 0.7f, 0.1f}, {12.5f, 3.25f, 8.8f}, {200.1f, 90.9f, 40.4f}};
    for (const QVector3D& p : points) {
        QCOMPARE(a.noise2(p.x(), p.y()), b.noise2(p.x(), p.y()));
        QCOMPARE(a.noise3(p.x(), p.y(), p.z()), b.noise3(p.x(), p.y(), p.z()));
    }
    // Without a new seed this init goes on from where the sequence stands and draws other tables.
    b.init();
    // Counts over the points and does not demand a change at each, since two different tables may
    // happen to agree at a single point.
    int changed2 = 0, changed3 = 0;
    for (const QVector3D& p : points) {
        changed2 += a.noise2(p.x(), p.y()) != b.noise2(p.x(), p.y());
        changed3 += a.noise3(p.x(), p.y(), p.z()) != b.noise3(p.x(), p.y(), p.z());
    }
    QVERIFY(changed2 > 0);
    QVERIFY(changed3 > 0);
}

// A gradient drawn as (0, 0) has no direction: it stays zero (a choice of ours), so the noise
// stays finite and flat at its lattice points.
void TestDistortKernels::noiseZeroGradientStaysZero()
{
    uint seed = 1;
    NoiseTables t = seededTables(seed);
    // One component is 0 in 1 of 512 draws if they are evenly spread, so both are in 1 of 262144,
    // and some index of 256 has such a pair for about 1 seed in 1024. The limit ends the search if
    // the sequence never gives one.
    while (t.zeroG2 < 0 && seed < 50000)
        t = seededTables(++seed);
    QVERIFY2(t.zeroG2 >= 0, "no seed draws a zero gradient");
    int X = -1, Y = -1;
    // Looks for a lattice point that hashes to the zero gradient. As p is a permutation that
    // repeats after 256 entries, p[x] + y meets each value once while y runs through 0..255, so
    // the first x already has its y.
    for (int x = 0; x < 256 && X < 0; ++x)
        for (int y = 0; y < 256; ++y)
            if (t.p[t.p[x] + y] == t.zeroG2) {
                X = x;
                Y = y;
                break;
            }
    QVERIFY(X >= 0);
    FilterPerlinNoiseEngine engine;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(seed);
    QT_WARNING_POP
    engine.init();
    QVERIFY(std::isfinite(engine.noise2(X + 0.5f, Y + 0.5f)));
    // A zero gradient means no slope in either direction, where a gradient scaled to length 1
    // would show at least 0.7 in one of the two.
    QVERIFY(std::fabs(engine.noise2(X + kStep, Y) / (1.5f * kStep)) < 0.01f);
    QVERIFY(std::fabs(engine.noise2(X, Y + kStep) / (1.5f * kStep)) < 0.01f);
}

void TestDistortKernels::turbulenceOctaves()
{
    FilterPerlinNoiseEngine engine;
    engine.init();
    const float x = 0.37f, y = 0.61f, z = 1.3f;
    // The reference adds |noise3(f * p)| / f for f = 1, 2, 4 and 8, so each octave has twice the
    // frequency and half the weight of the one before.
    float four = 0;
    for (float f : {1.0f, 2.0f, 4.0f, 8.0f})
        four += std::fabs(engine.noise3(f * x, f * y, f * z)) / f;
    // The last argument is the highest frequency, and it is included: 8 gives all four octaves,
    // 7.9 drops the last one and 0.5 is below the first, so nothing is added.
    QCOMPARE(engine.turbulence(x, y, z, 8), four);
    QVERIFY(engine.turbulence(x, y, z, 7.9f) != four);
    QCOMPARE(engine.turbulence(x, y, z, 0.5f), 0.0f);
}

void TestDistortKernels::swimRepeatsAndAmountZeroKeepsImage()
{
    const QImage src = generatedPicture(40, 30, 7);
    FilterSwimWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QVariantMap params{{"amount", 60}, {"turbulence", 40}};
    const QImage first = runWorkerOnAnyBands(worker, src, params);
    QVERIFY(!first.isNull());
    // The later comparisons would say little if the kernel had merely passed the source through.
    QVERIFY(first != src);
    // The same worker again, now with 4 bands: nothing left behind by the runs before it may show
    // in the picture.
    QCOMPARE(runWorker(worker, 4, src, params), first);

    // The kernel reads the engine the worker seeded with 345 and filled twice.
    FilterPerlinNoiseEngine engine;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(345);
    QT_WARNING_POP
    engine.init();
    // The second init draws on from where the first one stopped, so its tables are not those of a
    // single init after the seed, and leaving it out would change the expected picture.
    engine.init();
    // With 40 columns the rate is 40 / 960, v is 2 * 60 times that, which is 5, and t is 40 times
    // it, about 1.67.
    const float rate = 40.0f / 960, v = float(rate * 2.0 * 60), t = 40 * rate;
    const QImage expected = sampledAt(src, false, [&](int x, int y) {
        // Both directions read the same turbulence at points half a unit apart, so x and y don't
        // move together.
        const float a = engine.turbulence(float(x) / 40 + 0.5f, float(y) / 30, t, 8);
        const float b = engine.turbulence(float(x) / 40, float(y) / 30 + 0.5f, t, 8);
        // Turbulence 0.5 leaves a pixel in place, 0 reads 2.5 pixels before it and 1 reads 2.5
        // pixels after it, as v is 5.
        return QPointF(float(a * v + (x - v / 2)), float(b * v + (y - v / 2)));
    });
    QCOMPARE(first, expected);

    // Amount 0 makes v 0, so every position is the pixel's own, and the result must equal the
    // source exactly.
    QCOMPARE(runWorker(worker, 3, src, {{"amount", 0}, {"turbulence", 40}}), src);
    // "type" 1 is the underwater kernel with the same rate.
    const QImage under = runWorker(worker, 3, src, {{"type", 1}, {"amount", 60}, {"turbulence", 40}});
    QCOMPARE(under, runKernel(3, "Underwater", src, {{"amount", 60}, {"turbulence", 40}, {"rate", rate}}));
}

void TestDistortKernels::swimWithoutEngineLeavesDestination_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("engine");
    QTest::newRow("swim without engine") << "Swim" << QVariant();
    // A plain number isn't an engine pointer even if its value could pass for an address, so it
    // must be refused and not followed.
    QTest::newRow("swim engine as a number") << "Swim" << QVariant(qlonglong(0x1000));
    QTest::newRow("swim engine as text") << "Swim" << QVariant("0x1000");
    QTest::newRow("transform without engine") << "Transform" << QVariant();
    QTest::newRow("transform engine as a number") << "Transform" << QVariant(4096);
    QTest::newRow("warp engine as text") << "Warp" << QVariant("engine");
}

void TestDistortKernels::swimWithoutEngineLeavesDestination()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, engine);
    // One map serves all the kernels in the table: "func" is there for the warp, the other entries
    // for the swim kernel.
    QVariantMap params{{"amount", 50}, {"turbulence", 50}, {"rate", 1.0f}, {"func", "calc"}};
    // An invalid variant stands for an entry that isn't in the map at all, which is a different
    // case from an entry of the wrong type.
    if (engine.isValid())
        params.insert("engine", engine);
    // The destination is filled with a marker colour beforehand, so a single written pixel makes
    // the comparison fail.
    const QImage untouched = solid(6, 5, kUntouched);
    QCOMPARE(runKernel(3, kernel, generatedPicture(6, 5, 2), params, KernelWorker::Rows, untouched), untouched);
}

void TestDistortKernels::tinyPlanetCentre_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("row");
    // Row 8 is the last of the nine, grey 10 + 20 * 8 = 170; row 0 is grey 10.
    QTest::newRow("without flip the centre samples row a, clamped to the last") << false << QPoint(4, 4) << 8;
    QTest::newRow("with flip the centre samples row 0") << true << QPoint(4, 4) << 0;
}

void TestDistortKernels::tinyPlanetCentre()
{
    QFETCH(bool, flip);
    QFETCH(QPoint, centre);
    QFETCH(int, row);
    // Each row has its own grey, so the pixel read back names the row it was sampled from,
    // whatever angle and twist do to the column.
    const QImage src = rowBands(9, 9);
    const QImage result =
        runKernelOnAnyBands("TinyPlanet", src, {{"zoom", 0.2}, {"angle", 30}, {"twist", 90}, {"flip", flip}});
    QVERIFY(!result.isNull());
    QCOMPARE(px(result, centre.x(), centre.y()), grey(10 + 20 * row));
    // Far from the centre the rim samples the other end.
    QCOMPARE(px(result, 0, flip ? 8 : 0) == grey(10 + 20 * row), false);
}

void TestDistortKernels::transform_data()
{
    QTest::addColumn<quint32>("sample");
    QTest::addColumn<quint32>("bg");
    QTest::addColumn<quint32>("out");
    QTest::newRow("transparent sample writes bg") << 0u << 0xff2040c0u << 0xff2040c0u;
    QTest::newRow("opaque sample ignores bg") << 0xff102030u << 0xff2040c0u << 0xff102030u;
    // The sample is itself translucent, so this differs from the opaque case: blending does take
    // place, but a fill of 0 has nothing to add.
    QTest::newRow("transparent bg keeps the sample") << 0x80402010u << 0u << 0x80402010u;
    // 0x40 + 0xff * 0xbf / 255 = 0xff; red 0x20 + 0x80 * 0xbf / 255 = 0x20 + 95.
    QTest::newRow("half-covered sample lies over bg")
        << 0x40200000u << 0xff800000u << (0xff000000u | quint32(0x20 + 0x80 * 0xbf / 255) << 16);
}

void TestDistortKernels::transform()
{
    QFETCH(quint32, sample);
    QFETCH(quint32, bg);
    QFETCH(quint32, out);
    FilterTransformEngine engine(1, bg, QRect(0, 0, 5, 4));
    // The solid source makes every sample inside the picture equal, which leaves the blend with
    // the fill colour as the only thing under test.
    const QImage result = runKernelOnAnyBands("Transform", solid(5, 4, sample), {{"engine", ptr(&engine)}});
    QVERIFY(!result.isNull());
    QCOMPARE(px(result, 2, 1), out);
    QCOMPARE(px(result, 4, 3), out);
}

void TestDistortKernels::transformOffsetShiftsLeft()
{
    const QImage src = generatedPicture(30, 6, 9);
    // The engine's own shift is 0, so any movement comes from the "offsetX" parameter.
    ShiftEngine engine(0, 0xff0000ffu, QRect(0, 0, 30, 6), 0.0f);
    const QImage plain = runKernel(3, "Transform", src, {{"engine", ptr(&engine)}});
    // Compared with the unshifted run and not with the source, because both runs lay translucent
    // pixels over the fill colour.
    const QImage shifted = runKernel(3, "Transform", src, {{"engine", ptr(&engine)}, {"offsetX", 10}});
    for (int y = 0; y < 6; ++y) {
        // Column x has to show what column x + 10 showed before, which exists for x below 20 in a
        // picture of 30 columns. Column 29 reads at 39 and finds only the fill.
        for (int x = 0; x < 20; ++x)
            QCOMPARE(px(shifted, x, y), px(plain, x + 10, y));
        // Past the source edge border mode 0 gives a transparent sample, so bg shows.
        QCOMPARE(px(shifted, 29, y), 0xff0000ffu);
    }
}

namespace {

// sampleBilinear at (sx, sy), laid over the fill colour when not opaque: the pixel "Transform"
// writes there.
quint32 sampledOverFill(const QImage& src, float sx, float sy, int mode, quint32 bg)
{
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    quint32 p = sampleBilinear(pixels, src.width(), src.height(), sx, sy, mode, 0);
    // An opaque sample hides the fill, and its channels can't exceed an alpha of 255, so neither
    // the cap nor the blend is needed.
    if (p >> 24 == 255)
        return p;
    const int a = int(p >> 24);
    // The cap comes before the blend, since a channel above the alpha would add colour that the
    // sample doesn't cover.
    p = (p & 0xff000000u) | (std::min((p >> 16) & 0xffu, quint32(a)) << 16) |
        (std::min((p >> 8) & 0xffu, quint32(a)) << 8) | std::min(p & 0xffu, quint32(a));
    // The share of the fill that still shows through. A sample of alpha 100 leaves 155, so a fill
    // alpha of 144 adds 144 * 155 / 255, cut to 87, and the result is 187.
    const int rest = 255 - a;
    auto channel = [&](int shift) { return std::min(int((p >> shift) & 0xff) + int((bg >> shift) & 0xff) * rest / 255, 255); };
    // The alpha is worked out first because the colour channels are capped by it.
    const int oa = std::min(channel(24), 255);
    return (quint32(oa) << 24) | (quint32(std::min(channel(16), oa)) << 16) | (quint32(std::min(channel(8), oa)) << 8) |
           quint32(std::min(channel(0), oa));
}

} // namespace

// Every pixel is sampleBilinear at the engine's position, laid over the fill colour when not
// opaque, whatever road (eight points at once or one) the row takes.
void TestDistortKernels::transformMatchesSampler()
{
    // 83 columns are ten groups of eight and three more, so each row also has a remainder that
    // doesn't fill a group.
    QImage src = generatedPicture(83, 45, 17);
    // Whole opaque stretches, so groups of eight meet both the opaque and the translucent case.
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < 83; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] |= 0xff000000u;
    // The fill is translucent too, with channels below its alpha as premultiplied colours need, so
    // the blend shows in the alpha as well as in the colours.
    const quint32 bg = 0x90406080u;
    TurnEngine engine(1, bg, QRect(0, 0, 83, 45));
    const QImage out = runKernel(3, "Transform", src, {{"engine", ptr(&engine)}});
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 83; ++x) {
            float s[2];
            engine.mapToSource(x, y, s);
            const quint32 p = sampledOverFill(src, s[0], s[1], 1, bg);
            // Compared by hand so that the failure names the place and both colours in
            // hexadecimal. It ends the test at the first wrong pixel.
            if (px(out, x, y) != p)
                QFAIL(qPrintable(QStringLiteral("%1,%2: %3, expected %4").arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(p, 8, 16)));
        }
}

void TestDistortKernels::perspectiveMatchesSampler_data()
{
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<int>("threads");
    for (bool inverse : {false, true})
        for (int threads : {1, 3, 16})
            QTest::addRow("%s, %d bands", inverse ? "inverse" : "forward", threads) << inverse << threads;
}

// The perspective engine's rows (mapped a row at a time, read eight points at a time, shared
// out in runs between bands) give every pixel as sampleBilinear at mapToSource over the fill,
// on a destination of odd size other than the source's, with points outside the picture.
void TestDistortKernels::perspectiveMatchesSampler()
{
    QFETCH(bool, inverse);
    QFETCH(int, threads);
    QImage src = generatedPicture(83, 45, 23);
    for (int y = 6; y < 38; ++y)
        for (int x = 0; x < 83; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] |= 0xff000000u;
    const quint32 bg = 0x90406080u;
    FilterPerspectiveEngine engine;
    engine.setBorderMode(1);
    engine.setFillColor(bg);
    engine.setRect(QRect(0, 0, 83, 45));
    // Each corner lies away from the picture's own, some outside it and some inside, so the
    // mapping is truly perspective and not just a shift or a scale.
    engine.setQuad(QPointF(-4.5, 3), QPointF(88, -2.25), QPointF(79, 47), QPointF(2, 40.5), inverse);
    const QSize size(61, 97);
    const QImage out = runKernel(threads, "Transform", src, {{"engine", ptr(&engine)}}, KernelWorker::Rows, QImage(), size);
    QCOMPARE(out.size(), size);
    // The destination's pixel (0, 0) stands for the upper left corner of the bounding box, so the
    // box's origin has to be added before asking the engine for a position.
    const QRect box = engine.boundingRect();
    int inside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            float s[2];
            engine.mapToSource(box.x() + x, box.y() + y, s);
            // A point counts as inside only when the next column and row exist too, as a bilinear
            // read needs them: below 83 - 1 and 45 - 1.
            inside += s[0] >= 0 && s[1] >= 0 && s[0] < 82 && s[1] < 44;
            const quint32 p = sampledOverFill(src, s[0], s[1], 1, bg);
            if (px(out, x, y) != p)
                QFAIL(qPrintable(QStringLiteral("%1,%2: %3, expected %4").arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(p, 8, 16)));
        }
    // Both roads were taken: most points read inside, some outside.
    QVERIFY(inside > size.width() * size.height() / 3);
    QVERIFY(inside < size.width() * size.height());
}

void TestDistortKernels::warpMarginsAndUnreachedPixels()
{
    const QImage src = solid(20, 10, grey(180));
    double marginX = 0;
    warped(1, src, 0, 0, &marginX);
    QCOMPARE(marginX, 0.0);
    // With a margin of 12 a pixel of column x lands at x - 12 + 12, its own column. The last one,
    // 19, also reaches the cell beside it, 20, so nothing may appear from column 21 on.
    const QImage out = warped(1, src, -12, 0, &marginX);
    QVERIFY(marginX >= 12);
    QCOMPARE(out.width(), 20 + 2 * int(marginX));
    // The image lands at its own columns again after the margin; the right part stays empty.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 21; x < out.width(); ++x)
            QCOMPARE(px(out, x, y), 0u);
    QCOMPARE(px(out, 10, 5), grey(180));
    QVERIFY(channelsWithinAlpha(out));
}

void TestDistortKernels::warpSameForAnyBands()
{
    const QImage src = generatedPicture(23, 19, 4);
    const QImage one = warped(1, src, 3.5, -2.25);
    QVERIFY(one != QImage(one.size(), one.format()));
    for (int threads : {3, 16})
        QCOMPARE(warped(threads, src, 3.5, -2.25), one);
}

void TestDistortKernels::warpOnOneColumn()
{
    // x / (W - 1) has no meaning for one column; the left edge alone moves it.
    const QImage src = generatedPicture(1, 7, 2);
    double marginX = 0;
    const QImage out = warped(3, src, -4, 0, &marginX);
    QCOMPARE(marginX, 4.0);
    // One column and a margin of 4 on each side make 9; nothing moves up or down, so the 7 rows
    // stay.
    QCOMPARE(out.size(), QSize(9, 7));
    QCOMPARE(warped(16, src, -4, 0), out);
}

void TestDistortKernels::warpSplatsOnlyTheLayer_data()
{
    QTest::addColumn<int>("layerAtPixel");
    QTest::addColumn<int>("reached");
    // An undisplaced pixel reaches itself and its four direct neighbours (diagonals lie at R2).
    QTest::newRow("layer 3 inside a one-pixel rectangle") << 3 << 5;
    QTest::newRow("another layer byte is skipped") << 5 << 0;
}

void TestDistortKernels::warpSplatsOnlyTheLayer()
{
    QFETCH(int, layerAtPixel);
    QFETCH(int, reached);
    const QImage src = solid(8, 6, grey(90));
    WarpMeshEngine engine;
    engine.setImageSize(src.size());
    // Every pixel is in layer 3 except, in the second row of the table, the one at column 3 of row
    // 2, index 2 * 8 + 3 = 19.
    engine.layerMap.assign(8 * 6, 3);
    engine.layerMap[2 * 8 + 3] = uchar(layerAtPixel);
    engine.allocateCanvas(8, 6);
    // The rectangle holds just that one pixel. It is splatted if its layer byte equals the order
    // 3, and "maptype" 2 is the label it is added under, which need not match the layer.
    QVariantMap p{{"engine", ptr(&engine)}, {"func", "calcImage"}, {"order", 3}, {"maptype", 2},
                  {"minX", 3}, {"maxX", 3}, {"minY", 2}, {"maxY", 2}};
    runKernel(3, "Warp", src, p);
    p.insert("func", "apply");
    const QImage out = runKernel(3, "Warp", src, p);
    int count = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if (px(out, x, y) != 0) {
                // A cell reached by one source pixel averages to that pixel's colour whatever its
                // weight, as the weight cancels out.
                QCOMPARE(px(out, x, y), grey(90));
                QVERIFY(std::abs(x - 3) + std::abs(y - 2) <= 1);
                ++count;
            }
    QCOMPARE(count, reached);
}

void TestDistortKernels::warpFieldIsTheBlendOfTheTables_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("threads");
    QTest::newRow("9 rows, 3 bands") << 9 << 3;
    // Several bands take runs of rows from one counter.
    QTest::newRow("70 rows, 5 bands") << 70 << 5;
    QTest::newRow("70 rows, 1 band") << 70 << 1;
}

// The field written out from the tables, for a width that is not a whole number of vector lanes
// or blocks, every row once at any band count; every displaced row position lies inside its row's
// and its block's recorded extent, and the margins are those of one band.
void TestDistortKernels::warpFieldIsTheBlendOfTheTables()
{
    QFETCH(int, h);
    QFETCH(int, threads);
    const int w = 131;
    const QImage src = generatedPicture(w, h, 2);
    const QPointF handles[8] = {{3, 1}, {-2, 4}, {5, -3}, {1, 2}, {0.5, 6}, {-1, -7}, {2, 3}, {-4, 5}};
    // The size comes first, then corners and handles, and prepare() last, before "calc" is run.
    // Both engines go through the same steps, so the band count is their only difference.
    auto prepared = [&](WarpMeshEngine& e) {
        e.setImageSize(src.size());
        e.setCorners({2, 1}, {-3, 2}, {4, -2}, {-1, 3});
        e.setEdgeHandles(handles);
        e.prepare();
    };
    WarpMeshEngine one;
    prepared(one);
    runKernel(1, "Warp", src, {{"engine", ptr(&one)}, {"func", "calc"}});
    WarpMeshEngine e;
    prepared(e);
    runKernel(threads, "Warp", src, {{"engine", ptr(&e)}, {"func", "calc"}});
    // Each band sees only its own rows, so the margins are right only if the largest displacement
    // over all bands wins.
    QCOMPARE(e.marginX, one.marginX);
    QCOMPARE(e.marginY, one.marginY);
    QVERIFY(e.marginX > 0 && e.marginY > 0);
    // The left and right tables have an entry for each row, the top and bottom ones for each
    // column.
    QCOMPARE(e.rowTop.size(), size_t(h));
    QCOMPARE(e.left.size(), size_t(h));
    QCOMPARE(e.top.size(), size_t(w));
    const int blocks = e.blockCount();
    // Stored row after row: block b of row y is at y * blocks + b.
    QCOMPARE(e.blockTop.size(), size_t(h * blocks));
    for (int y = 0; y < h; ++y) {
        const double ty = y / (h - 1.0);
        for (int x = 0; x < w; ++x) {
            const double t = x / (w - 1.0);
            double ddx = 0, ddy = 0;
            // The displacement is the sum of two blends, one between the left and right entries of
            // the row and one between the top and bottom entries of the column. At x = 0 the first
            // is the left entry alone, and at y = 0 the second is the top entry alone.
            ddx += e.right[y].x() * t + (1 - t) * e.left[y].x();
            ddy += (1 - t) * e.left[y].y() + e.right[y].y() * t;
            ddx += e.bottom[x].x() * ty + (1 - ty) * e.top[x].x();
            ddy += e.bottom[x].y() * ty + (1 - ty) * e.top[x].y();
            QCOMPARE(e.dx()[y * w + x], ddx);
            QCOMPARE(e.dy()[y * w + x], ddy);
            const int b = x / WarpMeshEngine::BlockColumns;
            // The extents are floats while the position is a double, so an end rounded the wrong
            // way would cut off the pixel that defines it and fail here.
            QVERIFY(y + ddy >= e.blockTop[size_t(y * blocks + b)]);
            QVERIFY(y + ddy <= e.blockBottom[size_t(y * blocks + b)]);
            QVERIFY(y + ddy >= e.rowTop[size_t(y)] && y + ddy <= e.rowBottom[size_t(y)]);
        }
    }
}

void TestDistortKernels::warpStripsEqualTheSeparatePasses_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("layered");
    QTest::addColumn<bool>("fieldFromHandles");
    QTest::addColumn<int>("sharedLabels");
    QTest::addColumn<bool>("withNan");
    QTest::newRow("handles moved a little, every pixel in one pass") << 0.3 << false << true << 0 << false;
    QTest::newRow("handles moved far, core then four quadrants") << 1.0 << true << true << 0 << false;
    QTest::newRow("folding field written directly, core then four quadrants") << 0.8 << true << false << 0 << false;
    // A later pass under the core's label adds to the core's sums, so the core keeps its labels.
    QTest::newRow("folding field, the first quadrant under the core's label") << 0.8 << true << false << 1 << false;
    // Kept position rows tell a block's non-finite position only to the splats whose columns hold it.
    QTest::newRow("positions that are not numbers, every pixel in one pass") << 0.8 << false << false << 0 << true;
    QTest::newRow("positions that are not numbers, core then four quadrants") << 0.8 << true << false << 0 << true;
}

// "splatApply" lays the passes down strip by strip of canvas rows, visiting only the parts of source
// rows that reach a strip: the picture must be that of the "calcImage" passes and "apply" one after
// another on the whole canvas, at any band count.
void TestDistortKernels::warpStripsEqualTheSeparatePasses()
{
    QFETCH(double, amount);
    QFETCH(bool, layered);
    QFETCH(bool, fieldFromHandles);
    QFETCH(int, sharedLabels);
    QFETCH(bool, withNan);
    // Tall enough for two strips of canvas rows.
    const int w = 150, h = 81;
    const QImage src = generatedPicture(w, h, 4);
    // The first four are the corners' offsets, the other eight belong to the edge handles, which
    // is why scaled + 4 is passed on below.
    const QPointF offsets[12] = {{9, 6},   {-8, 5},   {-11, -7}, {6, -9},  {14, 2},   {-9, 3},
                                 {-12, 2}, {11, -4},  {3, 17},   {-2, -14}, {4, -12}, {-5, 15}};
    auto prepared = [&](WarpMeshEngine& e) {
        e.setImageSize(src.size());
        if (fieldFromHandles) {
            QPointF scaled[12];
            for (int i = 0; i < 12; ++i)
                scaled[i] = offsets[i] * amount;
            e.setCorners(scaled[0], scaled[1], scaled[2], scaled[3]);
            e.setEdgeHandles(scaled + 4);
            e.prepare();
            runKernel(3, "Warp", src, {{"engine", ptr(&e)}, {"func", "calc"}});
        } else {
            // No "calc" is run on this branch, so the margins are set by hand, large enough for
            // waves of amount 0.8: 2.4 columns and 2 rows.
            wavyField(e, amount);
            e.marginX = 4;
            e.marginY = 3;
            if (withNan) {
                // One value that isn't a number and one infinite one, in different directions and
                // at different pixels.
                e.dx()[20 * w + 70] = std::numeric_limits<double>::quiet_NaN();
                e.dy()[33 * w + 127] = std::numeric_limits<double>::infinity();
            }
        }
        // The canvas size uses the whole part of the margin while the splats use the margin
        // itself, so it is rounded up to make both the same.
        e.marginX = std::ceil(e.marginX);
        e.marginY = std::ceil(e.marginY);
        // Marks the core from the finished field, so it has to come after the field is written.
        if (layered)
            e.markFoldFreeRegion(2);
    };
    const QVariantList passes = warpPasses(w, h, layered, sharedLabels);

    WarpMeshEngine whole;
    prepared(whole);
    const int w2 = w + 2 * int(whole.marginX), h2 = h + 2 * int(whole.marginY);
    // Keeps the test honest: on a lower canvas a single strip might do, and the borders between
    // strips would go untried.
    QVERIFY(h2 > 64);
    whole.allocateCanvas(w2, h2);
    for (const QVariant& pass : passes) {
        QVariantMap p = pass.toMap();
        p.insert("engine", ptr(&whole));
        p.insert("func", "calcImage");
        runKernel(3, "Warp", src, p);
    }
    QImage expected(w2, h2, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    expected = runKernel(3, "Warp", expected, {{"engine", ptr(&whole)}, {"func", "apply"}}, KernelWorker::Rows,
                         expected);
    int reached = 0;
    for (int y = 0; y < h2; ++y)
        for (int x = 0; x < w2; ++x)
            reached += px(expected, x, y) != 0;
    // Guards against two empty pictures being found equal.
    QVERIFY(reached > w * h / 2);

    // With shared strips the bands take the strips in turn, whichever band is free.
    for (bool vector : {true, false}) {
        const WarpRoads roads(vector);
        for (int threads : {1, 3, 16}) {
            for (bool shared : {false, true}) {
                WarpMeshEngine strips;
                prepared(strips);
                // Only the size is set, and no cells are allocated for the whole canvas, as the
                // next line checks. The strips have to manage without them.
                strips.setCanvasSize(w2, h2);
                QVERIFY(!strips.cells());
                const QImage out = runKernel(threads, "Warp", src,
                                             {{"engine", ptr(&strips)},
                                              {"func", "splatApply"},
                                              {"passes", passes},
                                              {"sharedStrips", shared}},
                                             KernelWorker::Rows, QImage(), QSize(w2, h2));
                QVERIFY2(out == expected, qPrintable(QString("%1 bands, %2 roads, %3 strips")
                                                             .arg(threads)
                                                             .arg(vector ? "vector" : "plain")
                                                             .arg(shared ? "shared" : "own")));
            }
        }
    }
}

void TestDistortKernels::warpFieldFromTablesIsTheStoredField_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("vectorRoads");
    QTest::newRow("131 x 9, handles moved a little") << QSize(131, 9) << 0.3 << true;
    QTest::newRow("150 x 61, handles moved far enough to fold") << QSize(150, 61) << 2.5 << true;
    QTest::newRow("150 x 61, plain roads") << QSize(150, 61) << 2.5 << false;
    QTest::newRow("one column") << QSize(1, 7) << 0.5 << true;
    // With a single row the blend's y / (h - 1) has no meaning, as x / (w - 1) has none in the
    // one-column row above.
    QTest::newRow("one row, plain roads") << QSize(37, 1) << 0.5 << false;
}

// A field blended from the tables where it is read gives the stored field's rows, extents,
// fold-free layers and pictures bit for bit, on the vector and on the plain roads (the reference
// is the stored field on the vector roads).
void TestDistortKernels::warpFieldFromTablesIsTheStoredField()
{
    QFETCH(QSize, size);
    QFETCH(double, amount);
    QFETCH(bool, vectorRoads);
    const int w = size.width(), h = size.height();
    const QImage src = generatedPicture(w, h, 6);
    const QPointF offsets[12] = {{9, 6},   {-8, 5},   {-11, -7}, {6, -9},  {14, 2},   {-9, 3},
                                 {-12, 2}, {11, -4},  {3, 17},   {-2, -14}, {4, -12}, {-5, 15}};
    auto prepared = [&](WarpMeshEngine& e, WarpMeshEngine::FieldStorage storage) {
        e.setImageSize(src.size(), storage);
        QPointF scaled[12];
        for (int i = 0; i < 12; ++i)
            scaled[i] = offsets[i] * amount;
        e.setCorners(scaled[0], scaled[1], scaled[2], scaled[3]);
        e.setEdgeHandles(scaled + 4);
        e.prepare();
        runKernel(3, "Warp", src, {{"engine", ptr(&e)}, {"func", "calc"}});
        e.marginX = std::ceil(e.marginX);
        e.marginY = std::ceil(e.marginY);
    };
    // Used again and again on the same engine, so a run must not leave anything behind that
    // changes the next picture.
    auto splatted = [&](WarpMeshEngine& e, int threads) {
        const int w2 = w + 2 * int(e.marginX), h2 = h + 2 * int(e.marginY);
        e.setCanvasSize(w2, h2);
        return runKernel(threads, "Warp", src,
                         {{"engine", ptr(&e)}, {"func", "splatApply"}, {"passes", warpPasses(w, h, true)}},
                         KernelWorker::Rows, QImage(), QSize(w2, h2));
    };
    WarpMeshEngine stored;
    // The reference is made before the roads are chosen below, and so on the vector ones even for
    // the rows that test the plain roads.
    prepared(stored, WarpMeshEngine::FieldStorage::Stored);
    stored.markFoldFreeRegion(2);
    QVERIFY(!stored.fieldFromTables());
    const QImage expected = splatted(stored, 3);
    int reached = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            reached += px(expected, x, y) != 0;
    QVERIFY(reached >= w * h / 2);

    const WarpRoads roads(vectorRoads);
    QCOMPARE(roads.taken, vectorRoads && WarpMeshEngine::vectorRoads());
    WarpMeshEngine tables;
    prepared(tables, WarpMeshEngine::FieldStorage::FromTables);
    QVERIFY(tables.fieldFromTables());
    // With the field taken from the tables there is no stored array, so code that reads dx()
    // directly can't be used on such an engine.
    QVERIFY(!tables.dx());
    QCOMPARE(tables.marginX, stored.marginX);
    QCOMPARE(tables.marginY, stored.marginY);
    // Compares the bytes, which is stricter than ==: that would accept 0 and -0 as equal.
    auto sameFloats = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    QVERIFY(sameFloats(tables.rowTop, stored.rowTop) && sameFloats(tables.rowBottom, stored.rowBottom));
    QVERIFY(sameFloats(tables.blockTop, stored.blockTop) && sameFloats(tables.blockBottom, stored.blockBottom));
    const size_t columns = size_t(w);
    std::vector<double> rowX(columns), rowY(columns);
    for (int y = 0; y < h; ++y) {
        // A whole row and one that starts and ends inside it.
        for (const QPoint& range : {QPoint(0, w - 1), QPoint(std::min(3, w - 1), std::max(0, w - 2))}) {
            // The point holds first and last column, both included. For 131 columns the second
            // range is 3..129, 127 values; for a single column both ranges come down to 0..0.
            const int n = range.y() - range.x() + 1;
            tables.fieldRow(y, range.x(), range.y(), rowX.data(), rowY.data());
            QVERIFY(std::memcmp(rowX.data(), stored.dx() + y * w + range.x(), size_t(n) * sizeof(double)) == 0);
            QVERIFY(std::memcmp(rowY.data(), stored.dy() + y * w + range.x(), size_t(n) * sizeof(double)) == 0);
        }
    }

    // The fold-free ranges give the layer map, with or without the map itself.
    tables.markFoldFreeRegion(3);
    QVERIFY(tables.layerMap == stored.layerMap);
    // A second call replaces the result of the first, and false asks for the ranges alone, so the
    // map must be empty afterwards.
    tables.markFoldFreeRegion(4, false);
    QVERIFY(tables.layerMap.empty());
    QVERIFY(tables.hasFoldFreeRanges());
    std::vector<uchar> layer(columns);
    int core = 0;
    for (int y = 0; y < h; ++y) {
        // Rebuilds a row of layer bytes from the ranges. It has to equal the row of the stored
        // engine's map, though the two were marked with different thread counts.
        tables.layerRow(y, 0, w - 1, layer.data());
        QVERIFY(std::equal(layer.begin(), layer.end(), stored.layerMap.begin() + y * w));
        core += int(std::count(layer.begin(), layer.end(), uchar(2)));
    }
    // Border pixels never belong to the core, so a picture needs at least three columns and three
    // rows to have one.
    QCOMPARE(core > 0, w > 2 && h > 2);

    // By now this engine has neither a stored field nor a layer map, so the passes have to find
    // the core from the ranges alone.
    for (int threads : {1, 3, 16})
        QVERIFY2(splatted(tables, threads) == expected, qPrintable(QString("%1 bands").arg(threads)));
    // The stored field on the chosen roads as well.
    QVERIFY(splatted(stored, 3) == expected);
}

void TestDistortKernels::warpUnknownFuncDoesNothing()
{
    WarpMeshEngine engine;
    engine.setImageSize(QSize(6, 5));
    // A shift of 30 would show in the margin at once if "Calc" were taken for "calc", so a margin
    // of 0 means that the pass didn't run.
    engine.left.assign(5, QPointF(-30, 0));
    engine.right.assign(5, QPointF(-30, 0));
    const QImage untouched = solid(6, 5, kUntouched);
    const QImage out = runKernel(2, "Warp", generatedPicture(6, 5, 1), {{"engine", ptr(&engine)}, {"func", "Calc"}},
                                 KernelWorker::Rows, untouched);
    QCOMPARE(out, untouched);
    QCOMPARE(engine.marginX, 0.0);
    QCOMPARE(engine.dx()[0], 0.0);
}

void TestDistortKernels::sameForAnyBands_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("Swirl") << "Swirl" << centred(0.3, 0.7, {{"amount", 150}});
    QTest::newRow("Wave") << "Wave" << centred(0.6, 0.2, {{"wavelength", 30}, {"amplitude", 4}});
    QTest::newRow("ZoomBlur") << "ZoomBlur" << centred(0.4, 0.5, {{"amount", 80}});
    QTest::newRow("Underwater") << "Underwater" << QVariantMap{{"amount", 60}, {"turbulence", 20}, {"rate", 0.5f}};
    QTest::newRow("TinyPlanet mirror") << "TinyPlanet"
                                       << QVariantMap{{"zoom", 0.5}, {"angle", 90}, {"twist", 45}, {"mirror", true}};
}

void TestDistortKernels::sameForAnyBands()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(31, 37, 11);
    // There is no reference picture here. The checks are that the run gives a result at all and
    // that no channel exceeds its alpha.
    const QImage result = runKernelOnAnyBands(kernel, src, params);
    QVERIFY(!result.isNull());
    QVERIFY(channelsWithinAlpha(result));
}

void TestDistortKernels::warpRowSplatsEqualSingleSplats_data()
{
    QTest::addColumn<bool>("layered");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<bool>("withNan");
    // The last row, 1000, lies far below a canvas of 17 + 6 = 23 rows, so it means no limit, and
    // the engine has to cut it to the canvas.
    QTest::newRow("every pixel, whole canvas") << false << 0 << 1000 << false;
    QTest::newRow("layer bytes, whole canvas") << true << 0 << 1000 << false;
    QTest::newRow("a strip of canvas rows") << false << 7 << 15 << false;
    QTest::newRow("a displaced position that is not a number") << true << 0 << 1000 << true;
}

// The row splat against one splat after another: the same sums, bit for bit, and the same labels,
// with a second label covering the first where they meet.
void TestDistortKernels::warpRowSplatsEqualSingleSplats()
{
    QFETCH(bool, layered);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(bool, withNan);
    const int w = 23, h = 17;
    const QImage src = generatedPicture(w, h, 5);
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    WarpMeshEngine rows, single;
    // Both engines get the same field, margins and layer bytes, and only the way of splatting
    // differs afterwards.
    for (WarpMeshEngine* e : {&rows, &single}) {
        e->setImageSize(src.size());
        wavyField(*e, 1.0);
        if (withNan)
            e->dx()[6 * w + 9] = std::numeric_limits<double>::quiet_NaN();
        e->marginX = 4;
        e->marginY = 3;
        // The margins of 4 and 3 on both sides; at amount 1 no pixel moves further than 3 columns
        // or 2.5 rows.
        e->allocateCanvas(w + 8, h + 6);
        e->layerMap.assign(size_t(w * h), 0);
        // Every third pixel belongs to the core. As 23 isn't a multiple of 3, the pattern moves
        // sideways from row to row and runs of one layer stay short.
        for (int i = 0; i < w * h; ++i)
            e->layerMap[size_t(i)] = uchar(i % 3 == 0 ? 2 : 0);
    }
    for (int label = 1; label <= 2; ++label) {
        // With layers the first label takes the core's bytes and the second the rest; without them
        // -1 takes every pixel and no layer row is passed.
        const int order = layered ? (label == 1 ? 2 : 0) : -1;
        // The second label covers only columns 3..15, so some cells keep the first label while
        // others are taken over.
        const int minX = label == 1 ? 0 : 3, maxX = label == 1 ? w - 1 : 15;
        for (int y = 0; y < h; ++y) {
            const uchar* layer = layered ? rows.layerMap.data() + y * w : nullptr;
            rows.splatRow(pixels, y, minX, maxX, layer, order, label, firstRow, lastRow);
            // Applies by hand the column range and layer test that splatRow applies itself, in the
            // same order from left to right. Sums in floating point depend on the order in which
            // they are added.
            for (int x = minX; x <= maxX; ++x)
                if (!layered || single.layerMap[size_t(y * w + x)] == order)
                    single.splat(pixels, x, y, label, firstRow, lastRow);
        }
    }
    const int cells = (w + 8) * (h + 6);
    int reached = 0;
    for (int i = 0; i < cells; ++i) {
        QCOMPARE(rows.labels()[i], single.labels()[i]);
        const int y = i / (w + 8);
        for (int k = 0; k < 5; ++k) {
            // The place of a value depends on the engine's cell layout, so it is always asked for
            // here and not worked out.
            const qsizetype at = WarpMeshEngine::cellAt(w + 8, i % (w + 8), y, k);
            QCOMPARE(rows.cells()[at], single.cells()[at]);
        }
        if (rows.labels()[i]) {
            // No cell outside the given strip of canvas rows may be labelled.
            QVERIFY(y >= firstRow && y <= lastRow);
            ++reached;
        }
    }
    QVERIFY(reached > 20);
}

// The engine's single-precision sums with one division per pixel against the written-out splat
// in double precision: every channel of the result within one level, the same cells reached.
void TestDistortKernels::warpWithinOneLevelOfTheWrittenOutSplat()
{
    const int w = 31, h = 22, w2 = w + 8, h2 = h + 6;
    const QImage src = generatedPicture(w, h, 9);
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    WarpMeshEngine engine;
    engine.setImageSize(src.size());
    wavyField(engine, 0.8);
    engine.marginX = 4;
    engine.marginY = 3;
    engine.allocateCanvas(w2, h2);
    std::vector<double> reference(size_t(5 * w2 * h2), 0.0);
    std::vector<int> labels(size_t(w2 * h2), 0);
    // The second label covers columns 0 to 15 only, so the test meets both adding under one label
    // and replacing another.
    for (int label = 1; label <= 2; ++label)
        for (int y = 0; y < h; ++y) {
            const int maxX = label == 1 ? w - 1 : w / 2;
            engine.splatRow(pixels, y, 0, maxX, nullptr, -1, label, 0, h2 - 1);
            for (int x = 0; x <= maxX; ++x)
                writtenOutSplat(engine, pixels, x, y, label, reference, labels, w2, h2);
        }
    // The cut to a whole number is why one level of difference is allowed: 99.9999 in one
    // precision and 100.0 in the other give 99 and 100.
    auto level = [](double sum, double weight) { return std::min(255, int(sum / weight)); };
    int reached = 0, covered = 0;
    for (int i = 0; i < w2 * h2; ++i) {
        QCOMPARE(int(engine.labels()[i]), labels[size_t(i)]);
        float ours[5];
        for (int k = 0; k < 5; ++k)
            ours[k] = engine.cells()[WarpMeshEngine::cellAt(w2, i % w2, i / w2, k)];
        const double* theirs = reference.data() + 5 * i;
        // Both must agree on whether a cell was reached before colours are compared, and cells
        // without weight are then skipped, since level() divides by it.
        QCOMPARE(ours[4] > 0, theirs[4] > 0);
        if (!(theirs[4] > 0))
            continue;
        ++reached;
        covered += labels[size_t(i)] == 2;
        for (int k = 0; k < 4; ++k)
            QVERIFY2(std::abs(level(ours[k], ours[4]) - level(theirs[k], theirs[4])) <= 1,
                     qPrintable(QString("cell %1 channel %2").arg(i).arg(k)));
    }
    QVERIFY(reached > w * h / 2);
    QVERIFY(covered > 0);
}

void TestDistortKernels::warpFoldFreeSameOnAnyThreads_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("threads");
    QTest::newRow("unwarped, 4 threads") << 0.0 << 4;
    QTest::newRow("gentle waves, 3 threads") << 0.2 << 3;
    QTest::newRow("folding waves, 16 threads") << 0.5 << 16;
}

// Marking on several threads gives the mask of the one-thread scans.
void TestDistortKernels::warpFoldFreeSameOnAnyThreads()
{
    QFETCH(double, amount);
    QFETCH(int, threads);
    const QSize size(301, 277);
    WarpMeshEngine one, many;
    for (WarpMeshEngine* e : {&one, &many}) {
        e->setImageSize(size);
        wavyField(*e, amount);
    }
    one.markFoldFreeRegion(1);
    many.markFoldFreeRegion(threads);
    QCOMPARE(many.layerMap.size(), size_t(size.width() * size.height()));
    QVERIFY(many.layerMap == one.layerMap);
    int inside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uchar m = many.layerMap[size_t(y * size.width() + x)];
            // The map knows two values here: 2 for the fold-free core and 0 for everything else,
            // the same numbers warpPasses uses as orders.
            QVERIFY(m == 0 || m == 2);
            const bool border = x == 0 || y == 0 || x == size.width() - 1 || y == size.height() - 1;
            // Without any displacement nothing folds, so the core is the whole picture except its
            // border of one pixel.
            if (amount == 0)
                QCOMPARE(m, uchar(border ? 0 : 2));
            inside += m == 2;
        }
    QVERIFY(inside > 0);
    // Where the waves fold, the scans stop short of the border.
    if (amount >= 0.5)
        QVERIFY(inside < (size.width() - 2) * (size.height() - 2));
}

void TestDistortKernels::warpFoldFreeRangesAsWalked_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QSize>("size");
    // A pixel pushed 3 down, or none: one fold that stops a single column's walks.
    QTest::addColumn<QPoint>("bump");
    const QPoint none(-1, -1);
    QTest::newRow("flat field") << 0.0 << 3 << QSize(203, 151) << none;
    QTest::newRow("gentle waves") << 0.3 << 3 << QSize(203, 151) << none;
    QTest::newRow("waves that fold in places") << 0.45 << 5 << QSize(203, 151) << none;
    QTest::newRow("folding waves, narrow") << 0.6 << 2 << QSize(13, 150) << none;
    // The middle of this size is column 101 and row 75, so the pushed pixel (120, 30) is met on
    // the way up and (60, 110), in the next row of the table, on the way down.
    QTest::newRow("one fold above, one thread") << 0.0 << 1 << QSize(203, 151) << QPoint(120, 30);
    QTest::newRow("one fold below, two threads") << 0.0 << 2 << QSize(203, 151) << QPoint(60, 110);
    QTest::newRow("one pixel") << 0.3 << 2 << QSize(1, 1) << none;
    QTest::newRow("one column") << 0.3 << 2 << QSize(1, 9) << none;
    QTest::newRow("one row") << 0.3 << 2 << QSize(9, 1) << none;
    QTest::newRow("two by two") << 0.3 << 2 << QSize(2, 2) << none;
    QTest::newRow("three by seven") << 0.5 << 2 << QSize(3, 7) << none;
}

// Each column's walked rows against the walks written out: every row a walk passes counts, up to
// and with the row where it stops; each row's scanned columns the same way.
void TestDistortKernels::warpFoldFreeRangesAsWalked()
{
    QFETCH(double, amount);
    QFETCH(int, threads);
    QFETCH(QSize, size);
    QFETCH(QPoint, bump);
    // All walks start from the middle column and row, here (101, 75) for the 203 x 151 field.
    const int W = size.width(), H = size.height(), cx = W / 2, cy = H / 2;
    WarpMeshEngine e;
    e.setImageSize(QSize(W, H));
    wavyField(e, amount);
    if (bump.x() >= 0)
        e.dy()[bump.y() * W + bump.x()] += 3;
    const double* fx = e.dx();
    const double* fy = e.dy();
    auto dx = [&](int c, int r) { return fx[r * W + c]; };
    auto dy = [&](int c, int r) { return fy[r * W + c]; };
    // X and Y are displaced positions, while dx and dy are the displacements alone. Two neighbours
    // have folded when their positions no longer keep the order of their indices.
    auto X = [&](int c, int r) { return c + dx(c, r); };
    auto Y = [&](int c, int r) { return r + fy[r * W + c]; };

    // The starting values leave first above last, which marks a row that was never scanned.
    std::vector<int> first(size_t(H), INT_MAX), last(size_t(H), INT_MIN);
    // Scans row r from the middle to both sides and compares with the next pixel of the same row
    // and of the neighbouring row n. A column is recorded before it is tested, so the one where
    // the scan stops still counts, but columns 0 and W - 1 are never recorded.
    auto run = [&](int r, int n) {
        for (int c = cx; c > 0; --c) {
            first[size_t(r)] = std::min(first[size_t(r)], c);
            last[size_t(r)] = std::max(last[size_t(r)], c);
            // Equal positions count as a fold too. The neighbouring row matters only if the
            // vertical displacement also changes by more than 0.25 between the two columns.
            if (X(c - 1, r) >= X(c, r) || (X(c - 1, n) >= X(c, r) && std::abs(dy(c - 1, r) - dy(c, r)) > 0.25))
                break;
        }
        for (int c = cx; c < W - 1; ++c) {
            first[size_t(r)] = std::min(first[size_t(r)], c);
            last[size_t(r)] = std::max(last[size_t(r)], c);
            if (X(c + 1, r) <= X(c, r) || (X(c + 1, n) <= X(c, r) && std::abs(dy(c + 1, r) - dy(c, r)) > 0.25))
                break;
        }
    };
    // Rows are scanned upwards for as long as the middle column keeps its order. The middle row is
    // scanned twice, here against the row above and below against the next one, and its range
    // joins both results.
    for (int r = cy; r >= 1 && !(Y(cx, r) <= Y(cx, r - 1)); --r)
        run(r, r - 1);
    for (int r = cy; r <= H - 2 && !(Y(cx, r + 1) <= Y(cx, r)); ++r)
        run(r, r + 1);

    std::vector<int> top(size_t(W), INT_MAX), bottom(size_t(W), INT_MIN);
    // Follows column k up or down from the middle row, with m as the neighbouring column on the
    // side away from the middle. As with the rows, the row where the walk stops is still recorded.
    auto walk = [&](int k, int m, int step) {
        for (int r = cy; step < 0 ? r > 0 : r < H - 1; r += step) {
            top[size_t(k)] = std::min(top[size_t(k)], r);
            bottom[size_t(k)] = std::max(bottom[size_t(k)], r);
            const int n = r + step;
            const bool sideways = std::abs(dx(k, n) - dx(k, r)) > 0.25;
            // The comparisons are turned round with the direction: whichever way the walk goes,
            // the lower row must stay strictly below the upper one.
            const bool stop = step < 0 ? (Y(k, r) <= Y(k, n) || (Y(k, r) <= Y(m, n) && sideways))
                                       : (Y(k, n) <= Y(k, r) || (Y(m, n) <= Y(k, r) && sideways));
            if (stop)
                break;
        }
    };
    // Starting one past the middle on each side leaves the loops below empty if not even the
    // middle column qualifies, as in the field of one pixel.
    int leftFirst = cx + 1, rightLast = cx - 1;
    for (int k = cx; k >= 1 && k + dx(k, cy) > k - 1 + dx(k - 1, cy); --k)
        leftFirst = k;
    for (int k = cx; k <= W - 2 && k + 1 + dx(k + 1, cy) > k + dx(k, cy); ++k)
        rightLast = k;
    // The middle column is walked in this loop and in the next, once with each neighbour, so its
    // range covers both.
    for (int k = leftFirst; k <= cx; ++k) {
        walk(k, k - 1, -1);
        walk(k, k - 1, +1);
    }
    for (int k = cx; k <= rightLast; ++k) {
        walk(k, k + 1, -1);
        walk(k, k + 1, +1);
    }
    for (bool vector : {true, false}) {
        const WarpRoads roads(vector);
        // Asks for the ranges without the layer map. The same engine is marked again on the plain
        // roads, so the second call must not build on the first.
        e.markFoldFreeRegion(threads, false);
        QVERIFY(e.foldRowFirst == first);
        QVERIFY(e.foldRowLast == last);
        QVERIFY(e.foldColumnFirst == top);
        QVERIFY(e.foldColumnLast == bottom);
    }
    if (bump.x() >= 0) {
        // The bumped column's walk stops where the order breaks: upward at the row below the
        // pushed pixel, downward at the pushed pixel itself.
        const int k = bump.x();
        // Pushing (120, 30) down by 3 puts it at 33, below the pixel of row 31, so the upward walk
        // ends at row 31. Coming down on (60, 110), now at 113, the next pixel at 111 is above it,
        // and the walk ends at row 110.
        QCOMPARE(bump.y() < cy ? top[size_t(k)] : bottom[size_t(k)], bump.y() < cy ? bump.y() + 1 : bump.y());
        return;
    }
    if (W < 100)
        return;
    int walked = 0, stoppedShort = 0;
    for (int k = 0; k < W; ++k) {
        walked += top[size_t(k)] <= bottom[size_t(k)];
        // A walk that isn't stopped covers rows 1 to H - 2, so a range that begins later or ends
        // earlier was cut short by a fold.
        stoppedShort += top[size_t(k)] <= bottom[size_t(k)] && (top[size_t(k)] > 1 || bottom[size_t(k)] < H - 2);
    }
    QVERIFY(walked > W / 2);
    // Where the waves fold, walks stop before the border.
    QCOMPARE(stoppedShort > 0, amount > 0.4);
}

// Supplies main() and runs the slots. The generated file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestDistortKernels)
#include "tst_distortkernels.moc"
