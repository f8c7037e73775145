/*
 * Tests the mosaic filter at three levels: the tile width worked out from an amount, the worker
 * called directly on small pictures, and the property page inside a real editor. The worker's
 * output, obtained through runMosaic(), is also the reference for what the page shows. The page
 * works asynchronously, so its tests wait on settled() before they read a result. Apply is
 * followed through to the history, and the recorded parameters are replayed to confirm that they
 * reproduce the picture.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/EditorPropertyMosaic.h"
#include "editor/workers/FilterMosaicWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QtTest>

#include <limits>

namespace {

// Stripes and checks, so tiles of any shape change it.
QImage photo(const QSize& size = QSize(120, 90))
{
    // Nine and 256 share no factor, nor do 13 and 256, so red differs in every column and green in
    // every row up to 256. The default 120 x 90 picture thus has 10800 colours, one per pixel,
    // which gives the colour counts below a known start.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 9) % 256, (y * 13) % 256, (x / 3 + y / 3) % 2 ? 200 : 40));
    return image;
}

QImage runMosaic(const QImage& source, const QVariantMap& parameters)
{
    // Declared before the worker, the controller is destroyed after it, so the pointer held by the
    // worker stays valid for the worker's whole life.
    FilterWorkerController controller(3);
    FilterMosaicWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// Distinct colours in the picture: few colours mean flat tiles.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Returns null, without showing anything, when the box has no page of this type under the name;
// callers check for it before going on.
EditorPropertyMosaic* openPage(PageEditor& editor, const ActionProperty& stored)
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyMosaic*>(box->page(QStringLiteral("Mosaic")));
    if (page)
        box->showPropertyWidget(QStringLiteral("Mosaic"), stored);
    return page;
}

// True when a result exists and no work is running or queued in the page. It does not tell which
// settings the result belongs to: after a control is changed, the picture must be compared as
// well.
bool settled(EditorPropertyMosaic* page)
{
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

} // namespace

class TestMosaic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Done once, before all tests. The page tests compare English captions such as "Amount"
        // and "Mosaic #1", so the language has to be loaded before any page is built.
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // init and cleanup run around every test and every data row, so the fixed screen size does not
    // depend on the machine and is not left set for the next one.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void tileSizeFromAmount_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("cell");
        QTest::newRow("1000x800 at 50") << QSize(1000, 800) << 50.0 << 33;
        QTest::newRow("1000x800 at 100") << QSize(1000, 800) << 100.0 << 66;
        QTest::newRow("small photo, low amount") << QSize(10, 10) << 1.0 << 1;
        QTest::newRow("NaN amount") << QSize(100, 100) << std::numeric_limits<double>::quiet_NaN() << 1;
        // A finite amount, however large, stops at the longer side of the photo, here 100.
        // Infinity is treated like NaN instead and gives tiles of one pixel.
        QTest::newRow("huge amount stays within the photo") << QSize(100, 60) << 1e300 << 100;
        QTest::newRow("infinite amount") << QSize(100, 60) << std::numeric_limits<double>::infinity() << 1;
    }
    void tileSizeFromAmount()
    {
        QFETCH(QSize, size);
        QFETCH(double, amount);
        QFETCH(int, cell);
        QCOMPARE(FilterMosaicWorker::cellWidthFor(size, amount), cell);
    }

    // Square tiles of 2 on a 4 x 2 picture: each tile is the average of its four pixels.
    void squareTilesAverage()
    {
        QImage source(4, 2, QImage::Format_ARGB32_Premultiplied);
        // Listed row by row: i % 2 is the column and i / 2 the row. The averages are exact, so
        // rounding plays no part: red on the left is (0 + 100 + 200 + 100) / 4 = 100, and the
        // right tile is (255 + 255 + 1 + 1) / 4 = 128.
        const QRgb left[4] = {qRgb(0, 0, 0), qRgb(100, 40, 8), qRgb(200, 80, 16), qRgb(100, 40, 8)};
        const QRgb right[4] = {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(1, 1, 1), qRgb(1, 1, 1)};
        for (int i = 0; i < 4; ++i) {
            source.setPixel(i % 2, i / 2, left[i]);
            source.setPixel(2 + i % 2, i / 2, right[i]);
        }
        // The given size wins over the amount.
        const QImage result = runMosaic(source, {{"type", 0}, {"amount", 100.0}, {"cellwidth", 2}});
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(result.pixel(0, y), qRgb(100, 40, 8));
            QCOMPARE(result.pixel(1, y), qRgb(100, 40, 8));
            QCOMPARE(result.pixel(2, y), qRgb(128, 128, 128));
            QCOMPARE(result.pixel(3, y), qRgb(128, 128, 128));
        }
    }

    void everyTypeMakesFlatTiles_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("square") << 0;
        QTest::newRow("sheared both ways") << 1;
        QTest::newRow("half-rate shear") << 2;
        QTest::newRow("sheared over squares") << 3;
    }
    void everyTypeMakesFlatTiles()
    {
        QFETCH(int, type);
        const QImage source = photo();
        const QImage result = runMosaic(source, {{"type", type}, {"amount", 60.0}});
        QCOMPARE(result.size(), source.size());
        QVERIFY(result != source);
        // The source has 10800 colours, so fewer than 2700 may remain; the actual count is printed
        // on failure.
        QVERIFY2(colourCount(result) < colourCount(source) / 4, qPrintable(QString::number(colourCount(result))));
        if (type != 0)
            QVERIFY(result != runMosaic(source, {{"type", 0}, {"amount", 60.0}}));
        // A plain photo stays plain whatever the tiles.
        const QImage plain = filledPhoto(QSize(50, 40), qRgb(90, 150, 30));
        // The average of equal pixels is that same colour, so any change here would mean that a
        // tile took in something from outside the picture or was left unpainted.
        QCOMPARE(runMosaic(plain, {{"type", type}, {"amount", 60.0}}), plain);
    }

    void neutralAndBadParameters_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("unchanged");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("one-pixel tiles leave the picture") << QVariantMap{{"cellwidth", 1}} << true;
        QTest::newRow("no parameters: amount 0 gives one-pixel tiles") << QVariantMap() << true;
        QTest::newRow("cellwidth 0 falls back to the amount") << QVariantMap{{"cellwidth", 0}, {"amount", 50.0}} << false;
        QTest::newRow("negative cellwidth") << QVariantMap{{"cellwidth", -7}, {"amount", 50.0}} << false;
        QTest::newRow("huge cellwidth") << QVariantMap{{"cellwidth", std::numeric_limits<int>::max()}, {"type", 1}} << false;
        QTest::newRow("huge square tile") << QVariantMap{{"cellwidth", std::numeric_limits<int>::max()}} << false;
        // With type 3 the comparison with the source is skipped, so this row and the text amount
        // below check the size of the result and the handling of an empty picture.
        QTest::newRow("NaN amount") << QVariantMap{{"amount", nan}, {"type", 3}} << true;
        QTest::newRow("text amount") << QVariantMap{{"amount", "lots"}, {"type", 2}} << true;
        QTest::newRow("unknown type draws squares") << QVariantMap{{"amount", 50.0}, {"type", 99}} << false;
        QTest::newRow("huge amount") << QVariantMap{{"amount", 1e300}, {"type", 1}} << false;
    }
    void neutralAndBadParameters()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, unchanged);
        const QImage source = photo(QSize(40, 30));
        const QImage result = runMosaic(source, parameters);
        QCOMPARE(result.size(), source.size());
        // A missing type reads as 0 here and so counts as square. Equality with the source is
        // asked of square tiles only; rows marked as changed must differ whatever their type.
        if (unchanged && parameters.value("type").toInt() == 0)
            QCOMPARE(result, source);
        else if (!unchanged)
            QVERIFY(result != source);
        // A null picture must come back null with each of these parameter sets.
        QVERIFY(runMosaic(QImage(), parameters).isNull());
    }

    // Opening, moving the controls, the built map and Apply, on the real editor.
    void pageRunsAndApplies()
    {
        const QImage original = photo();
        // The page's default amount of 50 and type 0 are checked first, as the first result is
        // compared with a worker run that uses exactly these values.
        PageEditor editor(original);
        editor.host.show();
        EditorPropertyMosaic* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        CoSliderBox* amount = page->amountBox();
        QCOMPARE(amount->minimum(), 1.0);
        QCOMPARE(amount->maximum(), 100.0);
        QCOMPARE(amount->value(), 50.0);
        QVERIFY(!amount->hasTracking());
        QCOMPARE(amount->slider()->sliderType(), int(CoSlider::Bar));
        QCOMPARE(amount->slider()->label(), QStringLiteral("Amount"));
        QCOMPARE(page->typeGroup()->buttons().size(), 4);
        // The button ids are the type values passed to the worker, counted from 0, while the
        // captions count from 1: id 2 reads "Mosaic #3".
        for (int type = 0; type < 4; ++type)
            QCOMPARE(page->typeGroup()->button(type)->text(), QStringLiteral("Mosaic #%1").arg(type + 1));
        QCOMPARE(page->typeGroup()->checkedId(), 0);
        QVERIFY(page->maskFrame());

        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        const QImage squares = page->resultImage();
        QCOMPARE(squares, runMosaic(original, {{"type", 0}, {"amount", 50.0}}));
        QVERIFY(colourCount(squares) < colourCount(original) / 4);

        page->typeGroup()->button(2)->click();
        // Right after the click the old picture may still be there with nothing running, so
        // settled() alone could pass too early. The new picture has to differ as well.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() != squares, 20000);
        amount->setValue(20);
        // The && keeps the reference from being computed on polls where the page is still busy.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() == runMosaic(original, {{"type", 2}, {"amount", 20.0}}), 20000);

        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("Mosaic"));
        QCOMPARE(built.text(), QStringLiteral("Mosaic"));
        // Only amount and type are stored, no tile width, so a replay works the width out again
        // from the amount and the picture it is given.
        QCOMPARE(built.parameters().size(), 2);
        QCOMPARE(int(built.value("amount").userType()), int(QMetaType::Double));
        QCOMPARE(built.value("amount").toDouble(), 20.0);
        QCOMPARE(built.value("type").toInt(), 2);

        // Kept before Apply, so that the picture in the editor is compared with what the page
        // showed at that moment.
        const QImage result = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // The history is polled, as the new entry need not be there when click() returns. The
        // action is then read at index 1, behind the entry at index 0.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Mosaic"));
        QCOMPARE(recorded.value("type").toInt(), 2);
        QCOMPARE(editor.area->currentImage(), result);
        // Replaying the recorded map through the worker gives the same picture.
        QCOMPARE(replayThroughMacroTable("Mosaic", original, recorded.parameters()), result);
    }

    void storedActionReopens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("type");
        QTest::newRow("nothing stored") << QVariantMap() << 50.0 << 0;
        QTest::newRow("type 4, amount 20") << QVariantMap{{"amount", 20.0}, {"type", 3}} << 20.0 << 3;
        // Stored values pass through the page's own limits: 70.9 loses its fraction, 1e9 stops at
        // the maximum of 100, and an amount that is no number leaves the default of 50. A type
        // outside 0 to 3 selects the first button, without affecting the amount.
        QTest::newRow("fraction truncated") << QVariantMap{{"amount", 70.9}, {"type", 1}} << 70.0 << 1;
        QTest::newRow("unknown type keeps the first") << QVariantMap{{"amount", 30}, {"type", 9}} << 30.0 << 0;
        QTest::newRow("out of range amount") << QVariantMap{{"amount", 1e9}, {"type", -1}} << 100.0 << 0;
        QTest::newRow("text amount keeps 50") << QVariantMap{{"amount", "x"}, {"type", 2}} << 50.0 << 2;
        QTest::newRow("NaN amount keeps 50") << QVariantMap{{"amount", std::numeric_limits<double>::quiet_NaN()}} << 50.0 << 0;
    }
    void storedActionReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(double, amount);
        QFETCH(int, type);
        PageEditor editor(photo());
        editor.host.show();
        EditorPropertyMosaic* page = openPage(editor, ActionProperty(QStringLiteral("Mosaic"), stored));
        QVERIFY(page);
        // Even with unusable stored values the page must finish a run and produce a picture of the
        // photo's size.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->amountBox()->value(), amount);
        QCOMPARE(page->typeGroup()->checkedId(), type);
        QCOMPARE(page->resultImage().size(), photo().size());
    }
};

// The page tests create widgets, which need the full application object that this macro sets up.
QTEST_MAIN(TestMosaic)
#include "tst_mosaic.moc"
