#include "editor/distort/FilterStretchWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QtTest>

#include <limits>

namespace {

// The red channel tells the column third, the green channel the row third.
QImage gridPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(40 + 80 * (3 * x / w), 40 + 80 * (3 * y / h), 7, 255));
    return image;
}

// The guides where the band first puts them on an image of org size, as lines at rows top and
// bottom and columns left and right of the guide image.
QVariantMap guideMap(const QSizeF& org, double top, double bottom, double left, double right)
{
    const QPointF center(org.width() / 2.0, org.height() / 2.0);
    QVariantMap guides;
    guides.insert(QStringLiteral("rect"), QRectF(-center, org));
    guides.insert(QStringLiteral("center"), center);
    guides.insert(QStringLiteral("bottomPoint"), center.y() - top);
    guides.insert(QStringLiteral("topPoint"), center.y() - bottom);
    guides.insert(QStringLiteral("rightPoint"), center.x() - left);
    guides.insert(QStringLiteral("leftPoint"), center.x() - right);
    return guides;
}

QVariantMap stretchParameters(const QSize& org, const QVariantMap& guides, double vertical, double horizontal)
{
    QVariantMap p;
    p.insert(QStringLiteral("mode"), QStringLiteral("Stretch"));
    p.insert(QStringLiteral("angle"), 0);
    p.insert(QStringLiteral("verticalScale"), vertical);
    p.insert(QStringLiteral("horizontalScale"), horizontal);
    p.insert(QStringLiteral("orgRect"), QRect(QPoint(0, 0), org));
    p.insert(QStringLiteral("stretchParameters"), guides);
    return p;
}

QList<double> edges(const QVariantMap& strips, const char* pattern)
{
    QList<double> list;
    for (int i = 0; i < 4; ++i)
        list << strips.value(QString::fromLatin1(pattern).arg(i)).toDouble();
    return list;
}

using Edges = QList<double>;

} // namespace

class TestStretchWorker : public QObject {
    Q_OBJECT

private slots:
    void stripEdges_data();
    void stripEdges();
    void repeatedRunsDoNotDrift();
    void lastDraggedGuideMovesByUnscaledPixels();
    void stretchesMiddleAndCopiesBorders();
    void shrinksAtLeastScale();
    void emptyMapScalesWholeImage();
    void outsideValuesStayInside_data();
    void outsideValuesStayInside();
    void replaysThroughMacroTable();
};

void TestStretchWorker::stripEdges_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("dstSize");
    QTest::addColumn<Edges>("srcy");
    QTest::addColumn<Edges>("dsty");
    QTest::addColumn<Edges>("srcx");
    QTest::addColumn<Edges>("dstx");

    const QSize org(600, 300);
    QTest::newRow("both scales 100") << org << stretchParameters(org, guideMap(org, 100, 200, 200, 400), 100, 100)
                                     << org << Edges{0, 100, 199, 300} << Edges{0, 100, 200, 300}
                                     << Edges{0, 200, 399, 600} << Edges{0, 200, 400, 600};
    QTest::newRow("worked example") << org << stretchParameters(org, guideMap(org, 100, 200, 200, 400), 200, 100)
                                    << QSize(600, 400) << Edges{0, 100, 199, 300} << Edges{0, 100, 300, 400}
                                    << Edges{0, 200, 399, 600} << Edges{0, 200, 400, 600};
    // Guides 2 pixels apart still leave a middle of 7 rows and columns.
    QTest::newRow("guides too close") << org << stretchParameters(org, guideMap(org, 100, 102, 200, 201), 100, 100)
                                      << org << Edges{0, 100, 106, 300} << Edges{0, 100, 107, 300}
                                      << Edges{0, 200, 206, 600} << Edges{0, 200, 207, 600};
    // An upper guide dragged onto the bottom edge stops 6 rows above it; so does a left guide.
    QTest::newRow("upper guide at bottom") << org << stretchParameters(org, guideMap(org, 300, 300, 600, 600), 100, 100)
                                           << org << Edges{0, 294, 300, 300} << Edges{0, 294, 301, 300}
                                           << Edges{0, 594, 600, 600} << Edges{0, 594, 601, 600};
    // Guides placed on a half-size preview cover the same parts of the full image.
    const QSize half(300, 150);
    QTest::newRow("preview to full image") << org << stretchParameters(half, guideMap(half, 50, 100, 100, 200), 100, 100)
                                           << org << Edges{0, 100, 198, 300} << Edges{0, 100, 199, 300}
                                           << Edges{0, 200, 398, 600} << Edges{0, 200, 399, 600};
}

void TestStretchWorker::stripEdges()
{
    QFETCH(QSize, image);
    QFETCH(QVariantMap, parameters);
    const QVariantMap strips = FilterStretchWorker::computeStrips(QImage(image, QImage::Format_ARGB32_Premultiplied), parameters);
    QCOMPARE(strips.value(QStringLiteral("srcSize")).toSize(), image);
    QTEST(strips.value(QStringLiteral("dstSize")).toSize(), "dstSize");
    QTEST(edges(strips, "srcy%1"), "srcy");
    QTEST(edges(strips, "dsty%1"), "dsty");
    QTEST(edges(strips, "srcx%1"), "srcx");
    QTEST(edges(strips, "dstx%1"), "dstx");

    const QImage result = FilterStretchWorker().process(gridPhoto(image.width(), image.height()), parameters, 0, 100);
    QTEST(result.size(), "dstSize");
}

void TestStretchWorker::repeatedRunsDoNotDrift()
{
    const QSize org(600, 300);
    const QImage image(org, QImage::Format_ARGB32_Premultiplied);
    const QVariantMap first = FilterStretchWorker::computeStrips(image, stretchParameters(org, guideMap(org, 100, 200, 200, 400), 200, 100));

    // The band put onto the result's strips: rows 100 and 300, columns 200 and 400 of 600 x 400.
    const QSizeF shown(600, 400);
    const QVariantMap again = FilterStretchWorker::computeStrips(image, stretchParameters(org, guideMap(shown, 100, 300, 200, 400), 200, 100));
    QCOMPARE(edges(again, "srcy%1"), edges(first, "srcy%1"));
    QCOMPARE(edges(again, "srcx%1"), edges(first, "srcx%1"));
    QCOMPARE(again.value(QStringLiteral("dstSize")), first.value(QStringLiteral("dstSize")));
}

void TestStretchWorker::lastDraggedGuideMovesByUnscaledPixels()
{
    const QSize org(600, 300);
    const QImage image(org, QImage::Format_ARGB32_Premultiplied);
    QVariantMap guides = guideMap(org, 130, 200, 200, 400);
    const double before = guides.value(QStringLiteral("bottomPoint")).toDouble() + 30;
    const double plain = edges(FilterStretchWorker::computeStrips(image, stretchParameters(org, guides, 150, 100)), "srcy%1")[1];
    QCOMPARE(plain, 130.0);

    guides.insert(QStringLiteral("lastHandle"), 1);
    guides.insert(QStringLiteral("lastPoint"), before);
    const QVariantMap strips = FilterStretchWorker::computeStrips(image, stretchParameters(org, guides, 150, 100));
    QCOMPARE(edges(strips, "srcy%1")[1], 120.0);

    // A guide moved outwards was never inside the scaled strip: taken as it is.
    guides.insert(QStringLiteral("lastPoint"), before - 60);
    QCOMPARE(edges(FilterStretchWorker::computeStrips(image, stretchParameters(org, guides, 150, 100)), "srcy%1")[1], 130.0);

    // The same for the right guide dragged 30 pixels to the left at 150 %.
    QVariantMap columns = guideMap(org, 100, 200, 200, 370);
    columns.insert(QStringLiteral("lastHandle"), 4);
    columns.insert(QStringLiteral("lastPoint"), columns.value(QStringLiteral("leftPoint")).toDouble() - 30);
    QCOMPARE(edges(FilterStretchWorker::computeStrips(image, stretchParameters(org, columns, 100, 150)), "srcx%1")[2], 379.0);
}

void TestStretchWorker::stretchesMiddleAndCopiesBorders()
{
    const QImage source = gridPhoto(600, 300);
    const QVariantMap p = stretchParameters(source.size(), guideMap(source.size(), 100, 200, 200, 400), 200, 100);
    const QImage result = FilterStretchWorker().process(source, p, 0, 100);
    QCOMPARE(result.size(), QSize(600, 400));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);

    // The corner strip above and left of the middle is an unchanged copy.
    QCOMPARE(result.copy(0, 0, 200, 100), source.copy(0, 0, 200, 100));
    for (int x : {0, 150, 250, 399, 450, 599})
        QCOMPARE(result.pixel(x, 50), source.pixel(x, 50));
    // The middle row third now spans twice its height; the lower third follows below it.
    for (int y : {110, 200, 290})
        QCOMPARE(qGreen(result.pixel(50, y)), 120);
    for (int y : {310, 399})
        QCOMPARE(qGreen(result.pixel(50, y)), 200);
    // Columns are untouched at 100 %.
    for (int x : {0, 150, 250, 399, 450, 599})
        QCOMPARE(qRed(result.pixel(x, 250)), qRed(source.pixel(x, 150)));
    QCOMPARE(qAlpha(result.pixel(599, 399)), 255);
}

void TestStretchWorker::shrinksAtLeastScale()
{
    const QImage source = gridPhoto(600, 300);
    const QVariantMap p = stretchParameters(source.size(), guideMap(source.size(), 100, 200, 200, 400), 30, 30);
    const QImage result = FilterStretchWorker().process(source, p, 0, 100);
    // Middles of 100 rows and 200 columns shrink to 30 and 60.
    QCOMPARE(result.size(), QSize(600 - 140, 300 - 70));
    QCOMPARE(result.copy(0, 0, 200, 100), source.copy(0, 0, 200, 100));
    QCOMPARE(qGreen(result.pixel(10, 115)), 120);
    QCOMPARE(qRed(result.pixel(230, 10)), 120);
    QCOMPARE(qGreen(result.pixel(10, 200)), 200);
    QCOMPARE(qRed(result.pixel(400, 10)), 200);
}

void TestStretchWorker::emptyMapScalesWholeImage()
{
    const QImage source = gridPhoto(600, 300);
    QVariantMap p = stretchParameters(source.size(), QVariantMap(), 150, 50);
    const QVariantMap strips = FilterStretchWorker::computeStrips(source, p);
    QCOMPARE(edges(strips, "srcy%1"), (Edges{0, 0, 299, 300}));
    QCOMPARE(edges(strips, "srcx%1"), (Edges{0, 0, 599, 600}));
    const QImage result = FilterStretchWorker().process(source, p, 0, 100);
    QCOMPARE(result.size(), QSize(300, 450));
    QCOMPARE(qGreen(result.pixel(150, 75)), 40);
    QCOMPARE(qGreen(result.pixel(150, 225)), 120);
    QCOMPARE(qRed(result.pixel(150, 225)), 120);
    QCOMPARE(qGreen(result.pixel(150, 380)), 200);
}

void TestStretchWorker::outsideValuesStayInside_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("dstSize");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QSize org(60, 30);
    QVariantMap wild = guideMap(org, 10, 20, 20, 40);
    wild.insert(QStringLiteral("bottomPoint"), nan);
    wild.insert(QStringLiteral("topPoint"), inf);
    wild.insert(QStringLiteral("rightPoint"), -1e300);
    wild.insert(QStringLiteral("leftPoint"), 1e300);
    wild.insert(QStringLiteral("rect"), QRectF(-1e300, -1e300, 2e300, 2e300));
    wild.insert(QStringLiteral("lastHandle"), 1);
    wild.insert(QStringLiteral("lastPoint"), inf);
    // Scales are kept in the panel's 30..200 %; what is no number reads as 0 and so as 30 %.
    QTest::newRow("scales beyond range") << org << stretchParameters(org, QVariantMap(), 1e9, -5) << QSize(18, 60);
    QTest::newRow("scales not numbers") << org << stretchParameters(org, QVariantMap(), nan, inf) << QSize(18, 9);
    QTest::newRow("guides not numbers") << org << stretchParameters(org, wild, 100, 100) << org;
    // A map without scales, as a panel hands back before anything was set, changes nothing.
    QVariantMap noScales = stretchParameters(org, guideMap(org, 10, 20, 20, 40), 100, 100);
    noScales.remove(QStringLiteral("verticalScale"));
    noScales.remove(QStringLiteral("horizontalScale"));
    QTest::newRow("scales missing") << org << noScales << org;
    QTest::newRow("empty map") << org << QVariantMap() << org;
    // No drawing rectangle: the guides are taken in pixels of the image itself.
    QTest::newRow("empty orgRect") << org << stretchParameters(QSize(), guideMap(org, 10, 20, 20, 40), 200, 100) << QSize(60, 40);
    // Smaller than the least middle strip: still at least one pixel.
    QTest::newRow("tiny image") << QSize(3, 2) << stretchParameters(QSize(3, 2), QVariantMap(), 30, 30) << QSize(1, 1);
}

void TestStretchWorker::outsideValuesStayInside()
{
    QFETCH(QSize, image);
    QFETCH(QVariantMap, parameters);
    const QImage result = FilterStretchWorker().process(gridPhoto(image.width(), image.height()), parameters, 0, 100);
    QTEST(result.size(), "dstSize");
    const QVariantMap strips = FilterStretchWorker::computeStrips(QImage(image, QImage::Format_ARGB32_Premultiplied), parameters);
    for (const char* pattern : {"srcx%1", "srcy%1", "dstx%1", "dsty%1"})
        for (double edge : edges(strips, pattern))
            QVERIFY(std::isfinite(edge));
    QVERIFY(FilterStretchWorker().process(QImage(), parameters, 0, 100).isNull());
}

void TestStretchWorker::replaysThroughMacroTable()
{
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("Stretch"));
    QVERIFY(replay);
    QVERIFY(!replay->isPlaceholder());
    const QImage source = gridPhoto(600, 300);
    const QVariantMap p = stretchParameters(source.size(), guideMap(source.size(), 100, 200, 200, 400), 200, 100);
    QCOMPARE(replay->process(source, p, 0, 100), FilterStretchWorker().process(source, p, 0, 100));
}

QTEST_MAIN(TestStretchWorker)
#include "tst_stretchworker.moc"
