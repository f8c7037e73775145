/*
 * Checks how SVG drawings become painter paths, through the full reader, the quick scan and the
 * parsers for path data, elements and transforms, and how VectorShape builds shapes from such
 * files. Most tests are tables: a _data slot lists small documents with the bounds, area or probe
 * points expected, and the slot of the same name reads each one. Documents that need a file are
 * written into one temporary folder shared by the whole run. The full reader reports a size
 * besides the outline: (-1, -1) for a refused document, (0, 0) for a drawing without a usable
 * size.
 */
#include "editor/objects/SvgShape.h"
#include "editor/objects/VectorShape.h"
#include "image/Image.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>

namespace {

// Wraps the elements in a root. Without root attributes the drawing has neither sides nor a view
// box, so the reader is expected to give the size (0, 0) and keep the coordinates unshifted.
QByteArray svg(const QByteArray& body, const QByteArray& rootAttributes = QByteArray())
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + body + "</svg>";
}

// Area by sampling on a grid of quarter units: good to a few percent for these small shapes.
double area(const QPainterPath& path)
{
    const QRectF b = path.boundingRect();
    if (b.isEmpty())
        return 0;
    // Each sample stands for a cell of 0.25 x 0.25 = 0.0625. A 10 x 10 square has 40 x 40 = 1600
    // hits, which gives 100. The path's own fill rule decides what counts as inside, so holes are
    // left out.
    const double step = 0.25;
    int inside = 0;
    // Starting half a step in puts the samples at the centres of the cells, away from the edges of
    // the bounding box.
    for (double y = b.top() + step / 2; y < b.bottom(); y += step)
        for (double x = b.left() + step / 2; x < b.right(); x += step)
            inside += path.contains(QPointF(x, y)) ? 1 : 0;
    return inside * step * step;
}

// The path filled black on white at four pixels a unit, without smoothing, four units in.
QImage raster(const QPainterPath& path)
{
    // 240 pixels at four a unit are 60 units. With the shift of four units the image shows -4 to
    // 56, enough for a 48-unit square whose outline reaches from -2 to 50.
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(4, 4);
    // Comes after the scale, so the shift is in units: 4 units are 16 pixels. The other way round
    // it would be 4 pixels.
    painter.translate(4, 4);
    painter.fillPath(path, Qt::black);
    return image;
}

// The limit itself still passes. A NaN on either side fails, as a comparison with NaN is false.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Replaces an existing file of that name, so rows of a table can reuse one name. The file is
// closed when the function returns, so the bytes are on disk before a reader opens it. It returns
// void because QVERIFY leaves with a plain return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Holds the tests and the folder they write to. QtTest calls the private slots; put() sits in the
// private section, outside the slots, so it is not run as a test.
class TestSvgShape : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and removes the folder with it. Tests share it, so a file
    // stays until another test writes the same name.
    QTemporaryDir m_dir;

    // Writes the file and returns its full path, ready to hand to a reader.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

private slots:
    // A null rectangle in the bounds column means that nothing may be painted. The outline is what
    // the element paints, fill and stroke together, so a row can lose the fill and keep the ring
    // of its stroke.
    void fullReaderOutlines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<double>("expectedArea");
        const QByteArray rect = "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" ";
        QTest::newRow("plain rect is a 10 x 10 square") << rect + "/>" << QRectF(0, 0, 10, 10) << 100.0;
        QTest::newRow("fill none without stroke is empty") << rect + "fill=\"none\"/>" << QRectF() << 0.0;
        // Eight digits are read with alpha first: 80 is half transparent, and a fill that is not
        // opaque is left out of the outline.
        QTest::newRow("alpha-first #80ff0000 drops the fill") << rect + "fill=\"#80ff0000\"/>" << QRectF() << 0.0;
        QTest::newRow("transparent drops the fill") << rect + "fill=\"transparent\"/>" << QRectF() << 0.0;
        QTest::newRow("rgb() form keeps the fill") << rect + "fill=\"rgb(255,0,0)\"/>" << QRectF(0, 0, 10, 10) << 100.0;
        QTest::newRow("style fill none drops it") << rect + "style=\"fill:none\"/>" << QRectF() << 0.0;
        // Differs from the row before by the blank after the colon alone, and the result is the
        // opposite. Any change to the style parsing has to keep both rows.
        QTest::newRow("style fill with a blank keeps it")
                << rect + "style=\"fill: none\"/>" << QRectF(0, 0, 10, 10) << 100.0;
        // The stroke lies half inside and half outside the edge: the outer square is 12 x 12, the
        // hole 8 x 8, and 144 - 64 = 80.
        QTest::newRow("stroke ring of width 2")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>" << QRectF(-1, -1, 12, 12) << 80.0;
        QTest::newRow("dashes too fine to count stroke solid")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"0.001\"/>"
                << QRectF(-1, -1, 12, 12) << 80.0;
        QTest::newRow("stroke width 0 paints nothing")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"0\" stroke-dasharray=\"2 1\"/>" << QRectF() << 0.0;
        // With width 8 the hole shrinks to 2 x 2: 18 x 18 - 4 = 320.
        QTest::newRow("stroke width 8px is 8 units")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"8px\"/>" << QRectF(-4, -4, 18, 18) << 320.0;
        QTest::newRow("stroke width 3pt is 4 units")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"3pt\"/>" << QRectF(-2, -2, 14, 14) << 160.0;
        // Stroke widths count 96 units to the inch, so this is 12. That is wider than the square's
        // side of 10, so the hole closes and the full 22 x 22 = 484 is covered. The blanks round
        // the number are passed over.
        QTest::newRow("stroke width 0.125in is 12 units")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\" 0.125in \"/>" << QRectF(-6, -6, 22, 22) << 484.0;
        // Without a font size in the document an em is 16 units.
        QTest::newRow("stroke width 0.5em is 8 units")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"0.5em\"/>" << QRectF(-4, -4, 18, 18) << 320.0;
        // The font size rows share this larger square. With a stroke of 20 the ring is 120 x 120 -
        // 80 x 80 = 8000, so an em taken from the wrong font size shows clearly in both bounds and
        // area.
        const QByteArray square = "<rect width=\"100\" height=\"100\" fill=\"none\" stroke=\"#000\" ";
        QTest::newRow("stroke width 0.5em under a group's font size 40 is 20 units")
                << "<g font-size=\"40\">" + square + "stroke-width=\"0.5em\"/></g>" << QRectF(-10, -10, 120, 120)
                << 8000.0;
        // An ex counts as half the font size: 40 / 2 = 20. The size is taken from the element's
        // own style.
        QTest::newRow("stroke width 1ex under the element's own font size 40px is 20 units")
                << square + "style=\"font-size: 40px\" stroke-width=\"1ex\"/>" << QRectF(-10, -10, 120, 120) << 8000.0;
        // Font sizes are resolved from the outside in: 2em of 20 is 40, and 0.5em of that is 20.
        QTest::newRow("a font size in ems is of the parent's")
                << "<g font-size=\"20\"><g font-size=\"2em\">" + square + "stroke-width=\"0.5em\"/></g></g>"
                << QRectF(-10, -10, 120, 120) << 8000.0;
        QTest::newRow("a font size that does not read keeps the parent's")
                << "<g font-size=\"40\">" + square + "font-size=\"huge\" stroke-width=\"0.5em\"/></g>"
                << QRectF(-10, -10, 120, 120) << 8000.0;
        // A flag other than 0 counts as set. The half disc of radius 10 has the area 100 * pi / 2
        // = 50 * pi.
        QTest::newRow("an arc flag 2 in a file draws its half disc")
                << QByteArray("<path d=\"M0 0 A10 10 0 0 2 20 0z\"/>") << QRectF(0, -10, 20, 10) << M_PI * 50;
        QTest::newRow("a matrix with an extra argument in a file")
                << QByteArray("<rect width=\"10\" height=\"10\" transform=\"matrix(1 0 0 1 5 0 9)\"/>")
                << QRectF(5, 0, 10, 10) << 100.0;
        // 0.2 / 2.54 * 96 is 7.559, so the outer side is 10 + 7.559 and the hole's side 10 -
        // 7.559.
        QTest::newRow("stroke width 0.2cm is 7.56 units")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"0.2cm\"/>" << QRectF(-3.78, -3.78, 17.56, 17.56)
                << 17.559 * 17.559 - 2.441 * 2.441;
        QTest::newRow("stroke width 0px paints nothing")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"0px\"/>" << QRectF() << 0.0;
        // A width that cannot be used falls back to 1 and does not remove the stroke: 11 x 11 - 9
        // x 9 = 40. The negative width and the percentage without a view box share this fallback,
        // while an explicit 0 paints nothing.
        QTest::newRow("a stroke width that does not read is 1")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"thick\"/>" << QRectF(-0.5, -0.5, 11, 11) << 40.0;
        QTest::newRow("a negative stroke width is 1")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"-3px\"/>" << QRectF(-0.5, -0.5, 11, 11) << 40.0;
        QTest::newRow("a stroke width in percent without a view box is 1")
                << rect + "fill=\"none\" stroke=\"#000\" stroke-width=\"10%\"/>" << QRectF(-0.5, -0.5, 11, 11) << 40.0;
        QTest::newRow("opacity 100% keeps it") << rect + "opacity=\"100%\"/>" << QRectF(0, 0, 10, 10) << 100.0;
        // An element counts as solid or not at all. Slightly below full opacity is enough to
        // remove it whole, where 1 and 100% keep it.
        QTest::newRow("opacity 0.99 drops the element") << rect + "opacity=\"0.99\"/>" << QRectF() << 0.0;
        QTest::newRow("opacity 1 keeps it") << rect + "opacity=\"1\"/>" << QRectF(0, 0, 10, 10) << 100.0;
        QTest::newRow("opacity 50% drops it") << rect + "opacity=\"50%\"/>" << QRectF() << 0.0;
        QTest::newRow("translucent gradient drops the fill")
                << QByteArray("<linearGradient id=\"g\"><stop offset=\"0\" style=\"stop-color:#f00;stop-opacity:0.5\"/>"
                              "</linearGradient><path d=\"M0 0H10V10H0z\" fill=\"url(#g)\"/>")
                << QRectF() << 0.0;
        // The gradient is not looked up inside defs, so its half transparent stop goes unnoticed
        // and the fill stays. The row before has the same stop opacity outside defs and loses the
        // fill.
        QTest::newRow("gradient inside defs is not found")
                << QByteArray("<defs><linearGradient id=\"g\"><stop offset=\"0\" style=\"stop-opacity:0.5\"/>"
                              "</linearGradient></defs><path d=\"M0 0H10V10H0z\" fill=\"url(#g)\"/>")
                << QRectF(0, 0, 10, 10) << 100.0;
        QTest::newRow("opaque gradient keeps the fill")
                << QByteArray("<linearGradient id=\"g\"><stop offset=\"0\" style=\"stop-color:#f00\"/>"
                              "</linearGradient><path d=\"M0 0H10V10H0z\" fill=\"url(#g)\"/>")
                << QRectF(0, 0, 10, 10) << 100.0;
        QTest::newRow("group transform moves its circle")
                << QByteArray("<g transform=\"translate(10,0)\"><circle cx=\"0\" cy=\"0\" r=\"5\"/></g>")
                << QRectF(5, -5, 10, 10) << M_PI * 25;
        // The group's "none" wins over the child's own colour.
        QTest::newRow("group fill none drops the child's fill")
                << QByteArray("<g fill=\"none\"><rect width=\"10\" height=\"10\" fill=\"#f00\"/></g>") << QRectF() << 0.0;
        // The elements are united, so the overlap of 5 x 10 counts once: 100 + 100 - 50 = 150.
        QTest::newRow("two rects united") << QByteArray("<rect width=\"10\" height=\"10\"/><rect x=\"5\" width=\"10\" height=\"10\"/>")
                                          << QRectF(0, 0, 15, 10) << 150.0;
        QTest::newRow("text and use add nothing")
                << QByteArray("<text x=\"1\">A</text><use href=\"#x\"/>") << QRectF() << 0.0;
    }
    // Reads the row's document from a file. These documents have no root size, so (0, 0) is the
    // sign of success. The bounds are checked closely; the area, which is sampled, gets a looser
    // limit.
    void fullReaderOutlines()
    {
        QFETCH(QByteArray, body);
        QFETCH(QRectF, bounds);
        QFETCH(double, expectedArea);
        QPainterPath outline;
        const QString path = put(QStringLiteral("shape.svg"), svg(body));
        QCOMPARE(SvgShape::readFile(path, outline), QSizeF(0, 0));
        if (bounds.isNull()) {
            QVERIFY(outline.isEmpty());
            return;
        }
        const QRectF b = outline.boundingRect();
        QVERIFY2(near(b.left(), bounds.left(), 0.01) && near(b.top(), bounds.top(), 0.01)
                         && near(b.width(), bounds.width(), 0.01) && near(b.height(), bounds.height(), 0.01),
                 qPrintable(QString("%1 %2 %3 %4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
        // Three percent of the expected area plus half a unit covers the error of the sampling
        // grid. For the plain square that allows 3.5 either way.
        QVERIFY2(near(area(outline), expectedArea, expectedArea * 0.03 + 0.5), qPrintable(QString::number(area(outline))));
    }

    // A dashed outline of width 4 round a 48-unit square, against the dashes drawn as separate
    // bars. The spans are along the outline, clockwise from the top-left corner (0 to 192); a
    // dash that runs round a corner fills the corner's outer square, as the join does.
    void dashedOutlineInUserUnits_data()
    {
        // A span gives the start and end of one dash as x and y of a point. Positions 0 to 48 run
        // along the top side, 48 to 96 down the right, 96 to 144 back along the bottom and 144 to
        // 192 up the left.
        QTest::addColumn<QByteArray>("dashes");
        QTest::addColumn<QVector<QPointF>>("spans");
        // The same spans on every side, as 48 is a whole number of periods.
        const auto everySide = [](const QVector<QPointF>& side) {
            // Shifts the spans of the first side by 48 for each further side: {0, 8} becomes {48,
            // 56}, {96, 104} and {144, 152}.
            QVector<QPointF> all;
            for (int k = 0; k < 4; ++k)
                for (const QPointF& span : side)
                    all.append(span + QPointF(48 * k, 48 * k));
            return all;
        };
        const QVector<QPointF> eightFour = everySide({{0, 8}, {12, 20}, {24, 32}, {36, 44}});
        // The period is 4 + 8 = 12. Starting 8 into it leaves 4 of the gap, so the first dash
        // covers 4 to 8.
        const QVector<QPointF> fourEightFrom8 = everySide({{4, 8}, {16, 20}, {28, 32}, {40, 44}});
        // Runs past both ends on purpose. An end at 192 would stop level with the corner and leave
        // the square outside the starting corner empty; 193 makes the last bar reach over it.
        const QVector<QPointF> solid{{-1, 193}};
        QTest::newRow("8 4") << QByteArray("stroke-dasharray=\"8 4\"") << eightFour;
        QTest::newRow("an odd list repeats: 4 is 4 4")
                << QByteArray("stroke-dasharray=\"4\"")
                << everySide({{0, 4}, {8, 12}, {16, 20}, {24, 28}, {32, 36}, {40, 44}});
        QTest::newRow("offset 8 into 4 8") << QByteArray("stroke-dasharray=\"4,8\" stroke-dashoffset=\"8\"") << fourEightFrom8;
        // -4 lies a whole period of 12 before 8, so the dashes fall in the same places.
        QTest::newRow("offset -4 is offset 8") << QByteArray("stroke-dasharray=\"4 8\" stroke-dashoffset=\"-4\"")
                                               << fourEightFrom8;
        // One bad entry gives up the whole list: negative, zero in total or unreadable, the stroke
        // is drawn solid and does not vanish.
        QTest::newRow("a negative length draws solid") << QByteArray("stroke-dasharray=\"8 -4\"") << solid;
        QTest::newRow("a zero total draws solid") << QByteArray("stroke-dasharray=\"0 0\"") << solid;
        QTest::newRow("a length that does not read draws solid") << QByteArray("stroke-dasharray=\"8 4q\"") << solid;
        QTest::newRow("lengths in px") << QByteArray("stroke-dasharray=\"8px, 4px\"") << eightFour;
        // 6 pt is 8 units, 1/8 inch 12.
        QTest::newRow("an offset in pt") << QByteArray("stroke-dasharray=\"4 8\" stroke-dashoffset=\"6pt\"")
                                         << fourEightFrom8;
        QTest::newRow("lengths in inches") << QByteArray("stroke-dasharray=\"0.0833333333in 0.0416666667in\"")
                                           << eightFour;
        // 12 6 3 is drawn as 12 6 3 12 6 3, a period of 42: the offset -5 starts 37 into it,
        // 2 before the end of the 6 long dash.
        QTest::newRow("an odd list with an offset below 0")
                << QByteArray("stroke-dasharray=\"12 6 3\" stroke-dashoffset=\"-5\"")
                << QVector<QPointF>{{0, 2},     {5, 17},    {23, 26},   {38, 44},   {47, 59},
                                    {65, 68},   {80, 86},   {89, 101},  {107, 110}, {122, 128},
                                    {131, 143}, {149, 152}, {164, 170}, {173, 185}, {191, 192}};
        // 79 is 42 + 37, so it starts at the same place as -5 and the spans are the same. Taking
        // the offset modulo the written sum of 21 would start at 16, in a gap. The last dash is
        // cut off at 192, where the outline ends.
        QTest::newRow("an odd list with an offset past its sum")
                << QByteArray("stroke-dasharray=\"12 6 3\" stroke-dashoffset=\"79\"")
                << QVector<QPointF>{{0, 2},     {5, 17},    {23, 26},   {38, 44},   {47, 59},
                                    {65, 68},   {80, 86},   {89, 101},  {107, 110}, {122, 128},
                                    {131, 143}, {149, 152}, {164, 170}, {173, 185}, {191, 192}};
    }
    // Builds the expected picture from plain rectangles and compares it with the reader's outline
    // pixel by pixel. This does not depend on how the outline is divided into path elements.
    void dashedOutlineInUserUnits()
    {
        QFETCH(QByteArray, dashes);
        QFETCH(QVector<QPointF>, spans);
        QPainterPath outline;
        const QString path = put(QStringLiteral("dashed.svg"),
                                 svg("<rect x=\"0\" y=\"0\" width=\"48\" height=\"48\" fill=\"none\" stroke=\"#000\" "
                                     "stroke-width=\"4\" "
                                     + dashes + "/>"));
        QCOMPARE(SvgShape::readFile(path, outline), QSizeF(0, 0));
        // Each side's share of a span; the side a span leaves at a corner reaches 2 past it,
        // over the corner's square.
        QPainterPath bars;
        for (const QPointF& span : qAsConst(spans)) {
            // A span may cover several sides. For side k it is shifted to that side's own 0 to 48.
            // The span {47, 59} gives 47 to 50 on the top side and 0 to 11 on the right one.
            for (int k = 0; k < 4; ++k) {
                const double from = span.x() - 48 * k, to = span.y() - 48 * k;
                const double a = std::max(from, 0.0), b = to > 48 ? 50 : to;
                if (from >= 48 || to <= 0)
                    continue;
                // One rectangle for each side, clockwise from the top. The outline runs backwards
                // along the bottom and the left side, so there the position counts from the far
                // end, as 48 - b. Only the entry for side k is used.
                const QRectF bar[] = {QRectF(a, -2, b - a, 4), QRectF(46, a, 4, b - a), QRectF(48 - b, 46, b - a, 4),
                                      QRectF(-2, 48 - b, 4, b - a)};
                bars.addRect(bar[k]);
            }
        }
        // Bars overlap at the corners. Under the path's default odd-even rule a doubly covered
        // square would turn white.
        bars.setFillRule(Qt::WindingFill);
        const QImage got = raster(outline), want = raster(bars);
        int differing = 0, ink = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                differing += got.pixel(x, y) != want.pixel(x, y);
                ink += want.pixel(x, y) != qRgb(255, 255, 255);
            }
        // Two empty pictures would match perfectly, so the expected one must hold a fair amount of
        // ink first.
        QVERIFY(ink > 1000);
        // A few pixels may fall differently where an edge lies close to a pixel's centre.
        QVERIFY2(differing <= 16, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(ink)));
    }

    // A stroke width in percent is of the view box's diagonal over the square root of 2.
    void strokeWidthInPercent_data()
    {
        // For 100 x 100 the diagonal over the root of 2 is 100, so 8% is 8. For 300 x 400 it is
        // 500 / sqrt(2) = sqrt(125000), about 353.6, so 2% is about 7.07. Without a view box the
        // root's sides take its place.
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("strokeWidth");
        QTest::addColumn<double>("width");
        QTest::newRow("8% of a 100 x 100 box") << QByteArray("viewBox=\"0 0 100 100\"") << QByteArray("8%") << 8.0;
        QTest::newRow("2% of a 300 x 400 box") << QByteArray("viewBox=\"0 0 300 400\"") << QByteArray("2%")
                                               << 0.02 * std::sqrt(125000.0);
        QTest::newRow("4% of the root's sides") << QByteArray("width=\"200\" height=\"200\"") << QByteArray("4%") << 8.0;
    }
    void strokeWidthInPercent()
    {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, strokeWidth);
        QFETCH(double, width);
        QPainterPath outline;
        QVERIFY(SvgShape::readData(svg("<rect x=\"20\" y=\"20\" width=\"40\" height=\"40\" fill=\"none\" stroke=\"#000\" "
                                       "stroke-width=\"" + strokeWidth + "\"/>",
                                       root),
                                   outline)
                        .isValid());
        // Half the stroke lies outside the square at each side. Width 8 gives a left edge of 20 -
        // 4 = 16 and a total width of 48.
        const QRectF b = outline.boundingRect();
        QVERIFY2(near(b.width(), 40 + width, 0.01) && near(b.left(), 20 - width / 2, 0.01),
                 qPrintable(QString("%1 %2").arg(b.left()).arg(b.width())));
    }

    // The size is the view box's, and the outline is shifted so that the box starts at 0. The
    // test's square begins at (0, 0), so the expected corner is the box's origin with its signs
    // turned.
    void viewBoxes_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("blanks") << QByteArray("viewBox=\"10 20 100 50\"") << QSizeF(100, 50) << QPointF(-10, -20);
        QTest::newRow("commas") << QByteArray("viewBox=\"0,0,100,50\"") << QSizeF(100, 50) << QPointF(0, 0);
        QTest::newRow("commas and blanks") << QByteArray("viewBox=\" 5, 6 ,100\t 50 \"") << QSizeF(100, 50)
                                           << QPointF(-5, -6);
        QTest::newRow("runs of blanks") << QByteArray("viewBox=\"10  20   100 50\"") << QSizeF(100, 50) << QPointF(-10, -20);
        // An incomplete box is ignored as a whole: no size and no shift, and the drawing is still
        // read.
        QTest::newRow("three numbers give no box") << QByteArray("viewBox=\"10  20 100\"") << QSizeF(0, 0) << QPointF(0, 0);
        QTest::newRow("no view box") << QByteArray() << QSizeF(0, 0) << QPointF(0, 0);
        // Without a box the root's sides are the size, as the picture reader draws the drawing.
        QTest::newRow("sides without a box") << QByteArray("width=\"40\" height=\"20px\"") << QSizeF(40, 20)
                                             << QPointF(0, 0);
        // A large side that is still accepted. The table of bad documents has the refused
        // counterpart with 1e9.
        QTest::newRow("sides of 1048576 without a box") << QByteArray("width=\"1048576\" height=\"1048576\"")
                                                        << QSizeF(1048576, 1048576) << QPointF(0, 0);
        // The root's sides count 90 units to the inch, where stroke widths count 96. The two
        // conversions must not be merged.
        QTest::newRow("sides in inches without a box") << QByteArray("width=\"2in\" height=\"1in\"") << QSizeF(180, 90)
                                                       << QPointF(0, 0);
        // A percentage has nothing to refer to here, so the drawing has no size but is not
        // refused.
        QTest::newRow("relative sides without a box") << QByteArray("width=\"50%\" height=\"20\"") << QSizeF(0, 0)
                                                      << QPointF(0, 0);
        // With a view box the size is the box's, whatever units the root's own sides use.
        QTest::newRow("root sizes with units") << QByteArray("width=\"100px\" height=\"50%\" viewBox=\"0 0 100 50\"")
                                               << QSizeF(100, 50) << QPointF(0, 0);
        QTest::newRow("root size auto") << QByteArray("width=\"auto\" height=\" 7.5e1 \" viewBox=\"0 0 100 50\"")
                                        << QSizeF(100, 50) << QPointF(0, 0);
    }
    void viewBoxes()
    {
        QFETCH(QByteArray, root);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, topLeft);
        QPainterPath outline;
        QCOMPARE(SvgShape::readData(svg("<rect width=\"10\" height=\"10\"/>", root), outline), size);
        QCOMPARE(outline.boundingRect().topLeft(), topLeft);
    }

    // Documents that must leave the outline empty. The bytes are complete documents, without the
    // helper's root, because several rows test the root itself.
    void badDocuments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // the text's key; empty for any
        QTest::newRow("no XML") << QByteArray("this is not XML <<<") << "image/decodefailed";
        QTest::newRow("no svg root") << QByteArray("<html><rect width=\"10\" height=\"10\"/></html>")
                                     << "image/decodefailed";
        QTest::newRow("empty") << QByteArray() << "image/decodefailed";
        // 30,000 nested groups (90 KB) overflowed the stack inside the DOM parser.
        QTest::newRow("30000 nested groups") << "<svg>" + QByteArray("<g>").repeated(30000) << "image/svgnesting";
        // Entities that multiply: a0 has 16 letters and each further one repeats the one before
        // eight times. Expanding a11 would give 16 * 8^11, about 137 billion letters.
        QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a0 \"aaaaaaaaaaaaaaaa\">";
        for (int i = 1; i < 12; ++i)
            bomb += QString("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1).toLatin1();
        bomb += "]><svg><path d=\"&a11;\"/></svg>";
        QTest::newRow("entity bomb") << bomb << QString();
        // Sizes that are not finite or past the geometry's reach are no size, as for the picture reader.
        QTest::newRow("width nan, height inf")
                << QByteArray("<svg width=\"nan\" height=\"inf\"><rect width=\"10\" height=\"10\"/></svg>")
                << "image/decodefailed";
        QTest::newRow("width and height 1e9")
                << QByteArray("<svg width=\"1e9\" height=\"1e9\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>")
                << "image/decodefailed";
        QTest::newRow("height 1e400px") << QByteArray("<svg width=\"10\" height=\"1e400px\"><rect width=\"10\"/></svg>")
                                        << "image/decodefailed";
        QTest::newRow("negative width") << QByteArray("<svg width=\"-10\" height=\"10\"/>") << "image/decodefailed";
        QTest::newRow("view box of nan and 1e308")
                << QByteArray("<svg viewBox=\"0 0 nan 1e308\"><rect width=\"10\" height=\"10\"/></svg>")
                << "image/decodefailed";
        QTest::newRow("view box of -inf") << QByteArray("<svg viewBox=\"-inf 0 10 10\"/>") << "image/decodefailed";
        // The chain is a stored input in the source tree. If it cannot be opened, the table stops
        // here and this row is not added.
        QFile chain(TestSupport::sourceDir() + "/tests/fuzz-inputs/svg_shape/svg-use-chain-40-levels");
        QVERIFY(chain.open(QIODevice::ReadOnly));
        QTest::newRow("use chain of 40 levels") << chain.readAll() << "image/decodefailed";
    }
    void badDocuments()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QElapsedTimer timer;
        timer.start();
        QPainterPath outline;
        // The outline starts out filled, so the check for empty proves that the reader clears what
        // the caller passed in.
        outline.addRect(0, 0, 1, 1);
        QString text;
        const QSizeF size = SvgShape::readData(bytes, outline, &text);
        QVERIFY(outline.isEmpty());
        // (0, 0) is allowed for the entity row alone, which the next check enforces. A parser may
        // refuse that document or leave the entity out and read a drawing without a size; either
        // way no outline may come of it.
        QVERIFY(size == QSizeF(-1, -1) || size == QSizeF(0, 0));
        if (!bytes.contains("ENTITY"))
            QCOMPARE(size, QSizeF(-1, -1));
        if (!error.isEmpty())
            QCOMPARE(text, error);
        // The file reader gives the same.
        QCOMPARE(SvgShape::readFile(put(QStringLiteral("bad.svg"), bytes), outline), size);
        QVERIFY(outline.isEmpty());
    }

    // The document is well formed and its path data simple, so its size is what is under test.
    // Both the full reader and the quick scan have to turn it down.
    void hugePathDataIsRefused()
    {
        QByteArray d;
        // Reserved up front, so that the loop does not copy the growing buffer over and over. The
        // loop ends once the length reaches 50 MiB, and the closing tags follow after that.
        d.reserve(50 * 1024 * 1024);
        d += "<svg><path d=\"M0 0";
        while (d.size() < 50 * 1024 * 1024)
            d += " L1 2 3 4 5 6 7 8";
        d += "\"/></svg>";
        QPainterPath outline;
        QCOMPARE(SvgShape::readData(d, outline), QSizeF(-1, -1));
        QVERIFY(outline.isEmpty());
        QVERIFY(SvgShape::scanData(d).isEmpty());
    }

    // lastPoint is where the path stands after the whole text, which shows that relative commands
    // and closed subpaths start from the right place even when the bounds alone would agree.
    void pathData_data()
    {
        QTest::addColumn<QString>("d");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("lastPoint");
        QTest::newRow("pairs after a move are lines") << "M10 10 20 20 30 10z" << true << QRectF(10, 10, 20, 10) << QPointF(10, 10);
        // The lines go to (15, 10) and (15, 15), and z returns to (10, 10). The relative line
        // after it therefore ends at (15, 15), not at (20, 20).
        QTest::newRow("relative after z starts at the subpath start")
                << "m10 10 l5 0 l0 5 z l5 5" << true << QRectF(10, 10, 5, 5) << QPointF(15, 15);
        // Two of three pairs are no curve. The text still counts as read, and the path stays at
        // the start.
        QTest::newRow("short cubic draws nothing") << "M0 0 C10 0 10 10" << true << QRectF() << QPointF(0, 0);
        QTest::newRow("single number under L is passed over") << "M0 0 L10" << true << QRectF() << QPointF(0, 0);
        // Numbers after an unknown letter make the text fail. The next row shows that the letter
        // alone is skipped and the following command still draws.
        QTest::newRow("unknown command with numbers fails") << "M0 0 X 5 5" << false << QRectF() << QPointF();
        QTest::newRow("unknown command without numbers is passed over")
                << "M0 0 X L5 5" << true << QRectF(0, 0, 5, 5) << QPointF(5, 5);
        // With the sweep flag set, the arc from (0, 0) to (20, 0) passes above the line, and y
        // grows downwards, hence the bounds from -10 to 0.
        QTest::newRow("half circle arc") << "M0 0 A10 10 0 0 1 20 0" << true << QRectF(0, -10, 20, 10) << QPointF(20, 0);
        // Radii too small to span the distance are enlarged: the end points are 20 apart, so 1
        // becomes 10.
        QTest::newRow("small radii grow to reach") << "M0 0 A1 1 0 0 1 20 0" << true << QRectF(0, -10, 20, 10) << QPointF(20, 0);
        QTest::newRow("arc with rx 0 adds nothing") << "M0 0 A0 10 0 0 1 20 0" << true << QRectF() << QPointF(0, 0);
        QTest::newRow("1-2 reads two numbers") << "M1-2" << true << QRectF(1, -2, 0, 0) << QPointF(1, -2);
        QTest::newRow("H and V") << "M0 0H10V5h-5v5" << true << QRectF(0, 0, 10, 10) << QPointF(5, 10);
        // A number past the double range counts as 0. As a radius that makes the arc draw nothing,
        // while as a rotation in the next row it simply means no rotation.
        QTest::newRow("overflowing radius reads as 0") << "M0 0 A1e400 10 0 0 1 20 0" << true << QRectF() << QPointF(0, 0);
        QTest::newRow("overflowing rotation reads as 0") << "M0 0 A10 10 1e400 0 1 20 0" << true << QRectF(0, -10, 20, 10) << QPointF(20, 0);
        QTest::newRow("huge flags read as numbers") << "M0 0 A10 10 0 1e300 -1e300 20 0" << true << QRectF(0, -10, 20, 10)
                                                    << QPointF(20, 0);
        QTest::newRow("a sweep flag 2 is set") << "M0 0 A10 10 0 0 2 20 0" << true << QRectF(0, -10, 20, 10) << QPointF(20, 0);
        QTest::newRow("a large-arc flag 2 with the sweep clear")
                << "M0 0 A10 10 0 2 0 20 0" << true << QRectF(0, 0, 20, 10) << QPointF(20, 0);
        // Flags are one digit each and need no separator: "0120,0" is flag 0, flag 1, then the
        // point 20,0.
        QTest::newRow("compact flags") << "M0 0 a10,10 0 0120,0" << true << QRectF(0, -10, 20, 10) << QPointF(20, 0);
        // After the rotation 0 come flag 1, flag 0 and the point -25,25, so the arc runs from (25,
        // 0) to (0, 25). The large arc is three quarters of a circle round (0, 0), hence bounds of
        // 50 x 50.
        QTest::newRow("compact flags with a signed point")
                << "M25 0 a25,25 0 10-25,25" << true << QRectF(-25, -25, 50, 50) << QPointF(0, 25);
        // The second group of seven numbers is another arc without a new letter, relative to the
        // end of the first at (20, 0).
        QTest::newRow("two compact arcs in a row")
                << "M0 0 a10 10 0 0 1 20 0 10 10 0 0 1 20 0" << true << QRectF(0, -10, 40, 10) << QPointF(40, 0);
        // The incomplete arc is dropped and the following command goes on from the last point,
        // here still (0, 0).
        QTest::newRow("arc cut short adds nothing") << "M0 0 A10 10 0 0 1 20 L5 5" << true << QRectF(0, 0, 5, 5)
                                                   << QPointF(5, 5);
    }
    // For text that fails, the return value alone is checked; the path's content is not part of
    // the promise.
    void pathData()
    {
        QFETCH(QString, d);
        QFETCH(bool, ok);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, lastPoint);
        QPainterPath path;
        // QStringRef points into the string and keeps no copy, so the text has to be a named
        // variable that outlives the call.
        QCOMPARE(SvgShape::parsePathData(QStringRef(&d), path), ok);
        if (!ok)
            return;
        // Arcs are approximated by cubics, so the bounds get a tolerance of 0.05.
        const QRectF b = path.boundingRect();
        QVERIFY2(near(b.left(), bounds.left(), 0.05) && near(b.top(), bounds.top(), 0.05)
                         && near(b.width(), bounds.width(), 0.05) && near(b.height(), bounds.height(), 0.05),
                 qPrintable(QString("%1 %2 %3 %4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
        QCOMPARE(path.currentPosition(), lastPoint);
    }

    void halfCircleIsTwoCubics()
    {
        QPainterPath path;
        const QString d = QStringLiteral("M0 0 A10 10 0 0 1 20 0");
        QVERIFY(SvgShape::parsePathData(QStringRef(&d), path));
        // One element for the move and three for each cubic: 1 + 2 * 3 = 7. The middle of the path
        // must also lie on the circle of radius 10 round (10, 0).
        QCOMPARE(path.elementCount(), 1 + 2 * 3);
        QVERIFY(near(QLineF(QPointF(10, 0), path.pointAtPercent(0.5)).length(), 10, 0.05));
    }

    // Radii, rotations and end points at the edges of the double range, where squares and
    // differences overflow. An infinite or NaN coordinate in the path would spoil what is later
    // computed from it.
    void extremeNumbersStayFinite_data()
    {
        QTest::addColumn<QString>("d");
        QTest::newRow("huge radii") << "M0 0 A1e308 1e308 0 1 1 1e308 -1e308";
        QTest::newRow("tiny radii far away") << "M0 0 A1e-300 1e-300 0 1 1 1e300 1e300";
        QTest::newRow("NaN text") << "M0 0 Anan nan nan 1 1 5 5";
        QTest::newRow("huge rotation") << "M0 0 A5 5 1e308 1 0 3 3";
    }
    void extremeNumbersStayFinite()
    {
        QFETCH(QString, d);
        QPainterPath path;
        // Whether the text parses does not matter here; what was appended must be finite.
        SvgShape::parsePathData(QStringRef(&d), path);
        for (int i = 0; i < path.elementCount(); ++i) {
            QVERIFY(std::isfinite(path.elementAt(i).x));
            QVERIFY(std::isfinite(path.elementAt(i).y));
        }
        // An arc may take at most four cubics, so the move and one arc make 13 elements at most.
        // This keeps odd numbers from producing a long path.
        QVERIFY(path.elementCount() <= 1 + 4 * 3);
    }

    // Elements reaching near the double range are left out of the union, which fails on them; the
    // ordinary elements beside them stay.
    void elementsBeyondReachAreLeftOut_data()
    {
        // Each element alone would stretch or break the outline, through its points, its transform
        // or its stroke width.
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("arcs to the double range")
            << QByteArray("<path d=\"M0 0 A1e400 1 1e308 1 1 1e308 -1e308 A nan 1 0 0 1 5 5\"/>");
        QTest::newRow("huge triangle") << QByteArray("<path d=\"M0 0 L1e308 0 L1e308 1e308 Z\"/>");
        QTest::newRow("huge scale")
            << QByteArray("<rect width=\"5\" height=\"5\" transform=\"scale(1e300 1e300)\"/>");
        QTest::newRow("huge stroke")
            << QByteArray("<line x1=\"0\" y1=\"0\" x2=\"4\" y2=\"4\" stroke=\"#000\" stroke-width=\"1e300\"/>");
    }
    void elementsBeyondReachAreLeftOut()
    {
        QFETCH(QByteArray, element);
        const QByteArray box = "<rect x=\"2\" y=\"3\" width=\"5\" height=\"6\"/>";
        // The square stands both before and after the odd element, so the test covers what was
        // united already as well as what follows. The bounds must be exactly the square's.
        const QByteArray document = "<svg viewBox=\"0 0 20 20\">" + box + element + box + "</svg>";
        QPainterPath outline;
        SvgShape::readData(document, outline);
        QCOMPARE(outline.boundingRect(), QRectF(2, 3, 5, 6));
    }

    // The attributes are written as name=value with semicolons between, which the test splits into
    // a map. The parsers are called directly, without a document around them.
    void elements_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QRectF>("bounds");
        // With no view box to refer to, 50% comes out as 50, so the circle reaches from 40 to 60.
        QTest::newRow("circle cx 50%") << "circle" << "cx=50%;r=10" << QRectF(40, -10, 20, 20);
        QTest::newRow("circle r 0") << "circle" << "cx=5;r=0" << QRectF();
        QTest::newRow("rect rx 10") << "rect" << "width=100;height=50;rx=10" << QRectF(0, 0, 100, 50);
        // The single 7 at the end has no partner and is dropped; the three complete points remain.
        QTest::newRow("polygon odd count") << "polygon" << "points=0,0 10,0 10,10 7" << QRectF(0, 0, 10, 10);
        QTest::newRow("line") << "line" << "x1=1;y1=2;x2=5px;y2=8" << QRectF(1, 2, 4, 6);
    }
    void elements()
    {
        QFETCH(QString, kind);
        QFETCH(QString, attributes);
        QFETCH(QRectF, bounds);
        SvgShape::Attributes map;
        for (const QString& pair : attributes.split(';')) {
            const QStringList kv = pair.split('=');
            map.insert(kv.at(0), kv.at(1));
        }
        // A kind other than circle, rect or line goes to the polygon parser, so a new kind in the
        // table needs its own branch here.
        const QPainterPath path = kind == "circle"  ? SvgShape::circlePath(map)
                                  : kind == "rect"  ? SvgShape::rectPath(map)
                                  : kind == "line"  ? SvgShape::linePath(map)
                                                    : SvgShape::polygonPath(map);
        QCOMPARE(path.boundingRect(), bounds);
    }

    // The corner of a rounded rectangle is tested by single points. The bounds would not do, as
    // they are the same with and without rounding.
    void roundedCorners_data()
    {
        QTest::addColumn<QString>("rx");
        QTest::addColumn<bool>("cornerInside");
        QTest::addColumn<QPointF>("probe");
        // The corner's arc has its centre at (10, 10). The probe is 8.5 * sqrt(2), about 12, away
        // from it, which is beyond the radius. The next probe at (4, 4) is about 8.5 away and
        // inside.
        QTest::newRow("rx 10 cuts a 10 x 10 corner") << "10" << false << QPointF(1.5, 1.5);
        QTest::newRow("rx 10 keeps beyond its corner") << "10" << true << QPointF(4, 4);
        // The radii are limited to half the sides, 50 and 25, which makes an ellipse. For the
        // probe (42 / 50)^2 + (21 / 25)^2 is about 1.41, above 1 and so outside.
        QTest::newRow("rx 80 becomes half the sides") << "80" << false << QPointF(8, 4);
        QTest::newRow("no radius is a plain rectangle") << "" << true << QPointF(0.2, 0.2);
    }
    void roundedCorners()
    {
        QFETCH(QString, rx);
        QFETCH(bool, cornerInside);
        QFETCH(QPointF, probe);
        SvgShape::Attributes map{{"width", "100"}, {"height", "50"}};
        if (!rx.isEmpty())
            map.insert("rx", rx);
        QCOMPARE(SvgShape::rectPath(map).contains(probe), cornerInside);
    }

    // Each value is applied to the point (1, 1), whose equal coordinates are both nonzero, so a
    // change to either axis shows. A value that cannot be used leaves the point in place.
    void transforms_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QPointF>("mapped");
        QTest::newRow("translate with blank") << "translate(10 20)" << QPointF(11, 21);
        QTest::newRow("translate with comma") << "translate(10,20)" << QPointF(11, 21);
        QTest::newRow("trailing blank") << "translate(10,20) " << QPointF(11, 21);
        // Relative to the centre the point is (-49, -49). A quarter turn takes it to (49, -49),
        // and adding the centre back gives (99, 1).
        QTest::newRow("rotate about a point") << "rotate(90 50 50)" << QPointF(99, 1);
        QTest::newRow("skewX 45") << "skewX(45)" << QPointF(2, 1);
        QTest::newRow("matrix") << "matrix(2 0 0 3 5 6)" << QPointF(7, 9);
        QTest::newRow("matrix passes over extra arguments") << "matrix(2 0 0 3 5 6 7 8)" << QPointF(7, 9);
        QTest::newRow("rotate passes over extra arguments") << "rotate(90 50 50 1)" << QPointF(99, 1);
        QTest::newRow("skewX passes over extra arguments") << "skewX(45 10)" << QPointF(2, 1);
        QTest::newRow("skewY passes over extra arguments") << "skewY(45 10)" << QPointF(1, 2);
        QTest::newRow("scale passes over extra arguments") << "scale(2 3 4)" << QPointF(2, 3);
        QTest::newRow("unknown name") << "wobble(3)" << QPointF(1, 1);
        QTest::newRow("empty") << "" << QPointF(1, 1);
        // The number that overflows becomes 0 and the rest still applies: (1 + 0, 1 + 2).
        QTest::newRow("overflow reads as 0") << "translate(1e400,2)" << QPointF(1, 3);
        QTest::newRow("NaN reads as 0") << "scale(nan 2)" << QPointF(0, 2);
    }
    // Transform lists against the QTransform they stand for.
    void transformLists_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QTransform>("expected");
        QTest::newRow("scale one argument") << "scale(2)" << QTransform::fromScale(2, 2);
        QTest::newRow("translate one argument") << "translate(10)" << QTransform::fromTranslate(10, 0);
        // The translation first, then the scale: (1, 1) goes to (82, 42).
        QTest::newRow("scale then translate") << "scale(2) translate(40,20)" << QTransform(2, 0, 0, 2, 80, 40);
        // The reverse order of the row before: the scale acts first and the shift is not doubled,
        // so (1, 1) goes to (42, 22).
        QTest::newRow("commas between") << "translate(40,20),scale(2)" << QTransform(2, 0, 0, 2, 40, 20);
        QTest::newRow("no separator") << "translate(5)scale(3 2)" << QTransform(3, 0, 0, 2, 5, 0);
        QTest::newRow("matrix then translate") << "matrix(1 0 0 1 5 6) translate(1 1)" << QTransform(1, 0, 0, 1, 6, 7);
        // The scale acts first, then the quarter turn about (10, 0). Together (x, y) goes to (10 -
        // 2y, 2x - 10).
        QTest::newRow("rotate about a point then scale")
                << "rotate(90 10 0) scale(2)" << QTransform(0, 2, -2, 0, 10, -10);
        // A list counts as a whole. After a bad function the good ones before it are dropped too,
        // and the result is the identity. The unclosed list and the product that overflows, 1e300
        // * 1e300, end the same way.
        QTest::newRow("one bad function maps nothing") << "scale(2) wobble(1)" << QTransform();
        QTest::newRow("translate passes over extra arguments") << "translate(1 2 3)" << QTransform::fromTranslate(1, 2);
        QTest::newRow("extra arguments in a list") << "matrix(1 0 0 1 5 6 7) rotate(90 0 0 1)"
                                                   << QTransform(0, 1, -1, 0, 5, 6);
        QTest::newRow("unclosed maps nothing") << "scale(2) translate(4" << QTransform();
        QTest::newRow("overflow maps nothing") << "scale(1e300) scale(1e300)" << QTransform();
    }
    void transformLists()
    {
        QFETCH(QString, value);
        QFETCH(QTransform, expected);
        const QTransform t = SvgShape::parseTransform(value);
        // The comparison covers all the matrix entries, so a wrong term cannot hide as it might
        // when a single point is mapped.
        QVERIFY2(qFuzzyCompare(t, expected), qPrintable(QString("%1 %2 %3 %4 %5 %6")
                                                                .arg(t.m11()).arg(t.m12()).arg(t.m21())
                                                                .arg(t.m22()).arg(t.dx()).arg(t.dy())));
    }

    // Small files read by both readers: a point that must be filled and one that must not.
    // A side above 0 but under half a pixel is no size: the picture reader and the shape reader
    // both refuse the drawing, box or none.
    void tinySidesInBothReaders_data()
    {
        // One tiny side is enough, in px or another unit: 0.001 inch is about a tenth of a unit.
        // The row with a view box shows that the box does not rescue such a root.
        QTest::addColumn<QByteArray>("root");
        QTest::newRow("1e-300 without a box") << QByteArray("width=\"1e-300\" height=\"1e-300\"");
        QTest::newRow("1e-300 with a box") << QByteArray("width=\"1e-300\" height=\"1e-300\" viewBox=\"0 0 10 10\"");
        QTest::newRow("1e-300px wide") << QByteArray("width=\"1e-300px\" height=\"10\"");
        QTest::newRow("0.001in high") << QByteArray("width=\"10\" height=\"0.001in\"");
    }
    // Runs the same bytes through the shape reader, from memory and from a file, and through the
    // picture reader. All have to refuse, with the same error key, so that a drawing does not load
    // in one place and fail in another.
    void tinySidesInBothReaders()
    {
        QFETCH(QByteArray, root);
        const QByteArray bytes = svg("<rect width=\"10\" height=\"10\"/>", root);
        QPainterPath outline;
        QString text;
        QCOMPARE(SvgShape::readData(bytes, outline, &text), QSizeF(-1, -1));
        QVERIFY(outline.isEmpty());
        QCOMPARE(text, QStringLiteral("image/decodefailed"));
        const QString path = put(QStringLiteral("tiny.svg"), bytes);
        QCOMPARE(SvgShape::readFile(path, outline), QSizeF(-1, -1));
        IMG::Image picture(path);
        QVERIFY(picture.isNull());
        QCOMPARE(picture.errorText(), QStringLiteral("image/decodefailed"));
    }

    // Every document is read by the full reader and by the quick scan. "body" has to be inside the
    // outline and "hole" outside it.
    void geometryInBothReaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QPointF>("body");
        QTest::addColumn<QPointF>("hole");
        // Both squares run in the same direction. Under the nonzero rule the middle is wound twice
        // and filled; under evenodd it is a hole. The two rules thus differ at (50, 50).
        const QByteArray ring = "M0 0H100V100H0z M25 25H75V75H25z";
        QTest::newRow("evenodd ring attribute")
                << svg("<path fill-rule=\"evenodd\" d=\"" + ring + "\"/>") << QPointF(10, 50) << QPointF(50, 50);
        QTest::newRow("evenodd ring in style")
                << svg("<path style=\"fill: #000; fill-rule: evenodd\" d=\"" + ring + "\"/>") << QPointF(10, 50)
                << QPointF(50, 50);
        QTest::newRow("evenodd from the group")
                << svg("<g fill-rule=\"evenodd\"><path d=\"" + ring + "\"/></g>") << QPointF(10, 50) << QPointF(50, 50);
        // The same direction under nonzero fills the middle; the hole probe lies outside.
        QTest::newRow("nonzero same-direction ring")
                << svg("<path fill-rule=\"nonzero\" d=\"" + ring + "\"/>") << QPointF(50, 50) << QPointF(150, 50);
        // Elements with different rules share one outline. The first ring keeps its filled middle
        // while the second, shifted by 200, keeps its hole at (250, 50), so the rule has to be
        // settled for each element before uniting.
        QTest::newRow("nonzero ring beside an evenodd one")
                << svg("<path d=\"" + ring + "\"/><path fill-rule=\"evenodd\" transform=\"translate(200)\" d=\"" + ring +
                       "\"/>")
                << QPointF(50, 50) << QPointF(250, 50);
        QTest::newRow("compact arc flags")
                << svg("<path d=\"M25 0 a25,25 0 10-25,25 L25 25z\"/>") << QPointF(10, 10) << QPointF(40, 40);
        QTest::newRow("comma view box")
                << svg("<rect x=\"10\" y=\"10\" width=\"10\" height=\"10\"/>", "viewBox=\"10,10,50,50\"")
                << QPointF(5, 5) << QPointF(15, 15);
        // Translated first, then doubled: the square 0..10 lands on 80..100 x 40..60.
        QTest::newRow("transformed path")
                << svg("<path transform=\"scale(2) translate(40,20)\" d=\"M0 0H10V10H0z\"/>") << QPointF(90, 50)
                << QPointF(5, 5);
        // The child's scale acts first and the group's shift second, so the square ends up at 100
        // to 120 by 0 to 20.
        QTest::newRow("transformed group")
                << svg("<g transform=\"translate(100)\"><rect transform=\"scale(2)\" width=\"10\" height=\"10\"/></g>")
                << QPointF(115, 15) << QPointF(5, 5);
        // (7, 5) lies in both squares. If the paths were merely joined under the odd-even rule,
        // the overlap would turn into a hole.
        QTest::newRow("overlapping elements stay filled")
                << svg("<rect width=\"10\" height=\"10\"/><rect x=\"5\" width=\"10\" height=\"10\"/>")
                << QPointF(7, 5) << QPointF(20, 5);
    }
    void geometryInBothReaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QPointF, body);
        QFETCH(QPointF, hole);
        QPainterPath full;
        // A refused document has the width -1; a drawing without a size has 0 and passes.
        QVERIFY(SvgShape::readData(bytes, full).width() >= 0);
        QVERIFY(full.contains(body));
        QVERIFY(!full.contains(hole));
        QPainterPath scanned = SvgShape::scanData(bytes);
        // The quick scan has no view box: compare in the file's own coordinates.
        if (QByteArray(QTest::currentDataTag()) == "comma view box")
            scanned.translate(-10, -10);
        QVERIFY(scanned.contains(body));
        QVERIFY(!scanned.contains(hole));
    }

    void transforms()
    {
        QFETCH(QString, value);
        QFETCH(QPointF, mapped);
        const QPointF p = SvgShape::parseTransform(value).map(QPointF(1, 1));
        // The tiny tolerance absorbs the rounding of sine and cosine in the rotations.
        QVERIFY2(near(p.x(), mapped.x(), 1e-9) && near(p.y(), mapped.y(), 1e-9),
                 qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
    }

    // The quick scan works on shapes alone: it takes the geometry of elements and their transforms
    // and ignores how they are painted. Its results therefore differ from the full reader's in
    // some rows.
    void quickScan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("expectedArea");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("two paths on one line")
                << QByteArray("<svg><path d=\"M0 0H10V10H0z\"/><path d=\"M20 0H30V10H20z\"/></svg>") << 200.0
                << QRectF(0, 0, 30, 10);
        QTest::newRow("overlap is filled")
                << QByteArray("<svg><rect width=\"10\" height=\"10\"/><rect x=\"5\" width=\"10\" height=\"10\"/></svg>")
                << 150.0 << QRectF(0, 0, 15, 10);
        // The scan does not look at the paint, so the unfilled square still counts. The full
        // reader leaves such an element out.
        QTest::newRow("transform applied, fill none ignored")
                << QByteArray("<svg><rect width=\"10\" height=\"10\" fill=\"none\" transform=\"translate(50,0)\"/></svg>")
                << 100.0 << QRectF(50, 0, 10, 10);
        // The scan reads attributes in double quotes; here the single-quoted square has no size
        // for it, and a line encloses nothing.
        QTest::newRow("lines and single quotes give nothing")
                << QByteArray("<svg><line x1=\"0\" x2=\"5\"/><rect width='10' height='10'/></svg>") << 0.0 << QRectF();
        // Containers drawn only through references: what they hold is passed over, nested or not.
        const QByteArray drawn = "<rect width=\"10\" height=\"10\"/>";
        // Placed far to the right, so that a square leaking out of a container would widen the
        // bounds to 110 as well as add to the area.
        const QByteArray away = "<rect x=\"100\" width=\"10\" height=\"10\"/>";
        for (const char* container : {"defs", "clipPath", "mask", "symbol", "pattern", "marker"}) {
            const QByteArray open = "<" + QByteArray(container) + " id=\"c\">", close = "</" + QByteArray(container) + ">";
            QTest::addRow("%s is not drawn", container)
                    << "<svg>" + open + away + "<g>" + away + "</g>" + close + drawn + "</svg>" << 100.0 << QRectF(0, 0, 10, 10);
        }
        // The scan has to count the levels. If the first closing tag ended the skipping, the
        // second hidden square would be drawn.
        QTest::newRow("nested defs end at their own end")
                << "<svg><defs><defs>" + away + "</defs>" + away + "</defs>" + drawn + "</svg>" << 100.0 << QRectF(0, 0, 10, 10);
        QTest::newRow("a clip path inside defs, then a group after")
                << "<svg><defs><clipPath id=\"k\">" + away + "</clipPath></defs><g transform=\"translate(5,0)\">" + drawn
                           + "</g></svg>"
                << 100.0 << QRectF(5, 0, 10, 10);
        // The self-closing tag has no end tag. Counted as an opening, it would hide the rest of
        // the drawing.
        QTest::newRow("an empty defs hides nothing") << "<svg><defs/>" + drawn + "</svg>" << 100.0 << QRectF(0, 0, 10, 10);
        // A nested drawing places its view box into its own rectangle, and its end closes only it.
        QTest::newRow("nested svg placed, then its group goes on")
                << "<svg><g transform=\"translate(100,0)\"><svg x=\"20\" width=\"20\" height=\"20\" viewBox=\"0 0 10 10\">"
                           + drawn + "</svg>" + drawn + "</g></svg>"
                << 500.0 << QRectF(100, 0, 40, 20);
        // The smaller factor counts: 40 / 10 = 4 across but 20 / 10 = 2 down, so the square
        // becomes 20 x 20. The 20 units left over are shared, which starts it at 10.
        QTest::newRow("nested svg fits its view box whole and centred")
                << "<svg><svg width=\"40\" height=\"20\" viewBox=\"0 0 10 10\">" + drawn + "</svg></svg>" << 400.0
                << QRectF(10, 0, 20, 20);
        // Here each axis has its own factor, 4 and 2, and the square fills the whole 40 x 20
        // rectangle.
        QTest::newRow("nested svg stretched without aspect")
                << "<svg><svg width=\"40\" height=\"20\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\">" + drawn
                           + "</svg></svg>"
                << 800.0 << QRectF(0, 0, 40, 20);
    }
    void quickScan()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, expectedArea);
        QFETCH(QRectF, bounds);
        const QPainterPath outline = SvgShape::scanFile(put(QStringLiteral("scan.svg"), bytes));
        QCOMPARE(outline.boundingRect(), bounds);
        QVERIFY(near(area(outline), expectedArea, 1));
    }

    // Blanks round the equals sign are allowed, the later of two equal names wins, and a name
    // without a quoted value is not entered.
    void scanAttributes()
    {
        const SvgShape::Attributes map = SvgShape::scanAttributes(QStringLiteral(" a = \"1\" b=\"x y\" a=\"2\" c="));
        QCOMPARE(map.value("a"), QStringLiteral("2"));
        QCOMPARE(map.value("b"), QStringLiteral("x y"));
        QVERIFY(!map.contains("c"));
    }

    // Files are read whole up to the bound and refused one byte past it.
    void boundedFileReadsWholeFilesUpToTheBound_data()
    {
        // The sizes stand at the places where a read loop can go wrong: no data, less than one
        // block, several blocks with a remainder, exactly the bound, and one byte more.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << qint64(0) << true;
        QTest::newRow("small") << qint64(37) << true;
        QTest::newRow("past one read") << qint64(200 * 1024 + 3) << true;
        QTest::newRow("at the bound") << SvgShape::MaxFileSize << true;
        QTest::newRow("past the bound") << SvgShape::MaxFileSize + 1 << false;
    }
    void boundedFileReadsWholeFilesUpToTheBound()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QByteArray content(int(size), Qt::Uninitialized);
        // The pattern repeats after 23 bytes, which does not divide a block size that is a power
        // of two, so a lost or repeated block shows up in the comparison.
        for (int i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 23);
        const QString path = m_dir.filePath(QStringLiteral("bounded.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), size);
        // Closed before reading, as otherwise the last bytes could still sit in the write buffer.
        file.close();
        const QByteArray bytes = SvgShape::readBoundedFile(path);
        // Null and empty differ here: an empty file gives an empty array that is not null, and
        // null stands for a refusal.
        QCOMPARE(bytes.isNull(), !read);
        if (read)
            QVERIFY(bytes == content);
    }

    // Paths that open but are not plain files. The device would deliver bytes without end, so it
    // has to be recognised before it is read.
    void specialFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("folder") << "/tmp";
        QTest::newRow("missing") << "/nonexistent/x.svg";
    }
    void specialFilesAreNotRead()
    {
        QFETCH(QString, path);
        QPainterPath outline;
        QCOMPARE(SvgShape::readFile(path, outline), QSizeF(-1, -1));
        QVERIFY(SvgShape::scanFile(path).isEmpty());
        // VectorShape meets the same paths through load() and through a state string. Both have to
        // leave an empty shape and return, since a saved document may name any path.
        VectorShape shape;
        shape.load(path);
        QVERIFY(shape.outline.isEmpty());
        shape.restoreState("filePath=" + QString::fromLatin1(QUrl::toPercentEncoding(path)));
        QCOMPARE(shape.size(), QSizeF(0, 0));
    }

    // Composites.
    void compositeFitsIntoWiderRectangles()
    {
        put("left.svg", "<svg><rect width=\"10\" height=\"20\"/></svg>");
        put("right.svg", "<svg><rect x=\"3\" y=\"4\" width=\"10\" height=\"20\"/></svg>");
        const QString path = put("arrow.csvg", R"({"type": "left-right", "spacing": 0.5,
            "left": {"file": "left.svg"}, "right": {"file": "right.svg"}})");
        VectorShape shape;
        shape.load(path);
        QVERIFY(shape.isLeftRight());
        // The parts are 10 wide each and the spacing of 0.5 comes out as a gap of 10, so the whole
        // is 30. The right part is moved to its place whatever offset its own drawing has.
        QCOMPARE(shape.size(), QSizeF(30, 20));
        QCOMPARE(shape.spacing, 10.0);
        // In a relatively wider rectangle the parts keep their proportions and the gap takes up
        // the rest: at 60 x 20 the parts cover 0 to 10 and 50 to 60. The probes lie one unit on
        // either side of those edges.
        const QPainterPath wide = shape.pathInRect(QRectF(0, 0, 60, 20));
        QCOMPARE(wide.boundingRect(), QRectF(0, 0, 60, 20));
        QVERIFY(wide.contains(QPointF(9, 10)));
        QVERIFY(!wide.contains(QPointF(11, 10)));
        QVERIFY(!wide.contains(QPointF(49, 10)));
        QVERIFY(wide.contains(QPointF(51, 10)));
        // Relatively narrower: squeezed as a whole.
        const QPainterPath narrow = shape.pathInRect(QRectF(0, 0, 15, 20));
        QCOMPARE(narrow.boundingRect(), QRectF(0, 0, 15, 20));
        // 30 units squeezed into 15 halve everything across, so the left part ends at 5 and its
        // gap begins there.
        QVERIFY(narrow.contains(QPointF(4.5, 10)));
        QVERIFY(!narrow.contains(QPointF(5.5, 10)));
        // A mirror keeps the size and mirrors the fitted outline.
        put("uneven-l.svg", "<svg><rect width=\"10\" height=\"20\"/></svg>");
        put("uneven-r.svg", "<svg><rect width=\"20\" height=\"20\"/></svg>");
        VectorShape uneven;
        uneven.load(put("uneven.csvg", R"({"type": "left-right", "left": {"file": "uneven-l.svg"},
            "right": {"file": "uneven-r.svg"}})"));
        // Fitted to 60, the parts cover 0 to 10 and 40 to 60; mirrored they cover 0 to 20 and 50
        // to 60. Parts of different widths are needed here, as equal ones would look the same
        // either way.
        uneven.applyTransform(QTransform::fromScale(-1, 1));
        QCOMPARE(uneven.size(), QSizeF(30, 20));
        const QPainterPath mirrored = uneven.pathInRect(QRectF(0, 0, 60, 20));
        QVERIFY(mirrored.contains(QPointF(15, 10)));
        QVERIFY(!mirrored.contains(QPointF(25, 10)));
        QVERIFY(mirrored.contains(QPointF(55, 10)));
    }

    // Each part of the result is 10 wide, so bounds 20 wide mean that both were read and 10 wide
    // that one was left out. A part that may not be read does not spoil the other.
    void compositeParts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("lower left part is centred")
                << QByteArray(R"({"type": "left-right", "left": {"file": "p10.svg"}, "right": {"file": "p20.svg"}})")
                << QRectF(0, 0, 20, 20);
        // Mirroring takes the part to -10 to 0; it is moved back so that the composite still
        // begins at 0.
        QTest::newRow("mirrored part still starts at 0")
                << QByteArray(R"({"type": "left-right", "left": {"file": "p20.svg", "transform": "mirror"}, "right": {"file": "p20.svg"}})")
                << QRectF(0, 0, 20, 20);
        QTest::newRow("other type is empty")
                << QByteArray(R"({"type": "top-bottom", "left": {"file": "p20.svg"}, "right": {"file": "p20.svg"}})") << QRectF();
        QTest::newRow("part climbing out of the folder is not read")
                << QByteArray(R"({"type": "left-right", "left": {"file": "../outside.svg"}, "right": {"file": "p20.svg"}})")
                << QRectF(0, 0, 10, 20);
        QTest::newRow("absolute part is not read")
                << QByteArray(R"({"type": "left-right", "left": {"file": "/dev/zero"}, "right": {"file": "p20.svg"}})")
                << QRectF(0, 0, 10, 20);
        // The name looks harmless but the link leads outside, so the target counts and not the
        // spelling. The row after it shows that links as such are allowed.
        QTest::newRow("part linked out of the folder is not read")
                << QByteArray(R"({"type": "left-right", "left": {"file": "out-link.svg"}, "right": {"file": "p20.svg"}})")
                << QRectF(0, 0, 10, 20);
        QTest::newRow("part linked inside the folder is read")
                << QByteArray(R"({"type": "left-right", "left": {"file": "in-link.svg"}, "right": {"file": "p20.svg"}})")
                << QRectF(0, 0, 20, 20);
        QTest::newRow("no JSON") << QByteArray("left-right") << QRectF();
    }
    void compositeParts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QRectF, bounds);
        QTemporaryDir root;
        // The composite lives in a subfolder, so that a file can lie outside its folder and still
        // inside the temporary one.
        QVERIFY(QDir(root.path()).mkdir("shapes"));
        const QString folder = root.filePath("shapes");
        // With 50 x 50 it is larger than the allowed parts, so reading it would change the bounds
        // at once.
        writeFile(root.filePath("outside.svg"), "<svg><rect width=\"50\" height=\"50\"/></svg>");
        writeFile(folder + "/p10.svg", "<svg><rect x=\"7\" width=\"10\" height=\"10\"/></svg>");
        writeFile(folder + "/p20.svg", "<svg><rect width=\"10\" height=\"20\"/></svg>");
        writeFile(folder + "/c.csvg", json);
        QVERIFY(QFile::link(root.filePath("outside.svg"), folder + "/out-link.svg"));
        QVERIFY(QFile::link(folder + "/p20.svg", folder + "/in-link.svg"));
        VectorShape shape;
        shape.load(folder + "/c.csvg");
        QCOMPARE(shape.outline.boundingRect(), bounds);
        // The bounds of the whole cannot show where the lower part sits. It is 10 high beside one
        // of 20, so it starts at (20 - 10) / 2 = 5, and its own offset of 7 is gone.
        if (QTest::currentDataTag() == QByteArray("lower left part is centred"))
            QCOMPARE(shape.leftPart.boundingRect(), QRectF(0, 5, 10, 10));
        if (bounds.isNull())
            QCOMPARE(shape.size(), QSizeF(0, 0));
    }

    // Loads the composite by a bare file name, so its folder has to be worked out from the current
    // directory before the parts can be found.
    void relativeCompositeReadsItsParts()
    {
        put("rel-l.svg", "<svg><rect width=\"10\" height=\"20\"/></svg>");
        put("rel.csvg", R"({"type": "left-right", "left": {"file": "rel-l.svg"}, "right": {"file": "rel-l.svg"}})");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        VectorShape shape;
        shape.load("rel.csvg");
        // The current directory belongs to the whole process. It is put back before the check, as
        // a failed check returns at once and would leave later tests in the wrong folder.
        QDir::setCurrent(before);
        QCOMPARE(shape.size(), QSizeF(20, 20));
    }

    // There is no content to read, yet the shape counts as a left-right one, which leaves the file
    // name to decide. Fitting it into a rectangle must give an empty path and not divide by its
    // zero size.
    void missingCompositeIsEmpty()
    {
        VectorShape shape;
        shape.load(m_dir.filePath("missing.csvg"));
        QVERIFY(shape.isLeftRight());
        QCOMPARE(shape.size(), QSizeF(0, 0));
        QVERIFY(shape.pathInRect(QRectF(0, 0, 100, 10)).isEmpty());
    }

    // The state is a query string: the path, then the nine matrix entries row by row, both
    // percent-encoded. The file need not exist, since the path is stored as given.
    void stateString()
    {
        VectorShape shape;
        shape.load("C:/a b.svg");
        const QString state = shape.saveState();
        QCOMPARE(state, QStringLiteral("filePath=C%3A%2Fa%20b.svg&transform=1%2C0%2C0%2C0%2C1%2C0%2C0%2C0%2C1"));
        VectorShape restored;
        restored.restoreState(state);
        QCOMPARE(restored.filePath, QStringLiteral("C:/a b.svg"));
        QVERIFY(restored.transform.isIdentity());
        // A mirror changes the first entry alone, from 1 to -1.
        shape.applyTransform(QTransform::fromScale(-1, 1));
        QCOMPARE(QUrl::fromPercentEncoding(shape.saveState().toUtf8()),
                 QStringLiteral("filePath=C:/a b.svg&transform=-1,0,0,0,1,0,0,0,1"));
        restored.restoreState(shape.saveState());
        QCOMPARE(restored.transform, shape.transform);
        // Three numbers are no matrix. The shape held the mirror until now, so the identity shows
        // that an unreadable transform resets it and does not keep the old one.
        restored.restoreState("filePath=x.svg&transform=1,2,3");
        QVERIFY(restored.transform.isIdentity());
    }

    // Restoring also reads the file. The fifth matrix entry of -1 flips the triangle to -10 to 0
    // vertically, which the transformed outline shows, while the size stays positive.
    void stateStringReadsTheShape()
    {
        const QString path = put("tri.svg", "<svg><polygon points=\"0,0 10,0 10,10\"/></svg>");
        VectorShape shape;
        shape.restoreState("filePath=" + QString::fromLatin1(QUrl::toPercentEncoding(path)) + "&transform=1%2C0%2C0%2C0%2C-1%2C0%2C0%2C0%2C1");
        QCOMPARE(shape.size(), QSizeF(10, 10));
        QCOMPARE(shape.transformedOutline.boundingRect(), QRectF(0, -10, 10, 10));
    }

    // A name ending in -f before the extension marks a filled shape, for both extensions. The
    // letter's case matters: -F is still an outline.
    void outlineFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outline");
        QTest::newRow("fill svg") << "star-f.svg" << false;
        QTest::newRow("fill csvg") << "arrow-f.csvg" << false;
        QTest::newRow("upper-case F") << "star-F.svg" << true;
        QTest::newRow("plain") << "star.svg" << true;
    }
    void outlineFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, outline);
        QCOMPARE(VectorShape::isOutlineFile(name), outline);
    }
};

// Supplies main(), which runs the slots of the class. The moc output is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSvgShape)
#include "tst_svgshape.moc"
