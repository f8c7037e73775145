/*
 * Checks the glass filter at three levels: the worker through runGlass, the cell engine directly,
 * and the two editor pages that drive the worker. The "type" parameter picks the effect, 0 for
 * frosted and 1 for stained glass. The worker tests compare with a kernel run, with the source or
 * with hand-worked pixels. The page tests then take runGlass as their reference: they open a page,
 * wait until it is settled, change its controls, apply, and compare the preview, the recorded
 * action and its replay. Exact comparison of stained glass needs "random" off, since jitter
 * changes the picture between runs.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/EditorPropertyFrostedGlass.h"
#include "editor/artistic/EditorPropertyStainedGlass.h"
#include "editor/workers/FilterGlassWorker.h"
#include "editor/kernels/FilterStainedGlassEngine.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

#include <limits>

namespace {

// Stripes and checks, so scattering and cells both change it.
QImage photo(const QSize& size = QSize(120, 90))
{
    // Red steps by 9 per column, green by 13 per row, and blue swaps between 40 and 200 in checks
    // of 3 pixels. qRgb sets full alpha, so what is stored reads back unchanged.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 9) % 256, (y * 13) % 256, (x / 3 + y / 3) % 2 ? 200 : 40));
    return image;
}

QImage runGlass(const QImage& source, const QVariantMap& parameters)
{
    // The worker holds a pointer to the controller. Declared first, the controller is destroyed
    // last and so outlives the worker.
    FilterWorkerController controller(3);
    FilterGlassWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

QRgb average(QRgb a, QRgb b)
{
    // Halves are cut off as integers. The seam tests compare for equality, so rounding differently
    // here would make them fail by one.
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

template <class Page>
Page* openPage(PageEditor& editor, const QString& action, const ActionProperty& stored)
{
    // The page is looked up by action name and cast to the wanted class. A missing page or one of
    // another class gives null and is not shown, so callers check the pointer first. The stored
    // action fills the controls; an empty one leaves their defaults.
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<Page*>(box->page(action));
    if (page)
        box->showPropertyWidget(action, stored);
    return page;
}

template <class Page>
bool settled(Page* page)
{
    // A result alone is not enough: an older image may still be there while a newer run is under
    // way. For the same reason a test that has just changed a control also waits for the expected
    // image.
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

} // namespace

class TestGlass : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The page tests compare English texts such as "Radius" and
    // "Frosted Glass", so the language has to be loaded before a page is built.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Every test and every data row starts with the same screen size, so the page tests do not
    // hang on the machine's display.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    // The lattice and the displacement scale follow the picture's shorter side, or the given ratio.
    void frostedScalesWithThePicture_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("scale");
        // Without a ratio the factor is the shorter side over 960: 90 / 960 = 0.09375. The
        // displacement scale is radius times factor, 50 * 0.09375 = 4.6875.
        QTest::newRow("short side 90, radius 50") << QVariantMap{{"type", 0}, {"radius", 50.0}} << 0.09375 << 4.6875;
        // A given ratio replaces the one from the picture: 50 * 2.25 = 112.5.
        QTest::newRow("given ratio 2.25") << QVariantMap{{"type", 0}, {"radius", 50.0}, {"ratio", 2.25}} << 2.25 << 112.5;
        QTest::newRow("radius 0 leaves the picture") << QVariantMap{{"type", 0}, {"radius", 0.0}, {"ratio", 3.0}} << 3.0 << 0.0;
    }
    void frostedScalesWithThePicture()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(double, factor);
        QFETCH(double, scale);
        const QImage source = photo();
        const QImage result = runGlass(source, parameters);
        // The kernel's "radius" is the already scaled value, not the radius the worker was given.
        QCOMPARE(result, runKernel(3, "Glass", source, {{"factor", factor}, {"radius", scale}}));
        if (scale == 0.0)
            QCOMPARE(result, source);
        else
            QVERIFY(result != source);
    }

    // Square cells of 10 pixels without jitter: the centre shows the photo under the seed, the
    // seam between two cells is lead, or without lead the mean of both cells.
    void squareCellsAndSeams_data()
    {
        QTest::addColumn<bool>("border");
        QTest::newRow("lead lines") << true;
        QTest::newRow("soft seams") << false;
    }
    void squareCellsAndSeams()
    {
        QFETCH(bool, border);
        const QImage source = photo(QSize(40, 30));
        // Ratio 1 makes the radius the cell size in pixels, so the seeds lie at 5, 15, 25 and 35
        // across and at 5 and 15 down.
        const QVariantMap parameters{{"type", 1}, {"radius", 10.0}, {"ratio", 1.0}, {"number", 4},
                                     {"random", false}, {"border", border}};
        const QImage result = runGlass(source, parameters);
        QCOMPARE(result.size(), source.size());
        for (int cx = 5; cx < 40; cx += 10) {
            QCOMPARE(result.pixel(cx, 5), source.pixel(cx, 5));
            QCOMPARE(result.pixel(cx, 15), source.pixel(cx, 15));
        }
        // Pixel (10, 5) is 5 away from the seeds at (5, 5) and (15, 5), so it belongs to the seam.
        // Their colours (45, 65, 40) and (135, 65, 40) have the mean (90, 65, 40).
        const QRgb seam = border ? qRgb(0, 0, 0) : average(source.pixel(5, 5), source.pixel(15, 5));
        QCOMPARE(result.pixel(10, 5), seam);
        // Without jitter the picture is the same on every run.
        QCOMPARE(runGlass(source, parameters), result);
    }

    // The shorter side of 960 gives radius 1 a cell of 5 pixels, the smallest.
    void smallestCellIsFivePixels()
    {
        const QImage source = photo(QSize(960, 960));
        // No ratio is given, so the factor is 960 / 960 = 1 and the cell would be 1 pixel wide
        // without the lower limit.
        const QImage result =
                runGlass(source, {{"type", 1}, {"radius", 1.0}, {"number", 4}, {"random", false}, {"border", true}});
        // With cells of 5 the seeds lie at 2.5, 7.5 and so on, which read pixels 2 and 7. The
        // border between the first two cells is at 5, and the last seed, 957.5, reads pixel 957.
        QCOMPARE(result.pixel(2, 2), source.pixel(2, 2));
        QCOMPARE(result.pixel(7, 2), source.pixel(7, 2));
        QCOMPARE(result.pixel(5, 2), qRgb(0, 0, 0));
        QCOMPARE(result.pixel(957, 957), source.pixel(957, 957));
    }

    // Cells far larger than the picture read their colours at its edges: the whole picture lies
    // on the corner of four cells and shows the mean of the first two seeds found.
    void hugeCellStaysInThePicture()
    {
        const QImage source = photo(QSize(4, 3));
        const FilterStainedGlassEngine engine(1e30f, 4, false);
        // The engine takes the pixels as one run of 32-bit values with the width and height. Four
        // bytes per pixel leave no padding at the row ends, so the scan lines follow each other
        // directly.
        const auto* pixels = reinterpret_cast<const quint32*>(source.constBits());
        // Seeds this far out are pulled to the nearest edge pixel, here column 3 with rows 0 and
        // 2. Those are (27, 0, 200) and (27, 26, 200), with the mean (27, 13, 200).
        QCOMPARE(engine.pixelAt(2, 1, pixels, 4, 3), quint32(average(source.pixel(3, 0), source.pixel(3, 2))));
    }

    void randomSeedsMoveTheCells()
    {
        const QImage source = photo(QSize(80, 60));
        const QVariantMap fixed{{"type", 1}, {"radius", 10.0}, {"ratio", 1.0}, {"number", 4}, {"random", false},
                                {"border", true}};
        // Only "random" differs between the two maps, so any change in the picture comes from the
        // jitter.
        QVariantMap jittered = fixed;
        jittered["random"] = true;
        const QImage plain = runGlass(source, fixed);
        // Without jitter the cells are the fixed grid: the same picture every run.
        QCOMPARE(runGlass(source, fixed), plain);
        const QImage first = runGlass(source, jittered);
        QVERIFY(first != plain);
        // The jitter's base is one of a hundred: two runs meet now and then, five never.
        bool moved = false;
        // Stops at the first run that differs from the first jittered picture; only five equal
        // runs in a row fail the test.
        for (int run = 0; run < 5 && !moved; ++run) {
            QThread::msleep(2);
            moved = runGlass(source, jittered) != first;
        }
        QVERIFY(moved);
    }

    void jitterAmplitudeByLayout_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("layout");
        QTest::addColumn<float>("amplitude");
        // Four and six sides allow a jitter of 0.4, the other layouts 0.3. The number 5 selects
        // the random layout.
        QTest::newRow("squares") << 4 << int(FilterStainedGlassEngine::Square) << 0.4f;
        QTest::newRow("hexagons") << 6 << int(FilterStainedGlassEngine::Hexagon) << 0.4f;
        QTest::newRow("octagons") << 8 << int(FilterStainedGlassEngine::Octagon) << 0.3f;
        QTest::newRow("triangles") << 3 << int(FilterStainedGlassEngine::Triangle) << 0.3f;
        QTest::newRow("random cells") << 5 << int(FilterStainedGlassEngine::Random) << 0.3f;
    }
    void jitterAmplitudeByLayout()
    {
        QFETCH(int, number);
        QFETCH(int, layout);
        QFETCH(float, amplitude);
        FilterStainedGlassEngine engine;
        QCOMPARE(engine.cellSize(), 16.0f);
        QVERIFY(!engine.mixesBorder());
        engine.setNumber(number);
        QCOMPARE(int(engine.layout()), layout);
        // The amplitude depends on the layout, so the number is set first. Switching random off
        // must bring it back to 0.
        engine.setRandom(true);
        QCOMPARE(engine.amplitude(), amplitude);
        engine.setRandom(false);
        QCOMPARE(engine.amplitude(), 0.0f);
        engine.setBorder(false);
        QVERIFY(engine.mixesBorder());
        // A picture smaller than a cell still has one column and one row.
        engine.generate(3, 2);
        // 3 / 16 and 2 / 16 both give 0 whole cells, and the count is raised to 1.
        QCOMPARE(engine.columns(), 1);
        QCOMPARE(engine.rows(), 1);
        engine.setCellSize(10.0f);
        engine.generate(95, 40);
        // Only whole cells count: 95 / 10 = 9.5 gives 9 columns. The result is the same for every
        // number in the table.
        QCOMPARE(engine.columns(), 9);
        QCOMPARE(engine.rows(), 4);
    }

    // Every shape, with and without jitter, draws opaque cells; odd and bad values never crash.
    void stainedShapesAndBadValues_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("drawn");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Ten rows, each number with and without jitter. Radius 40 on the 90 pixel side would give
        // cells of 3.75 pixels, below the smallest size of 5.
        for (int number : {3, 4, 6, 8, 5})
            for (bool random : {false, true})
                QTest::addRow("number %d%s", number, random ? " random" : "")
                        << QVariantMap{{"type", 1}, {"radius", 40.0}, {"number", number}, {"random", random}} << true;
        QTest::newRow("tiny picture") << QVariantMap{{"type", 1}, {"radius", 80.0}, {"ratio", 1.0}} << true;
        QTest::newRow("NaN ratio") << QVariantMap{{"type", 1}, {"radius", 20.0}, {"ratio", nan}} << true;
        QTest::newRow("huge radius") << QVariantMap{{"type", 1}, {"radius", 1e300}, {"number", 8}, {"random", true}} << true;
        QTest::newRow("negative ratio") << QVariantMap{{"type", 1}, {"radius", 20.0}, {"ratio", -4.0}} << true;
        QTest::newRow("frosted huge radius") << QVariantMap{{"type", 0}, {"radius", 1e300}} << true;
        QTest::newRow("frosted NaN ratio") << QVariantMap{{"type", 0}, {"radius", 50.0}, {"ratio", nan}} << true;
        QTest::newRow("frosted text radius") << QVariantMap{{"type", 0}, {"radius", "much"}} << true;
        // The image still has the source's size and format, but its pixels stay clear.
        QTest::newRow("unknown type draws nothing") << QVariantMap{{"type", 7}, {"radius", 20.0}} << false;
    }
    void stainedShapesAndBadValues()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, drawn);
        // The tag picks the source, so renaming the "tiny picture" row would quietly give it the
        // full-size photo.
        const QImage source = QTest::currentDataTag() == QByteArray("tiny picture") ? photo(QSize(3, 3)) : photo();
        const QImage result = runGlass(source, parameters);
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        // This is the middle pixel, (60, 45) in the default photo. Its alpha tells a drawn picture
        // from a cleared one.
        const QRgb corner = result.pixel(source.width() / 2, source.height() / 2);
        QCOMPARE(qAlpha(corner), drawn ? 255 : 0);
        // A null source must give a null result for every parameter set, the odd ones included.
        QVERIFY(runGlass(QImage(), parameters).isNull());
    }

    void frostedPage()
    {
        const QImage original = photo();
        PageEditor editor(original);
        editor.host.show();
        auto* page = openPage<EditorPropertyFrostedGlass>(editor, "FrostedGlass", ActionProperty());
        QVERIFY(page);
        CoSliderBox* radius = page->radiusBox();
        QCOMPARE(radius->minimum(), 1.0);
        QCOMPARE(radius->maximum(), 100.0);
        QVERIFY(!radius->isDecimal());
        QVERIFY(!radius->hasTracking());
        QCOMPARE(radius->slider()->sliderType(), int(CoSlider::Bar));
        QCOMPARE(radius->slider()->label(), QStringLiteral("Radius"));
        QVERIFY(page->maskFrame());
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(radius->value(), 50.0);
        // With nothing stored the page must show what the worker makes at radius 50, so the page's
        // default and the worker's scaling are checked together.
        QCOMPARE(page->resultImage(), runGlass(original, {{"type", 0}, {"radius", 50.0}}));
        QVERIFY(page->resultImage() != original);

        radius->setValue(90);
        const QImage expected = runGlass(original, {{"type", 0}, {"radius", 90.0}});
        // Right after setValue the page may still count as settled with the old image, so the wait
        // also asks for the new picture.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() == expected, 20000);
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("FrostedGlass"));
        QCOMPARE(built.text(), QStringLiteral("Frosted Glass"));
        // The ratio is not among the parameters, so a replay takes the scale from the picture it
        // runs on.
        QCOMPARE(built.parameters(), (QVariantMap{{"type", 0}, {"radius", 90.0}}));

        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // Applying is finished only when the history has its second entry; index 1 is then the
        // action just recorded.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("FrostedGlass"));
        QCOMPARE(editor.area->currentImage(), expected);
        QCOMPARE(replayThroughMacroTable("FrostedGlass", original, recorded.parameters()), expected);
        // Undo brings the photo back.
        editor.area->historyManager()->undo();
        QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage(), original, 20000);
    }

    void frostedPageReopens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<double>("radius");
        QTest::newRow("nothing stored") << QVariantMap() << 50.0;
        // The slider holds whole numbers and cuts the fraction off: 20.7 becomes 20, not 21.
        QTest::newRow("radius 20.7") << QVariantMap{{"type", 0}, {"radius", 20.7}} << 20.0;
        // Values beyond the slider's range stop at its end, here 100.
        QTest::newRow("radius out of range") << QVariantMap{{"radius", 1e12}} << 100.0;
        // Text that is no number leaves the default instead of reading as 0, which would end at
        // the minimum of 1.
        QTest::newRow("text radius keeps 50") << QVariantMap{{"radius", "x"}} << 50.0;
    }
    void frostedPageReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(double, radius);
        PageEditor editor(photo());
        editor.host.show();
        auto* page = openPage<EditorPropertyFrostedGlass>(editor, "FrostedGlass", ActionProperty("FrostedGlass", stored));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->radiusBox()->value(), radius);
    }

    void stainedPage()
    {
        const QImage original = photo();
        PageEditor editor(original);
        editor.host.show();
        auto* page = openPage<EditorPropertyStainedGlass>(editor, "StainedGlass", ActionProperty());
        QVERIFY(page);
        QCOMPARE(page->radiusBox()->minimum(), 1.0);
        QCOMPARE(page->radiusBox()->maximum(), 100.0);
        QVERIFY(!page->radiusBox()->hasTracking());
        QComboBox* number = page->numberBox();
        QVERIFY(!number->isEditable());
        QCOMPARE(number->count(), 4);
        QStringList items;
        for (int i = 0; i < number->count(); ++i)
            items << number->itemText(i);
        // The list offers no 5, although the worker accepts that number.
        QCOMPARE(items, (QStringList{"3", "4", "6", "8"}));
        QCOMPARE(page->randomBox()->text(), QStringLiteral("Randomize"));
        QCOMPARE(page->borderBox()->text(), QStringLiteral("Border"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->radiusBox()->value(), 50.0);
        QCOMPARE(number->currentText(), QStringLiteral("6"));
        QVERIFY(page->randomBox()->isChecked());
        QVERIFY(page->borderBox()->isChecked());
        // The border box is hidden but still checked, and its state goes into the parameters as
        // "border".
        QVERIFY(page->borderBox()->isHidden());
        // Randomize is on by default, so there is no fixed picture to compare with yet; the test
        // only asks for a change.
        QVERIFY(page->resultImage() != original);

        // Squares without jitter: the preview is the worker's fixed picture.
        number->setCurrentIndex(1);
        // Index 1 above is "4". Random has to be off before the expected picture is made, or the
        // preview, the applied image and the replay could not match it exactly.
        page->randomBox()->click();
        QVERIFY(!page->randomBox()->isChecked());
        const QVariantMap squares{{"type", 1}, {"radius", 50.0}, {"number", 4}, {"random", false}, {"border", true}};
        const QImage expected = runGlass(original, squares);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() == expected, 20000);
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("StainedGlass"));
        QCOMPARE(built.text(), QStringLiteral("Stained Glass"));
        QCOMPARE(built.parameters(), squares);

        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("StainedGlass"));
        QCOMPARE(editor.area->currentImage(), expected);
        QCOMPARE(replayThroughMacroTable("StainedGlass", original, recorded.parameters()), expected);
    }

    void stainedPageReopens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("border");
        // An empty map leaves all the defaults in place, so both boxes stay checked.
        QTest::newRow("nothing stored") << QVariantMap() << 50.0 << "6" << true << true;
        QTest::newRow("stored squares without lead")
                << QVariantMap{{"type", 1}, {"radius", 30.0}, {"number", 4}, {"random", false}, {"border", false}}
                << 30.0 << "4" << false << false;
        // A number the list does not have leaves the box at its default of 6, while the other
        // stored values are still taken over.
        QTest::newRow("number 5 keeps the box")
                << QVariantMap{{"radius", 70.0}, {"number", 5}, {"random", true}, {"border", true}} << 70.0 << "6"
                << true << true;
        // Once something is stored, a missing switch reads as false, unlike with the empty map
        // above. Here both "random" and "border" are missing, so both boxes end up off.
        QTest::newRow("missing border reads off") << QVariantMap{{"radius", 10.0}, {"number", 8}} << 10.0 << "8" << false
                                                  << false;
    }
    void stainedPageReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(double, radius);
        QFETCH(QString, number);
        QFETCH(bool, random);
        QFETCH(bool, border);
        PageEditor editor(photo());
        editor.host.show();
        auto* page = openPage<EditorPropertyStainedGlass>(editor, "StainedGlass", ActionProperty("StainedGlass", stored));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->radiusBox()->value(), radius);
        QCOMPARE(page->numberBox()->currentText(), number);
        QCOMPARE(page->randomBox()->isChecked(), random);
        QCOMPARE(page->borderBox()->isChecked(), border);
        // The box stays hidden whatever value was stored for it.
        QVERIFY(page->borderBox()->isHidden());
    }
};

QTEST_MAIN(TestGlass)
#include "tst_glass.moc"
