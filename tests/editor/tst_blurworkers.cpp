/*
 * Checks the blur and sharpen filter workers from two sides: how a preset level or a batch control
 * turns into radius, threshold and amount, and what those numbers then do to pixels. Preset tests
 * set the image size and level, then read the property set; batch tests take the worker's own
 * parameter object, change it and hand it back for conversion. Pixel tests run small synthetic
 * pictures whose outcome can be reasoned out by hand, or compared with a direct kernel run.
 * Workers are local to each test, so no level or size carries over.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterBlurWorker.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QtTest>

#include <memory>

namespace {

// Grey level 100 on the left half, 150 on the right.
QImage edge(int w, int h)
{
    // The boundary is vertical and rows are identical, so any row away from the sides tells the
    // same story. With w = 40, column 19 is the last at 100 and column 20 the first at 150.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = grey(x < w / 2 ? 100 : 150);
    return img;
}

// The lowest byte of an ARGB pixel. The test pictures read through it are grey, so one channel
// stands for all three.
int blue(quint32 p)
{
    return int(p & 0xff);
}

} // namespace

// Qt Test runs a slot named with the suffix _data first, then calls its partner once per row, so
// the pair must keep matching names and column types.
class TestBlurWorkers : public QObject {
    Q_OBJECT

private slots:
    void presetLevels();
    void blurPresetRadius_data();
    void blurPresetRadius();
    void sharpenPreset_data();
    void sharpenPreset();
    void blurBatchSlider();
    void sharpenBatchCombo();
    void blurSpreadsAndKeepsSize_data();
    void blurSpreadsAndKeepsSize();
    void sharpenMovesAwayFromTheBlur_data();
    void sharpenMovesAwayFromTheBlur();
    void otherFormatsAreConverted();
};

void TestBlurWorkers::presetLevels()
{
    FilterBlurWorker blur;
    FilterSharpenWorker sharpen;
    // The casts give the braced list a single element type; two different pointer types would not
    // deduce.
    for (FilterWorker* worker : {static_cast<FilterWorker*>(&blur), static_cast<FilterWorker*>(&sharpen)}) {
        FilterWorkerPreset* preset = worker->preset();
        QVERIFY(preset);
        QCOMPARE(preset->levelCount(), 7);
        QCOMPARE(preset->defaultLevel(), 2);
        QCOMPARE(preset->currentLevel(), 2);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(preset->levelName(i, true), QString::number(i + 1));
    }
    // Blur numbers its values from 1, sharpen from 0.
    QCOMPARE(blur.preset()->levelValue(0), 1);
    // Level 2 is the third entry, hence 3 here and 2 for sharpen below.
    QCOMPARE(blur.preset()->currentValue(), 3);
    QCOMPARE(sharpen.preset()->levelValue(0), 0);
    QCOMPARE(sharpen.preset()->currentValue(), 2);
}

// The expected radii fit the shorter side times the value, divided by 96, as whole tenths cut
// rather than rounded, with a floor of one tenth. For 1920 x 1080 and value 7 that is 1080 / 96 *
// 7 = 78.75, so 78 tenths or 7.8.
void TestBlurWorkers::blurPresetRadius_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("radius");
    QTest::newRow("value 3 on 500 x 300: 9.375 tenths, 0.9") << QSize(500, 300) << 2 << 0.9f;
    QTest::newRow("value 3 on 4000 x 3000: 9.3") << QSize(4000, 3000) << 2 << 9.3f;
    // 50 / 96 is about 0.52 tenths, which cuts to 0 and is lifted to the floor.
    QTest::newRow("value 1 on 50 x 50: raised to 0.1") << QSize(50, 50) << 0 << 0.1f;
    QTest::newRow("value 1 on 960 x 2000: 1.0") << QSize(960, 2000) << 0 << 1.0f;
    QTest::newRow("value 7 on 1920 x 1080: 7.8") << QSize(1920, 1080) << 6 << 7.8f;
    QTest::newRow("no image size: 0.1") << QSize(0, 0) << 6 << 0.1f;
}

void TestBlurWorkers::blurPresetRadius()
{
    QFETCH(QSize, size);
    QFETCH(int, level);
    QFETCH(float, radius);
    FilterBlurWorker worker;
    worker.setImageSize(size);
    worker.preset()->setCurrentLevel(level);
    const QVariant value = worker.presetProperty().value("radius");
    // The stored type is checked separately because toFloat() would also accept an int or a
    // double. Both sides are cast to int since type() returns a different enum.
    QCOMPARE(int(value.type()), int(QMetaType::Float));
    QCOMPARE(value.toFloat(), radius);
}

// Radius scales with the shorter side as for blur, but from a base per value: value 5 has 5.5, so
// 5.5 * 1080 / 96 = 61.875 tenths, giving 6.1. Threshold and amount ignore the size, as value 5
// keeps 6 and 83 even with no image.
void TestBlurWorkers::sharpenPreset_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("amount");
    QTest::newRow("value 5 on 1920 x 1080: 61.875 tenths") << QSize(1920, 1080) << 5 << 6.1f << 6 << 83;
    QTest::newRow("value 0 on 960 x 960") << QSize(960, 960) << 0 << 1.0f << 0 << 42;
    QTest::newRow("value 3 on 960 x 960") << QSize(960, 960) << 3 << 4.0f << 0 << 68;
    QTest::newRow("value 4 on 960 x 960") << QSize(960, 960) << 4 << 4.5f << 0 << 73;
    QTest::newRow("value 6 on 1920 x 1080: 78.75 tenths") << QSize(1920, 1080) << 6 << 7.8f << 10 << 100;
    QTest::newRow("level outside the list: row 0") << QSize(960, 960) << 9 << 1.0f << 0 << 42;
    QTest::newRow("no image size") << QSize(0, 0) << 5 << 0.1f << 6 << 83;
}

void TestBlurWorkers::sharpenPreset()
{
    QFETCH(QSize, size);
    QFETCH(int, level);
    QFETCH(float, radius);
    QFETCH(int, threshold);
    QFETCH(int, amount);
    FilterSharpenWorker worker;
    worker.setImageSize(size);
    worker.preset()->setCurrentLevel(level);
    const ActionProperty property = worker.presetProperty();
    QCOMPARE(int(property.value("radius").type()), int(QMetaType::Float));
    QCOMPARE(property.value("radius").toFloat(), radius);
    QCOMPARE(int(property.value("threshold").type()), int(QMetaType::Int));
    QCOMPARE(property.value("threshold").toInt(), threshold);
    QCOMPARE(property.value("amount").toInt(), amount);
}

void TestBlurWorkers::blurBatchSlider()
{
    FilterBlurWorker worker;
    worker.setImageSize(QSize(4000, 3000));
    const QList<FilterBatchParameter*> parameters = worker.batchParameters();
    QCOMPARE(parameters.size(), 1);
    // Takes ownership before the checks that follow, since a failing QVERIFY or QCOMPARE returns
    // at once. The list keeps the raw pointer, so the owner must outlive the conversions below.
    std::unique_ptr<FilterBatchParameter> owner(parameters.first());
    auto* slider = dynamic_cast<FilterBatchSliderParameter*>(parameters.first());
    QVERIFY(slider);
    QCOMPARE(slider->name(), QStringLiteral("amount"));
    QVERIFY(slider->title().endsWith(" (px)"));
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 300);
    QCOMPARE(slider->value(), 0);
    QVERIFY(slider->stops().isEmpty());
    // At 0 the group makes no change, and would blur by nothing.
    QVERIFY(!slider->isChanged());
    QCOMPARE(worker.propertyFromBatchParameters(parameters).value("radius"), QVariant(0));
    // Pixels of the picture at hand, not scaled by the preset's image size.
    slider->setValue(25);
    const QVariant radius = worker.propertyFromBatchParameters(parameters).value("radius");
    // The slider yields an int where the preset yields a float, so the blur has to accept both.
    QCOMPARE(int(radius.type()), int(QMetaType::Int));
    QCOMPARE(radius.toInt(), 25);
}

void TestBlurWorkers::sharpenBatchCombo()
{
    FilterSharpenWorker worker;
    worker.setImageSize(QSize(1920, 1080));
    const QList<FilterBatchParameter*> parameters = worker.batchParameters();
    QCOMPARE(parameters.size(), 1);
    std::unique_ptr<FilterBatchParameter> owner(parameters.first());
    auto* combo = dynamic_cast<FilterBatchComboParameter*>(parameters.first());
    QVERIFY(combo);
    QCOMPARE(combo->name(), QStringLiteral("amount"));
    const auto items = combo->items();
    // One blank entry with data 0 plus the seven levels, so data n stands for level n - 1.
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0], (FilterBatchComboParameter::Item{QString(), 0}));
    QCOMPARE(items[6], (FilterBatchComboParameter::Item{QStringLiteral("6"), 6}));
    combo->setCurrentData(6);
    const ActionProperty chosen = worker.propertyFromBatchParameters(parameters);
    // The conversion works through the preset and leaves its level changed: data 6 selects level
    // 5, whose value 5 gives the 6.1, 6 and 83 below.
    QCOMPARE(worker.preset()->currentLevel(), 5);
    QCOMPARE(chosen.value("radius").toFloat(), 6.1f);
    QCOMPARE(chosen.value("threshold").toInt(), 6);
    QCOMPARE(chosen.value("amount").toInt(), 83);
}

void TestBlurWorkers::blurSpreadsAndKeepsSize_data()
{
    QTest::addColumn<QVariant>("radius");
    QTest::addColumn<bool>("spreads");
    QTest::newRow("radius 0 copies the picture") << QVariant(0) << false;
    QTest::newRow("radius 2.0 as a float from a preset") << QVariant(2.0f) << true;
    QTest::newRow("radius 3 as an int from the batch slider") << QVariant(3) << true;
}

void TestBlurWorkers::blurSpreadsAndKeepsSize()
{
    QFETCH(QVariant, radius);
    QFETCH(bool, spreads);
    QImage dot = solid(41, 37, 0xff000000u);
    // The exact centre of 41 x 37, so the corner checked later lies 20 columns and 18 rows away,
    // beyond the reach of these radii.
    reinterpret_cast<quint32*>(dot.scanLine(18))[20] = 0xffffffffu;
    FilterBlurWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, dot, {{"radius", radius}}, true);
    QVERIFY(!result.isNull());
    QCOMPARE(result.size(), dot.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    if (!spreads) {
        QCOMPARE(result, dot);
        return;
    }
    // Both passes ran: the dot reaches its diagonal neighbours and loses its peak.
    QVERIFY(blue(px(result, 20, 18)) < 255);
    QVERIFY(blue(px(result, 21, 19)) > 0);
    QVERIFY(blue(px(result, 19, 17)) > 0);
    QCOMPARE(blue(px(result, 0, 0)), 0);
    // Exactly the kernel's two passes over the whole picture.
    QCOMPARE(result, runKernel(1, "Blur", dot, {{"radius", radius}}, KernelWorker::RowsThenColumns));
}

void TestBlurWorkers::sharpenMovesAwayFromTheBlur_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("changes");
    QTest::newRow("amount 100, every channel")
        << QVariantMap{{"radius", 2.0f}, {"threshold", 0}, {"amount", 100}} << true;
    // Blurring 100 against 150 shifts a pixel by less than 50, so no difference can pass 255 and
    // the source comes back unchanged.
    QTest::newRow("threshold above every difference")
        << QVariantMap{{"radius", 2.0f}, {"threshold", 255}, {"amount", 100}} << false;
    QTest::newRow("no amount given: factor 0") << QVariantMap{{"radius", 2.0f}} << false;
}

void TestBlurWorkers::sharpenMovesAwayFromTheBlur()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, changes);
    const QImage source = edge(40, 24);
    FilterSharpenWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, parameters, true);
    QVERIFY(!result.isNull());
    QCOMPARE(result.size(), source.size());
    if (!changes) {
        QCOMPARE(result, source);
        return;
    }
    // Beside the edge the dark side gets darker and the light side lighter; far away nothing moves.
    QVERIFY(blue(px(result, 19, 10)) < 100);
    QVERIFY(blue(px(result, 20, 10)) > 150);
    QCOMPARE(blue(px(result, 2, 10)), 100);
    QCOMPARE(blue(px(result, 37, 10)), 150);
}

void TestBlurWorkers::otherFormatsAreConverted()
{
    const QImage source = generatedPicture(30, 20, 5).convertToFormat(QImage::Format_RGB888);
    // Derived from the RGB888 image, not from the generated picture, so both inputs hold the same
    // colours and differ only in layout.
    const QImage converted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Declared before the workers that keep a pointer to it, so it is destroyed after them.
    FilterWorkerController controller(3);
    FilterBlurWorker blur;
    blur.setController(&controller);
    QCOMPARE(blur.process(source, {{"radius", 2.0f}}, 0, 100), blur.process(converted, {{"radius", 2.0f}}, 0, 100));
    FilterSharpenWorker sharpen;
    sharpen.setController(&controller);
    const QVariantMap p{{"radius", 2.0f}, {"amount", 60}};
    QCOMPARE(sharpen.process(source, p, 0, 100), sharpen.process(converted, p, 0, 100));
    // A null picture must give a null result, even with a valid radius.
    QVERIFY(blur.process(QImage(), {{"radius", 2.0f}}, 0, 100).isNull());
}

// Starts a core application without a GUI, which is enough because QImage needs no display. The
// moc include after it is required as the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestBlurWorkers)
#include "tst_blurworkers.moc"
