#include "PropertyPageSupport.h"

#include "editor/color/FilterEnhanceScansWorker.h"

#include <QtTest>

#include <limits>

namespace {

const QRgb Paper = qRgb(180, 175, 170);
const QRgb Ink = qRgb(40, 40, 45);

QImage run(FilterEnhanceScansWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

// A page of paper with a small block of ink in the middle.
QImage document(const QSize& size, QRgb paper, QRgb ink)
{
    QImage image = filledPhoto(size, paper);
    for (int y = size.height() / 2 - 2; y < size.height() / 2 + 2; ++y)
        for (int x = size.width() / 2 - 2; x < size.width() / 2 + 2; ++x)
            image.setPixel(x, y, ink);
    return image;
}

bool isGrey(QRgb p)
{
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
}

} // namespace

class TestEnhanceScans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void documents_data();
    void documents();
    void typesWithoutOperation_data();
    void typesWithoutOperation();
    void textKeepsTheInkColourOnWhite();
    void greyType();
    void backgroundIsCached();
    void replayedThroughTheMacroTable();
};

void TestEnhanceScans::documents_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("paperLevel");
    QTest::addColumn<bool>("grey");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("colour document, full strength whitens the paper")
            << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", 100}, {"shadow", 100}} << 255 << false;
    QTest::newRow("missing type is a colour document")
            << QVariantMap{{"amount", 50}, {"strength", 100}, {"shadow", 100}} << 255 << false;
    QTest::newRow("black-and-white document is grey")
            << QVariantMap{{"type", 1}, {"amount", 50}, {"strength", 100}, {"shadow", 100}} << 255 << true;
    QTest::newRow("stored values far outside are bounded")
            << QVariantMap{{"type", 0}, {"amount", 1e12}, {"strength", 1e9}, {"shadow", 1e9}} << 255 << false;
    QTest::newRow("half strength lightens part way: studio luma 167 + (235 - 167) / 2")
            << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", 50}, {"shadow", 100}} << 227 << false;
    QTest::newRow("unreadable strength keeps the photo's lightness")
            << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", nan}, {"shadow", 100}} << qGray(Paper) << false;
}

void TestEnhanceScans::documents()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, paperLevel);
    QFETCH(bool, grey);
    FilterEnhanceScansWorker worker;
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    const QImage result = run(worker, photo, parameters);
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb paper = result.pixel(3, 3), ink = result.pixel(20, 15);
    QVERIFY2(qAbs(qGray(paper) - paperLevel) <= 2, qPrintable(QString::number(paper, 16)));
    if (paperLevel == 255)
        QCOMPARE(paper, qRgb(255, 255, 255));
    // The ink stays far darker than the paper.
    QVERIFY2(qGray(ink) < qGray(paper) - 100, qPrintable(QString::number(ink, 16)));
    QCOMPARE(isGrey(ink), grey);
    QCOMPARE(photo.pixel(3, 3), Paper);
}

void TestEnhanceScans::typesWithoutOperation_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::newRow("4") << QVariant(4);
    QTest::newRow("6") << QVariant(6);
    QTest::newRow("-1") << QVariant(-1);
}

void TestEnhanceScans::typesWithoutOperation()
{
    QFETCH(QVariant, type);
    FilterEnhanceScansWorker worker;
    const QImage photo = document(QSize(20, 10), Paper, Ink);
    QCOMPARE(run(worker, photo, {{"type", type}, {"amount", 50}, {"strength", 100}}), photo);
    QCOMPARE(worker.backgroundRuns(), 0);
}

void TestEnhanceScans::textKeepsTheInkColourOnWhite()
{
    const QRgb red = qRgb(200, 20, 30);
    QImage photo = filledPhoto(QSize(60, 40), qRgb(255, 255, 255));
    for (int y = 10; y < 30; ++y)
        for (int x = 28; x < 31; ++x)
            photo.setPixel(x, y, red);
    FilterEnhanceScansWorker worker;
    const QImage result = run(worker, photo, {{"type", 2}, {"amount", 50}, {"strength", 50}, {"shadow", 100}});
    QCOMPARE(result.pixel(29, 20), red);
    QCOMPARE(result.pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(result.pixel(50, 35), qRgb(255, 255, 255));
}

void TestEnhanceScans::greyType()
{
    FilterEnhanceScansWorker worker;
    const QImage photo = filledPhoto(QSize(8, 6), qRgb(200, 100, 50));
    const QImage result = run(worker, photo, {{"type", 3}});
    QVERIFY(isGrey(result.pixel(4, 3)));
    QVERIFY(result.pixel(4, 3) != photo.pixel(4, 3));
    QCOMPARE(worker.backgroundRuns(), 0);
}

void TestEnhanceScans::backgroundIsCached()
{
    FilterEnhanceScansWorker worker;
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    const QImage first = run(worker, photo, {{"type", 0}, {"amount", 50}, {"strength", 100}, {"shadow", 100}});
    const QImage mixed = run(worker, photo, {{"type", 1}, {"amount", 50}, {"strength", 40}, {"shadow", 30}});
    QCOMPARE(worker.backgroundRuns(), 1);
    QVERIFY(mixed != first);
    // The cached estimate gives what a fresh worker computes.
    FilterEnhanceScansWorker fresh;
    QCOMPARE(run(fresh, photo, {{"type", 1}, {"amount", 50}, {"strength", 40}, {"shadow", 30}}), mixed);
    run(worker, photo, {{"type", 0}, {"amount", 70}, {"strength", 40}});
    QCOMPARE(worker.backgroundRuns(), 2);
    run(worker, document(QSize(41, 30), Paper, Ink), {{"type", 0}, {"amount", 70}});
    QCOMPARE(worker.backgroundRuns(), 3);
    run(worker, document(QSize(41, 30), Paper, Ink), {{"type", 0}, {"amount", 70}});
    QCOMPARE(worker.backgroundRuns(), 3);
    worker.resetCache(QVariant());
    run(worker, document(QSize(41, 30), Paper, Ink), {{"type", 0}, {"amount", 70}});
    QCOMPARE(worker.backgroundRuns(), 4);
}

void TestEnhanceScans::replayedThroughTheMacroTable()
{
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    const QVariantMap parameters{{"type", 1}, {"amount", 30}, {"strength", 80}, {"shadow", 60}};
    FilterEnhanceScansWorker worker;
    const QImage expected = run(worker, photo, parameters);
    QCOMPARE(replayThroughMacroTable(ActionProperty("EnhanceScans", parameters), photo), expected);
}

QTEST_MAIN(TestEnhanceScans)
#include "tst_enhancescans.moc"
