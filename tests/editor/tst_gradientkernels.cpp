/*
 * Runs the GradientFill, GradientMap and GradientOpacity kernels by name on small images and
 * checks the pixels that come back. A local builder sets up renderers, whose raw addresses go into
 * a QVariantMap with the settings for runKernel. Qt Test calls each _data slot before its partner,
 * which fetches the columns by name and type. One test repeats a call with 1, 3 and 16 bands, and
 * the last checks that refused requests leave the destination as it was. Renderers and colour
 * tables are locals of each test, so they must stay in scope until runKernel has returned.
 */
#include "KernelTestSupport.h"

#include "common/pickers/CoGradientPolyEngine.h"

#include <QLinearGradient>
#include <QtTest>

#include <memory>
#include <vector>

using namespace CoGradientPolyEngine;

namespace {

// Fills the destination ahead of requests a kernel must refuse, so that a write shows up as a
// changed pixel.
constexpr quint32 kUnwritten = 0x5a3c2a1e;

// Carries stops only: the QLinearGradient keeps its default end points, and the geometry is set on
// the renderer afterwards. Returning the base class by value keeps the stops, since QGradient
// itself holds them.
QGradient gradientOf(const QGradientStops& stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

// A renderer of the named shape over a w x h image, prepared as the fill filter prepares it.
std::shared_ptr<FilterGradient> renderer(const QString& shape, const QGradientStops& stops, int w, int h,
                                         double smoothness = 0.0, double angle = 0.0, bool reverse = false)
{
    const QGradient ramp = gradientOf(stops);
    std::shared_ptr<FilterGradient> g;
    // Any other name, including the empty shape of the map rows, gives a linear renderer.
    if (shape == "radial")
        g = std::make_shared<FilterRadialGradient>(ramp);
    else if (shape == "angle")
        g = std::make_shared<FilterAngleGradient>(ramp);
    else if (shape == "reflect")
        g = std::make_shared<FilterReflectGradient>(ramp);
    else
        g = std::make_shared<FilterLinearGradient>(ramp);
    // The far corner is the last pixel, not the image width. For w = 4 the line ends at x = 3, so
    // the pixels sit at 0, 1/3, 2/3 and 1 of an unrotated ramp and the last one gets the final
    // stop exactly.
    g->setRect(QPointF(0, 0), QPointF(w - 1, h - 1));
    g->setAngle(angle);
    g->setScale(100);
    g->smoothness = smoothness;
    g->reverse = reverse;
    g->setCenter(QPointF(0.5, 0.5));
    // Comes last, when the rectangle, angle, scale, smoothness, direction and centre are all in
    // place.
    g->prepare();
    return g;
}

const QGradientStops kColours{{0.0, QColor(200, 30, 10)}, {0.4, QColor(20, 220, 90)}, {1.0, QColor(40, 60, 250)}};
// Only alpha differs between these stops. It falls from 255 to 40 and climbs back to 180, so the
// ramp is not monotonic.
const QGradientStops kOpacities{{0.0, QColor(0, 0, 0, 255)}, {0.7, QColor(0, 0, 0, 40)}, {1.0, QColor(0, 0, 0, 180)}};

// Entry i has red i, green 255 - i and blue i / 2, so an expected pixel reveals which entry was
// read: entry 128 is 0x00807f40.
std::vector<quint32> mapTable()
{
    std::vector<quint32> table(256);
    // Alpha 0 in every entry: the kernel takes only the colours.
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = (quint32(i) << 16) | (quint32(255 - i) << 8) | quint32(i / 2);
    return table;
}

// Goes row by row from the top left, so for a one-row image the list reads left to right.
QVector<quint32> values(const QImage& img)
{
    QVector<quint32> v;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            v.append(px(img, x, y));
    return v;
}

} // namespace

class TestGradientKernels : public QObject {
    Q_OBJECT
private slots:
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void fillWorkedValues_data();
    void fillWorkedValues();
    void fillFollowsTheColourGeometry();
    void mapWorkedValues_data();
    void mapWorkedValues();
    void opacityWorkedValues_data();
    void opacityWorkedValues();
    void badRequestsWriteNothing_data();
    void badRequestsWriteNothing();
};

// Each fill row pairs a different shape with a different blend. Map rows leave the shape empty and
// opacity rows leave the blend empty.
void TestGradientKernels::sameForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("blend");
    QTest::addColumn<int>("alpha");
    QTest::newRow("fill linear normal") << "GradientFill" << "linear" << "normal" << 100;
    QTest::newRow("fill radial multiply") << "GradientFill" << "radial" << "multiply" << 70;
    QTest::newRow("fill angle screen") << "GradientFill" << "angle" << "screen" << 45;
    QTest::newRow("fill reflect overlay") << "GradientFill" << "reflect" << "overlay" << 100;
    QTest::newRow("map normal") << "GradientMap" << "" << "normal" << 100;
    QTest::newRow("map difference half") << "GradientMap" << "" << "difference" << 50;
    QTest::newRow("opacity linear") << "GradientOpacity" << "linear" << "" << 80;
    QTest::newRow("opacity angle") << "GradientOpacity" << "angle" << "" << 100;
}

void TestGradientKernels::sameForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QString, shape);
    QFETCH(QString, blend);
    QFETCH(int, alpha);
    // 37 and 29 are both prime, so neither 3 nor 16 bands can come out equal in size; uneven
    // splits are always exercised.
    const QImage src = generatedPicture(37, 29, 7);
    const auto colours = renderer(shape, kColours, src.width(), src.height(), 0.6, 30);
    const auto opacities = renderer(shape, kOpacities, src.width(), src.height(), 0.6, 30);
    const std::vector<quint32> table = mapTable();
    const QVariantMap p{{"colorEngine", ptr(colours.get())},
                        {"opacityEngine", ptr(opacities.get())},
                        {"color", ptr(table.data())},
                        {"blend", blend},
                        {"alpha", alpha}};
    const QImage one = runKernel(1, kernel, src, p);
    // A kernel that did nothing would agree with itself for any band count, so the result must
    // first differ from the source.
    QVERIFY(one != src);
    QVERIFY(channelsWithinAlpha(one));
    QCOMPARE(runKernel(3, kernel, src, p), one);
    QCOMPARE(runKernel(16, kernel, src, p), one);
}

void TestGradientKernels::fillWorkedValues_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QGradientStops>("colours");
    QTest::addColumn<QGradientStops>("opacities");
    QTest::addColumn<bool>("emptyRamps");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QVector<quint32>>("expected");
    const QImage black = solid(4, 1, 0xff000000);
    const QGradientStops greys{{0.0, Qt::black}, {1.0, Qt::white}};
    const QGradientStops opaque{{0.0, QColor(0, 0, 0, 255)}};
    // The ramp positions 0, 1/3, 2/3 and 1 give greys 0, 85, 170 and 255, which are 0x00, 0x55,
    // 0xaa and 0xff.
    QTest::newRow("a grey ramp over black at full opacity")
        << black << greys << opaque << false << 100 << QVector<quint32>{0xff000000, 0xff555555, 0xffaaaaaa, 0xffffffff};
    QTest::newRow("a clear opacity ramp leaves the image")
        << black << greys << QGradientStops{{0.0, QColor(0, 0, 0, 0)}} << false << 100
        << QVector<quint32>{0xff000000, 0xff000000, 0xff000000, 0xff000000};
    // In the first pixel red 0xff exceeds alpha 0x80 and is cut to 0x80. The other pixels have no
    // channel above their alpha and stay as they are.
    QTest::newRow("opacity 0 only limits colours to alpha")
        << row({0x80ff2010, 0xff102030, 0x00000000, 0x40404040}) << greys << opaque << false << 0
        << QVector<quint32>{0x80802010, 0xff102030, 0x00000000, 0x40404040};
    // White is cut to the alpha of the pixel beneath: 0x80100000 becomes 0x80808080, and a fully
    // transparent pixel stays 0.
    QTest::newRow("empty ramps paint opaque white within each alpha")
        << row({0xff000000, 0x80100000, 0x00000000, 0xff204060}) << greys << opaque << true << 100
        << QVector<quint32>{0xffffffff, 0x80808080, 0x00000000, 0xffffffff};
}

void TestGradientKernels::fillWorkedValues()
{
    QFETCH(QImage, source);
    QFETCH(QGradientStops, colours);
    QFETCH(QGradientStops, opacities);
    QFETCH(bool, emptyRamps);
    QFETCH(int, alpha);
    QFETCH(QVector<quint32>, expected);
    const auto c = renderer("linear", colours, source.width(), source.height());
    const auto o = renderer("linear", opacities, source.width(), source.height());
    // The ramps are emptied after preparation because QGradient reports a default black to white
    // ramp when it has no stops, so an empty list would not survive the trip through it. The list
    // and its count are cleared together to stay in step.
    if (emptyRamps) {
        c->stops.clear();
        c->stopCount = 0;
        o->stops.clear();
        o->stopCount = 0;
    }
    const QVariantMap p{{"colorEngine", ptr(c.get())}, {"opacityEngine", ptr(o.get())}, {"blend", "normal"},
                        {"alpha", alpha}};
    QCOMPARE(values(runKernel(3, "GradientFill", source, p)), expected);
}

// The opacity ramp is read at the colour renderer's position, not at its own geometry: a
// radial opacity renderer beside a linear colour one still fades along the line.
void TestGradientKernels::fillFollowsTheColourGeometry()
{
    const QImage black = solid(5, 1, 0xff000000);
    // White at every position, so the output shows the opacity alone. The five pixels lie at
    // quarters of the line; a ramp read outwards from the centre would instead give equal values
    // on both sides of the middle pixel.
    const auto c = renderer("linear", {{0.0, Qt::white}}, 5, 1);
    const auto o = renderer("radial", {{0.0, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 255)}}, 5, 1);
    const QVariantMap p{{"colorEngine", ptr(c.get())}, {"opacityEngine", ptr(o.get())}, {"alpha", 100}};
    const QImage out = runKernel(1, "GradientFill", black, p);
    // Alphas 0, 64, 128, 191, 255 along the line make the white show through by that much.
    QCOMPARE(values(out), (QVector<quint32>{0xff000000, 0xff3f3f3f, 0xff7f7f7f, 0xffbcbcbc, 0xffffffff}));
}

void TestGradientKernels::mapWorkedValues_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QString>("blend");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QVector<quint32>>("expected");
    // Grey 0x25 (37) is expected to read entry 36, giving 0x24db12, so these values also pin the
    // rounding of the brightness. Pixel 0x80808080 reads entry 128, not 255: the stored channels
    // are used without dividing by alpha.
    const QImage src = row({0xffffffff, 0xff000000, 0x80808080, 0xff252525, 0x00000000});
    QTest::newRow("normal 100 writes the table colour with the pixel's alpha")
        << src << "normal" << 100 << QVector<quint32>{0xffff007f, 0xff00ff00, 0x80807f40, 0xff24db12, 0x00000000};
    QTest::newRow("absent blend is normal") << src << "" << 100
                                            << QVector<quint32>{0xffff007f, 0xff00ff00, 0x80807f40, 0xff24db12,
                                                                0x00000000};
    QTest::newRow("an unknown blend is normal") << src << "no such mode" << 100
                                                << QVector<quint32>{0xffff007f, 0xff00ff00, 0x80807f40, 0xff24db12,
                                                                    0x00000000};
    // Half of a 255 step counts as 127, taken from the source: green falls from 255 to 0x80 in the
    // first pixel and rises from 0 to 0x7f in the second.
    QTest::newRow("normal 50 blends half way")
        << row({0xffffffff, 0xff000000}) << "normal" << 50 << QVector<quint32>{0xffff80bf, 0xff007f00};
    QTest::newRow("normal 0 keeps the source") << row({0xffffffff, 0xff000000}) << "normal" << 0
                                               << QVector<quint32>{0xffffffff, 0xff000000};
}

void TestGradientKernels::mapWorkedValues()
{
    QFETCH(QImage, source);
    QFETCH(QString, blend);
    QFETCH(int, alpha);
    QFETCH(QVector<quint32>, expected);
    const std::vector<quint32> table = mapTable();
    QVariantMap p{{"color", ptr(table.data())}, {"alpha", alpha}};
    // An empty column means the key is left out altogether, which tests the default rather than an
    // empty name.
    if (!blend.isEmpty())
        p.insert("blend", blend);
    QCOMPARE(values(runKernel(3, "GradientMap", source, p)), expected);
}

void TestGradientKernels::opacityWorkedValues_data()
{
    QTest::addColumn<QGradientStops>("ramp");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QVector<quint32>>("expected");
    const QGradientStops opaque{{0.0, QColor(0, 0, 0, 255)}};
    QTest::newRow("alpha 0 makes every pixel transparent black")
        << opaque << 0 << QVector<quint32>{0, 0, 0, 0};
    QTest::newRow("alpha 100 and an opaque ramp keep the image")
        << opaque << 100 << QVector<quint32>{0xff804020, 0x80402010, 0xffffffff, 0x00000000};
    // All four bytes scale, alpha included: 0xff gives 127.5 and becomes 0x80, while 0x80 becomes
    // 0x40.
    QTest::newRow("alpha 50 halves every byte, rounding up")
        << opaque << 50 << QVector<quint32>{0x80402010, 0x40201008, 0x80808080, 0x00000000};
    QTest::newRow("a half-clear ramp halves as well")
        << QGradientStops{{0.0, QColor(0, 0, 0, 128)}} << 100
        << QVector<quint32>{0x80402010, 0x40201008, 0x80808080, 0x00000000};
    // 200 doubles each byte and caps it at 255: 0x80 would reach 256 and stops at 0xff, while 0x40
    // becomes 0x80.
    QTest::newRow("alpha above 100 stops at full bytes")
        << opaque << 200 << QVector<quint32>{0xffff8040, 0xff804020, 0xffffffff, 0x00000000};
    QTest::newRow("negative alpha clears") << opaque << -50 << QVector<quint32>{0, 0, 0, 0};
}

void TestGradientKernels::opacityWorkedValues()
{
    QFETCH(QGradientStops, ramp);
    QFETCH(int, alpha);
    QFETCH(QVector<quint32>, expected);
    const QImage src = row({0xff804020, 0x80402010, 0xffffffff, 0x00000000});
    const auto o = renderer("linear", ramp, src.width(), src.height());
    const QVariantMap p{{"opacityEngine", ptr(o.get())}, {"alpha", alpha}};
    QCOMPARE(values(runKernel(3, "GradientOpacity", src, p)), expected);
}

void TestGradientKernels::badRequestsWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QStringList>("omit");
    QTest::addColumn<QSize>("destination");
    const QSize same(9, 6);
    QTest::newRow("fill without a colour renderer") << "GradientFill" << QStringList{"colorEngine"} << same;
    QTest::newRow("fill without an opacity renderer") << "GradientFill" << QStringList{"opacityEngine"} << same;
    // The size rows cover a destination that is narrower, one that is shorter and one that is
    // wider than the 9 x 6 source.
    QTest::newRow("fill into another size") << "GradientFill" << QStringList{} << QSize(4, 6);
    QTest::newRow("map without a table") << "GradientMap" << QStringList{"color"} << same;
    QTest::newRow("map into another size") << "GradientMap" << QStringList{} << QSize(9, 3);
    QTest::newRow("opacity without a renderer") << "GradientOpacity" << QStringList{"opacityEngine"} << same;
    QTest::newRow("opacity ignores a colour renderer alone")
        << "GradientOpacity" << QStringList{"opacityEngine"} << same;
    QTest::newRow("opacity into another size") << "GradientOpacity" << QStringList{} << QSize(12, 6);
}

void TestGradientKernels::badRequestsWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QStringList, omit);
    QFETCH(QSize, destination);
    const QImage src = generatedPicture(9, 6, 3);
    const auto c = renderer("linear", kColours, 9, 6);
    const auto o = renderer("linear", kOpacities, 9, 6);
    const std::vector<quint32> table = mapTable();
    QVariantMap p{{"colorEngine", ptr(c.get())}, {"opacityEngine", ptr(o.get())}, {"color", ptr(table.data())},
                  {"alpha", 100}};
    // Everything not named stays in the map, so a GradientOpacity request without its own renderer
    // still carries a colour renderer, which must not be used in its place.
    for (const QString& key : omit)
        p.remove(key);
    const QImage before = solid(destination.width(), destination.height(), kUnwritten);
    // Three bands are requested, so a refusal has to hold for the whole image and not just for the
    // first band.
    const QImage out = runKernel(3, kernel, src, p, KernelWorker::Rows, before);
    QCOMPARE(out, before);
}

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header; it needs the full class definition before it.
QTEST_MAIN(TestGradientKernels)
#include "tst_gradientkernels.moc"
