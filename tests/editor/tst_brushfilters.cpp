/*
 * Tests five brush tools that work out a picture filter's effect on a requested block, covering
 * their parameters, option pages, stored strengths and pixels. The static functions are checked
 * against numbers derived from the picture's size, while process is mostly checked by comparing
 * blocks of one picture with each other. A slot ending in _data fills the rows for the slot of the
 * same name, which runs once per row. The tools take their strengths from CoConfigStore when they
 * are built, so the store is emptied before each run, and a test that needs a stored value must
 * write it before making the tool.
 */
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterMultiBlursWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/brush/EditorBrushFilterTools.h"
#include "editor/filter/FilterBlurWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// init() clears the stored settings of each name listed here, so a tool type that is added to
// makeTool and keeps settings has to be listed too, or values stored by one test would reach the
// next.
const QStringList kTypeNames = {QStringLiteral("Bloom"), QStringLiteral("Blur"), QStringLiteral("Sharpen"),
                                QStringLiteral("SmartBlur"), QStringLiteral("Mosaic")};

// Returns a new tool without a parent, which the caller owns; the tests put it in a unique_ptr. A
// name that is not known gives null, and the tests use the result unchecked, so a mistyped row
// name crashes instead of failing.
EditorBrush* makeTool(const QString& typeName)
{
    if (typeName == QLatin1String("Bloom"))
        return new EditorBrushBloom;
    if (typeName == QLatin1String("Blur"))
        return new EditorBrushBlur;
    if (typeName == QLatin1String("Sharpen"))
        return new EditorBrushSharpen;
    if (typeName == QLatin1String("SmartBlur"))
        return new EditorBrushSmartBlur;
    if (typeName == QLatin1String("Mosaic"))
        return new EditorBrushMosaic;
    return nullptr;
}

// This has to be the key the tools themselves use. The tests write stored values here for a tool
// to find, and read back from here what a tool has stored.
QString settingsKey(const QString& typeName)
{
    return QStringLiteral("Editor/Brush.") + typeName;
}

// A photo-like premultiplied picture: smooth gradients under fine detail and some translucency.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed and the wrapping unsigned arithmetic give the same picture on each call, so
    // separate results can be compared bit for bit.
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 63);
            // Tiles of 37 x 23 pixels, one diagonal band in five translucent. The tile at the
            // origin is one of them (0 + 0 is a multiple of 5), so blocks in the top-left corner
            // cover alpha 180 as well as 255.
            const int a = (x / 37 + y / 23) % 5 == 0 ? 180 : 255;
            // The channels stay in range without clamping: red reaches at most (255 + 63) / 2 =
            // 159, green (255 + 120) / 2 = 187, and blue 63 * 3 + 63 = 252. max(1, w - 1) keeps a
            // picture one pixel wide from dividing by zero.
            const int r = (x * 255 / std::max(1, w - 1) + noise) / 2;
            const int g = (y * 255 / std::max(1, h - 1) + ((x / 7 + y / 5) % 2) * 120) / 2;
            const int b = (noise * 3 + (x ^ y) % 64) % 256;
            line[x] = qPremultiply(qRgba(r, g, b, a));
        }
    }
    return image;
}

// The colour is stored as given, so the caller has to premultiply it first.
QImage solid(int w, int h, QRgb premultiplied)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

// Finds a slider by the label on it, which here is a key such as "filter/blur" and not a
// translated text. The first match wins, and null means that the page has no such slider.
CoSliderBox* sliderTitled(QWidget* page, const QString& title)
{
    for (CoSliderBox* box : page->findChildren<CoSliderBox*>()) {
        if (box->slider()->label() == title)
            return box;
    }
    return nullptr;
}

QRadioButton* radioTitled(QWidget* page, const QString& title)
{
    for (QRadioButton* button : page->findChildren<QRadioButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Reads the store itself and not the tool, so a test can tell a value that was written from one
// the tool merely holds in memory.
QVariantMap storedSettings(const QString& typeName)
{
    return CoConfigStore::mapValue(settingsKey(typeName));
}

// Builds the map that process and workerRun take, without needing a tool or a page. A negative
// method leaves the key out, as for the tools that have a strength but no method.
QVariantMap strengthMap(int strength, int method = -1)
{
    QVariantMap map;
    map.insert(QStringLiteral("opacity"), 100);
    map.insert(QStringLiteral("opacityAdaptive"), false);
    map.insert(QStringLiteral("strength"), strength);
    if (method >= 0)
        map.insert(QStringLiteral("method"), method);
    return map;
}

// Every pixel a valid premultiplied one.
bool premultipliedValid(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // For this format pixel() returns the stored premultiplied value, so each channel can
            // be compared with alpha directly. A pixel of alpha 180 with red 200 fails.
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
                return false;
        }
    return true;
}

} // namespace

// The class is declared in a source file, so its moc output has to be included at the end of that
// file. Qt Test finds the slots by name and runs them in the order of declaration.
class TestBrushFilters : public QObject {
    Q_OBJECT
private slots:
    void init();
    void toolsDescribeThemselves_data();
    void toolsDescribeThemselves();
    void blurRadiusAndMargin_data();
    void blurRadiusAndMargin();
    void sharpenRun_data();
    void sharpenRun();
    void bloomMarginFollowsBlurSlider_data();
    void bloomMarginFollowsBlurSlider();
    void bloomBlurZeroIsPerPixel();
    void blurMethodSwitchRestoresStrengths();
    void storedStrengthFallsBack_data();
    void storedStrengthFallsBack();
    void sliderStoresStrength_data();
    void sliderStoresStrength();
    void blockMatchesLargerBlock_data();
    void blockMatchesLargerBlock();
    void blockPastThePicture_data();
    void blockPastThePicture();
    void multiBlursDispatches_data();
    void multiBlursDispatches();
    void mosaicCellSize_data();
    void mosaicCellSize();
    void mosaicCellOneIsSource();
    void mosaicBorderSquaresAverageInsidePixels_data();
    void mosaicBorderSquaresAverageInsidePixels();
    void mosaicSharedSquareHasOneColour_data();
    void mosaicSharedSquareHasOneColour();

private:
    // Shared by the tests that pass a controller on. It belongs to the test object, so it outlives
    // the tools and workers, which are locals of the test functions.
    FilterWorkerController m_controller{2};
};

// Qt Test calls this before each test function and again before each data row. With an empty map a
// tool starts from its built-in strength, which is what the tests expecting 100 rely on.
void TestBrushFilters::init()
{
    for (const QString& type : kTypeNames)
        CoConfigStore::setMapValue(settingsKey(type), QVariantMap());
}

// ownKeys holds what a tool adds to the two opacity keys shared by the five. An empty block size
// stands for a tool that wants its area in one request, not cut into blocks.
void TestBrushFilters::toolsDescribeThemselves_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QSize>("blocks");
    QTest::addColumn<QStringList>("ownKeys");
    QTest::newRow("bloom: one request") << "Bloom" << "editor_bloom" << QSize(0, 0)
                                        << QStringList{"blendMode", "alpha", "radius", "contrast"};
    QTest::newRow("blur") << "Blur" << "editor_blur" << QSize(512, 512) << QStringList{"method", "strength"};
    QTest::newRow("sharpen") << "Sharpen" << "editor_sharpen" << QSize(512, 512) << QStringList{"strength"};
    QTest::newRow("smart blur") << "SmartBlur" << "editor_smartblur" << QSize(512, 512) << QStringList{"strength"};
    QTest::newRow("mosaic") << "Mosaic" << "editor_mosaic" << QSize(512, 512) << QStringList{"strength"};
}

void TestBrushFilters::toolsDescribeThemselves()
{
    QFETCH(QString, type);
    QFETCH(QString, icon);
    QFETCH(QSize, blocks);
    QFETCH(QStringList, ownKeys);
    std::unique_ptr<EditorBrush> tool(makeTool(type));
    QCOMPARE(tool->typeName(), type);
    QCOMPARE(tool->iconName(), icon);
    QVERIFY(tool->toolIconName().isEmpty());
    QCOMPARE(tool->flags(), int(EditorBrush::HardnessFlag | EditorBrush::ModeFlag | EditorBrush::UndoFlag
                                | EditorBrush::ShapeFlag));
    QCOMPARE(tool->blockSize(QSize(4000, 3000)), blocks);
    QStringList keys = ownKeys;
    keys << "opacity" << "opacityAdaptive";
    // QVariantMap lists its keys in sorted order, so the expected list has to be sorted before the
    // two can match. Comparing whole lists also catches a key too many.
    keys.sort();
    const QVariantMap parameters = tool->parameters();
    QCOMPARE(parameters.keys(), keys);
    QCOMPARE(parameters.value("opacity").toInt(), 100);
    QCOMPARE(parameters.value("opacityAdaptive").toBool(), false);
}

// The radius is 4 percent of the shorter side, scaled by the strength and kept between 1 and 250.
// For 1000 x 700 at 33 that is 700 * 0.04 * 0.33 = 9.24, and the margin is the next whole number,
// 10. For 300 x 24 it is 0.96, raised to 1.
void TestBrushFilters::blurRadiusAndMargin_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QVariantMap>("worker");
    QTest::newRow("shorter side 24: raised to 1")
        << QSize(300, 24) << 100 << 0 << 1 << QVariantMap{{"blurtype", 0}, {"radius", 1.0}};
    QTest::newRow("6000 x 4000 at 100: 160")
        << QSize(6000, 4000) << 100 << 0 << 160 << QVariantMap{{"blurtype", 0}, {"radius", 160.0}};
    QTest::newRow("20000 x 20000 at 100: capped at 250")
        << QSize(20000, 20000) << 100 << 0 << 250 << QVariantMap{{"blurtype", 0}, {"radius", 250.0}};
    QTest::newRow("6000 x 4000 at 75, lens blur: 120")
        << QSize(6000, 4000) << 75 << 1 << 120 << QVariantMap{{"blurtype", 1}, {"radius", 120.0}};
    QTest::newRow("1000 x 700 at 33: 9.24 rounds the margin up")
        << QSize(1000, 700) << 33 << 0 << 10 << QVariantMap{{"blurtype", 0}, {"radius", 9.24}};
    // Median and bilateral take an amount derived from the radius instead of the radius itself:
    // 160 / 5 = 32 and 160 * 5 = 800. The margin still follows the radius of 160, not the amount.
    QTest::newRow("median takes a fifth")
        << QSize(6000, 4000) << 100 << 2 << 160 << QVariantMap{{"blurtype", 2}, {"amount", 32.0}, {"type", 6}};
    QTest::newRow("bilateral takes five times")
        << QSize(6000, 4000) << 100 << 3 << 160 << QVariantMap{{"blurtype", 3}, {"amount", 800.0}, {"type", 1}};
    // A method outside the four known ones still gets a margin, but the worker's map then carries
    // neither a radius nor an amount.
    QTest::newRow("unknown method: only the type")
        << QSize(6000, 4000) << 100 << 4 << 160 << QVariantMap{{"blurtype", 4}};
}

void TestBrushFilters::blurRadiusAndMargin()
{
    QFETCH(QSize, size);
    QFETCH(int, strength);
    QFETCH(int, method);
    QFETCH(int, margin);
    QFETCH(QVariantMap, worker);
    const EditorBrushFilterRun run = EditorBrushBlur::workerRun(size, strengthMap(strength, method));
    QCOMPARE(run.margin, margin);
    // Checked before the values, because the loop below walks the expected map and would not
    // notice an extra key.
    QCOMPARE(run.parameters.keys(), worker.keys());
    for (auto it = worker.cbegin(); it != worker.cend(); ++it) {
        const QVariant got = run.parameters.value(it.key());
        // QVariant compares numbers by value across types, so an int 1 would pass for a double
        // 1.0. The type is compared separately to catch that.
        QCOMPARE(got.userType(), it.value().userType());
        // 9.24 comes out of a multiplication and has no exact binary form, so doubles get a small
        // tolerance while the integers have to match exactly.
        if (it.value().userType() == QMetaType::Double)
            QVERIFY2(qAbs(got.toDouble() - it.value().toDouble()) < 1e-9, qPrintable(it.key()));
        else
            QCOMPARE(got, it.value());
    }
}

// The radius is the shorter side / 160, scaled by the strength: 3000 / 160 = 18.75 at 100 and
// 9.375 at 50. The margin is the radius rounded up. The threshold stays 0 up to strength 80 and
// then grows by one for every two steps, as (100 - 80) / 2 = 10.
void TestBrushFilters::sharpenRun_data()
{
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("margin");
    // On 4000 x 3000.
    QTest::newRow("1: radius raised to 1") << 1 << 0 << 1.0 << 1;
    // Below 80 the threshold has to stop at 0; the formula alone would give (50 - 80) / 2 = -15.
    QTest::newRow("50") << 50 << 0 << 9.375 << 10;
    QTest::newRow("80") << 80 << 0 << 15.0 << 15;
    // (81 - 80) / 2 is 0.5, which is cut to 0 and not rounded up to 1.
    QTest::newRow("81: half a step is still 0") << 81 << 0 << 15.1875 << 16;
    QTest::newRow("82") << 82 << 1 << 15.375 << 16;
    QTest::newRow("100") << 100 << 10 << 18.75 << 19;
}

void TestBrushFilters::sharpenRun()
{
    QFETCH(int, strength);
    QFETCH(int, threshold);
    QFETCH(double, radius);
    QFETCH(int, margin);
    const EditorBrushFilterRun run = EditorBrushSharpen::workerRun(QSize(4000, 3000), strengthMap(strength));
    // The names stand in alphabetical order because that is how the map returns its keys.
    QCOMPARE(run.parameters.keys(), (QStringList{"amount", "radius", "threshold"}));
    QCOMPARE(run.parameters.value("threshold"), QVariant(threshold));
    QCOMPARE(run.parameters.value("amount"), QVariant(strength));
    QVERIFY(qAbs(run.parameters.value("radius").toDouble() - radius) < 1e-9);
    QCOMPARE(run.margin, margin);
}

// The margin is 3.75 percent of the shorter side, scaled by the slider: 1080 * 0.0375 * 0.5 =
// 20.25. It is cut to 20, where the blur and sharpen margins are rounded up. The rows cover both
// orientations, so the shorter side is once the height and once the width.
void TestBrushFilters::bloomMarginFollowsBlurSlider_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("blur");
    QTest::addColumn<int>("margin");
    QTest::newRow("blur 0: no margin") << QSize(1920, 1080) << 0 << 0;
    QTest::newRow("1920 x 1080 at 50: 20.25 truncated") << QSize(1920, 1080) << 50 << 20;
    QTest::newRow("960 x 960 at 100: 36") << QSize(960, 1200) << 100 << 36;
}

// Moves the real slider on the page and passes the tool's own map on to workerRun, so the slider,
// parameters() and the margin are checked as one chain.
void TestBrushFilters::bloomMarginFollowsBlurSlider()
{
    QFETCH(QSize, size);
    QFETCH(int, blur);
    QFETCH(int, margin);
    EditorBrushBloom bloom;
    QWidget parent;
    QWidget* page = bloom.createOptionsWidget(&parent);
    QCOMPARE(page->parentWidget(), &parent);
    CoSliderBox* blurBox = sliderTitled(page, "filter/blur");
    QVERIFY(blurBox);
    QCOMPARE(page->findChildren<CoSliderBox*>().size(), 3);
    QSignalSpy changed(&bloom, &EditorBrush::parameterChanged);
    blurBox->setValue(blur);
    // The slider already stands at 50, and setting the value it has reports nothing. The other
    // rows report once.
    QCOMPARE(changed.count(), blur == 50 ? 0 : 1);

    const QVariantMap parameters = bloom.parameters();
    QCOMPARE(parameters.value("blendMode").toString(), QStringLiteral("screen"));
    QCOMPARE(parameters.value("radius").toDouble(), double(blur));
    QCOMPARE(parameters.value("alpha").toDouble(), 50.0);
    QCOMPARE(parameters.value("contrast").toDouble(), 50.0);
    const EditorBrushFilterRun run = EditorBrushBloom::workerRun(size, parameters);
    QCOMPARE(run.margin, margin);
    // The worker gets the tool's whole map.
    QCOMPARE(run.parameters, parameters);
    // Bloom keeps nothing.
    QVERIFY(storedSettings("Bloom").isEmpty());
}

void TestBrushFilters::bloomBlurZeroIsPerPixel()
{
    // This tool works through a filter worker, so it gets the controller before process is called.
    // The page is needed as well, since the sliders on it are how the test sets the radius and the
    // contrast.
    EditorBrushBloom bloom;
    QWidget parent;
    QWidget* page = bloom.createOptionsWidget(&parent);
    sliderTitled(page, "filter/blur")->setValue(0);
    sliderTitled(page, "color/contrast")->setValue(80);
    bloom.setController(&m_controller);
    const QImage source = picture(200, 150);
    const QVariantMap parameters = bloom.parameters();
    const QImage whole = bloom.process(source, source.rect(), parameters, 0, 100);
    QCOMPARE(whole.size(), source.size());
    // Guards the comparison below: a filter that did nothing would also give equal blocks.
    QVERIFY(whole != source);
    // Without a blur every pixel stands alone: any block equals the same pixels of the whole.
    const QRect rect(60, 40, 50, 30);
    const QImage blockEffect = bloom.process(source, rect, parameters, 0, 100);
    QCOMPARE(blockEffect, whole.copy(rect));
}

// Each blur method keeps a strength of its own: plain blur starts at 100, the other three at 50.
// Switching brings back the strength last used with that method, and moving the slider changes and
// stores the current method's value alone.
void TestBrushFilters::blurMethodSwitchRestoresStrengths()
{
    auto blur = std::make_unique<EditorBrushBlur>();
    QWidget parent;
    QWidget* page = blur->createOptionsWidget(&parent);
    CoSliderBox* strength = sliderTitled(page, "strength");
    QVERIFY(strength);
    QVERIFY(radioTitled(page, "filter/blur")->isChecked());
    QCOMPARE(strength->value(), 100.0);
    QSignalSpy changed(blur.get(), &EditorBrush::parameterChanged);

    struct Step {
        const char* button; // a radio to click, or null to move the slider to value
        int value;
        int shownStrength;
        int method;
    };
    // The order matters, since later steps return to earlier methods. Lens blur opens at 50 and is
    // moved to 30, plain blur goes from 100 to 70, and bilateral from 50 to 90. The last two steps
    // switch back and have to show 30 and 70, not the starting strengths.
    const Step steps[] = {
        {"filter/lensblur", 0, 50, 1}, {nullptr, 30, 30, 1},      {"filter/blur", 0, 100, 0},
        {nullptr, 70, 70, 0},          {"filter/median", 0, 50, 2}, {"filter/bilateral", 0, 50, 3},
        {nullptr, 90, 90, 3},          {"filter/lensblur", 0, 30, 1}, {"filter/blur", 0, 70, 0},
    };
    int reports = 0;
    for (const Step& step : steps) {
        if (step.button)
            radioTitled(page, step.button)->click();
        else
            strength->setValue(step.value);
        // One report for each step. A click on another method also moves the slider to that
        // method's strength, and that move must not be reported a second time.
        QCOMPARE(changed.count(), ++reports);
        QCOMPARE(strength->value(), double(step.shownStrength));
        const QVariantMap parameters = blur->parameters();
        QCOMPARE(parameters.value("strength").toInt(), step.shownStrength);
        QCOMPARE(parameters.value("method").toInt(), step.method);
    }
    // Clicking the current method changes nothing.
    radioTitled(page, "filter/blur")->click();
    QCOMPARE(changed.count(), reports);

    const QVariantMap stored = storedSettings("Blur");
    // Median was chosen but its slider was never moved, so it has no entry: switching methods
    // stores nothing.
    QCOMPARE(stored.keys(), (QStringList{"Bilateral.strength", "Blur.strength", "LensBlur.strength"}));
    QCOMPARE(stored.value("Blur.strength").toInt(), 70);
    QCOMPARE(stored.value("LensBlur.strength").toInt(), 30);
    QCOMPARE(stored.value("Bilateral.strength").toInt(), 90);

    // A new tool starts with plain blur and its stored strength; the others come back on switching.
    blur = std::make_unique<EditorBrushBlur>();
    // The page, the slider and the spy above belong to the previous tool, which is gone by now.
    // The new one has no page, so it is driven through its slot and read through parameters().
    QCOMPARE(blur->parameters().value("method").toInt(), 0);
    QCOMPARE(blur->parameters().value("strength").toInt(), 70);
    blur->onButtonClicked(3);
    QCOMPARE(blur->parameters().value("strength").toInt(), 90);
    // Median had nothing stored, so it shows its starting strength of 50 and not the 90 of the
    // method before it.
    blur->onButtonClicked(2);
    QCOMPARE(blur->parameters().value("strength").toInt(), 50);
}

// A stored strength counts only if it is a number within the slider's range; otherwise the tool
// uses 100. Out-of-range values are dropped, not moved to the nearest limit: 19 for mosaic, whose
// range starts at 20, gives 100 and not 20.
void TestBrushFilters::storedStrengthFallsBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("strength");
    QTest::newRow("sharpen: readable") << "Sharpen" << "strength" << QVariant(40) << 40;
    // The empty key tells the test to store an empty map, so this row covers a missing entry and
    // not an unreadable one.
    QTest::newRow("sharpen: missing") << "Sharpen" << "" << QVariant() << 100;
    QTest::newRow("sharpen: text") << "Sharpen" << "strength" << QVariant("strong") << 100;
    QTest::newRow("smart blur: readable") << "SmartBlur" << "strength" << QVariant(1) << 1;
    QTest::newRow("smart blur: zero") << "SmartBlur" << "strength" << QVariant(0) << 100;
    QTest::newRow("mosaic: readable") << "Mosaic" << "strength" << QVariant(20) << 20;
    QTest::newRow("mosaic: below its range") << "Mosaic" << "strength" << QVariant(19) << 100;
    QTest::newRow("mosaic: text") << "Mosaic" << "strength" << QVariant("x") << 100;
    QTest::newRow("blur: readable") << "Blur" << "Blur.strength" << QVariant(12) << 12;
    QTest::newRow("blur: text") << "Blur" << "Blur.strength" << QVariant("soft") << 100;
    // Plain blur is the method a new tool starts with, so an entry kept for median must not reach
    // it.
    QTest::newRow("blur: another method's entry") << "Blur" << "Median.strength" << QVariant(12) << 100;
    QTest::newRow("blur: above its range") << "Blur" << "Blur.strength" << QVariant(101) << 100;
}

void TestBrushFilters::storedStrengthFallsBack()
{
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, strength);
    QVariantMap settings;
    if (!key.isEmpty())
        settings.insert(key, stored);
    // The store is filled before makeTool because the constructor is what reads it. Writing it
    // afterwards would leave the tool at 100.
    CoConfigStore::setMapValue(settingsKey(type), settings);
    std::unique_ptr<EditorBrush> tool(makeTool(type));
    QCOMPARE(tool->parameters().value("strength").toInt(), strength);

    // Loaded again once the page exists, the slider shows it without reporting a change.
    CoConfigStore::setMapValue(settingsKey(type), QVariantMap());
    // Built from an empty store, so its slider starts at 100 and a readable value such as 40 can
    // only come from the loadSettings call below.
    std::unique_ptr<EditorBrush> fresh(makeTool(type));
    QWidget parent;
    QWidget* page = fresh->createOptionsWidget(&parent);
    CoSliderBox* box = sliderTitled(page, "strength");
    QVERIFY(box);
    QSignalSpy changed(fresh.get(), &EditorBrush::parameterChanged);
    fresh->loadSettings(settings);
    QCOMPARE(box->value(), double(strength));
    QCOMPARE(fresh->parameters().value("strength").toInt(), strength);
    QCOMPARE(changed.count(), 0);
    // The store was emptied above, so an entry found here would mean that loading had written the
    // settings back.
    QVERIFY(storedSettings(type).isEmpty());
}

void TestBrushFilters::sliderStoresStrength_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("key");
    QTest::newRow("sharpen") << "Sharpen" << 1 << "strength";
    QTest::newRow("smart blur") << "SmartBlur" << 1 << "strength";
    QTest::newRow("mosaic") << "Mosaic" << 20 << "strength";
    QTest::newRow("blur") << "Blur" << 1 << "Blur.strength";
}

// Checks the slider's set-up, then follows one move of it into the signal, the parameters and the
// store.
void TestBrushFilters::sliderStoresStrength()
{
    QFETCH(QString, type);
    QFETCH(int, minimum);
    QFETCH(QString, key);
    std::unique_ptr<EditorBrush> tool(makeTool(type));
    QWidget parent;
    QWidget* page = tool->createOptionsWidget(&parent);
    CoSliderBox* box = sliderTitled(page, "strength");
    QVERIFY(box);
    QCOMPARE(box->minimum(), double(minimum));
    QCOMPARE(box->maximum(), 100.0);
    QVERIFY(!box->hasTracking());
    QVERIFY(!box->isDecimal());
    QCOMPARE(box->slider()->sliderType(), int(CoSlider::Bar));
    // The store is empty here, so this is the built-in strength. The 60 set below differs from it
    // and therefore counts as a change.
    QCOMPARE(box->value(), 100.0);

    QSignalSpy changed(tool.get(), &EditorBrush::parameterChanged);
    box->setValue(60);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tool->parameters().value("strength").toInt(), 60);
    QCOMPARE(storedSettings(type).value(key).toInt(), 60);

    // Only the tool's own slider counts.
    CoSliderBox stranger(false);
    stranger.setRange(1, 100);
    // The tool's slot receives 33, a value within the range, but the signal comes from a slider
    // that is not on its page. Only the sender sets this apart from a real move, so the tool has
    // to look at who sent it.
    QObject::connect(&stranger, SIGNAL(valueChanged(double)), tool.get(), SLOT(onSliderChanged(double)));
    stranger.setValue(33);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tool->parameters().value("strength").toInt(), 60);
    QCOMPARE(storedSettings(type).value(key).toInt(), 60);
}

// Each larger block contains the small one and reaches well past the filter's radius on the sides
// that lie inside the picture. The inside block at radius 8, for example, has at least 50 more
// pixels around it. Blocks at the picture's edge test the sides where there is nothing more to
// read.
void TestBrushFilters::blockMatchesLargerBlock_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRect>("block");
    QTest::addColumn<QRect>("larger");
    QTest::addColumn<bool>("changes");
    // On 600 x 400: blur radii 16, 9.6 and 8 for strengths 100, 60 and 50; sharpen radii 2.5 and
    // 2.25 for 100 and 90; mosaic squares of 19 for 60.
    const QRect corner(0, 0, 40, 30);
    const QRect cornerLarger(0, 0, 200, 160);
    QTest::newRow("blur, top-left corner") << "Blur" << strengthMap(100, 0) << corner << cornerLarger << true;
    QTest::newRow("lens blur, top-left corner") << "Blur" << strengthMap(60, 1) << corner << cornerLarger << true;
    QTest::newRow("blur, bottom-right corner")
        << "Blur" << strengthMap(100, 0) << QRect(560, 370, 40, 30) << QRect(400, 240, 200, 160) << true;
    QTest::newRow("blur, inside") << "Blur" << strengthMap(50, 0) << QRect(300, 200, 33, 21)
                                  << QRect(250, 150, 200, 200) << true;
    QTest::newRow("sharpen, top-left corner") << "Sharpen" << strengthMap(100) << corner << cornerLarger << true;
    QTest::newRow("sharpen, top edge") << "Sharpen" << strengthMap(90) << QRect(280, 0, 30, 25)
                                       << QRect(200, 0, 200, 100) << true;
    // Smart blur is not required to change this block, so its row leaves that check out.
    QTest::newRow("smart blur, top-left corner") << "SmartBlur" << strengthMap(100) << corner << cornerLarger
                                                 << false;
    QTest::newRow("mosaic, top-left corner") << "Mosaic" << strengthMap(60) << corner << cornerLarger << true;
}

// A block's pixels must not depend on how much was asked for, or seams would show where blocks
// meet. The same pixels are computed once alone and once as part of a larger block, and have to be
// identical, which holds only if the tool reads enough of the surroundings.
void TestBrushFilters::blockMatchesLargerBlock()
{
    QFETCH(QString, type);
    QFETCH(QVariantMap, parameters);
    QFETCH(QRect, block);
    QFETCH(QRect, larger);
    QFETCH(bool, changes);
    std::unique_ptr<EditorBrush> tool(makeTool(type));
    tool->setController(&m_controller);
    const QImage source = picture(600, 400);
    const QImage small = tool->process(source, block, parameters, 0, 100);
    QCOMPARE(small.size(), block.size());
    QCOMPARE(small.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage big = tool->process(source, larger, parameters, 0, 100);
    QCOMPARE(big.size(), larger.size());
    // Moves the block from picture coordinates into those of the larger result. For the
    // bottom-right row, (560, 370) minus (400, 240) gives (160, 130).
    QCOMPARE(small, big.copy(block.translated(-larger.topLeft())));
    if (changes)
        QVERIFY(small != source.copy(block));
    QVERIFY(premultipliedValid(small));
}

void TestBrushFilters::blockPastThePicture_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("blur") << "Blur" << strengthMap(100, 0);
    QTest::newRow("sharpen") << "Sharpen" << strengthMap(100);
    QTest::newRow("mosaic") << "Mosaic" << strengthMap(100);
}

// Not asked for by the engine, whose blocks are clipped to the picture; still rect's size.
void TestBrushFilters::blockPastThePicture()
{
    QFETCH(QString, type);
    QFETCH(QVariantMap, parameters);
    std::unique_ptr<EditorBrush> tool(makeTool(type));
    tool->setController(&m_controller);
    const QImage source = picture(600, 400);
    const QRect rect(570, 380, 50, 40);
    // 30 x 20 pixels of the 50 x 40 block lie on the picture: columns 570 to 599 and rows 380 to
    // 399.
    const QRect inside = rect & source.rect();
    const QImage effect = tool->process(source, rect, parameters, 0, 100);
    QCOMPARE(effect.size(), rect.size());
    QCOMPARE(effect.copy(inside.translated(-rect.topLeft())), tool->process(source, inside, parameters, 0, 100));
    // What lies past the picture is fully transparent. The first probe is the far corner; the next
    // one is column 30, the first beyond the right edge.
    QCOMPARE(effect.pixel(rect.width() - 1, rect.height() - 1), 0u);
    QCOMPARE(effect.pixel(inside.width(), 0), 0u);
}

void TestBrushFilters::multiBlursDispatches_data()
{
    QTest::addColumn<int>("blurtype");
    QTest::addColumn<double>("radius");
    QTest::newRow("blur") << 0 << 3.5;
    QTest::newRow("lens blur") << 1 << 4.0;
    QTest::newRow("unknown type") << 7 << 4.0;
}

// The combined worker has to give exactly what the single worker for that blur type gives from the
// same map, so the expected picture is made by calling that worker directly.
void TestBrushFilters::multiBlursDispatches()
{
    QFETCH(int, blurtype);
    QFETCH(double, radius);
    const QImage source = picture(90, 70);
    const QVariantMap map{{"blurtype", blurtype}, {"radius", radius}};
    FilterMultiBlursWorker multi;
    multi.setController(&m_controller);
    const QImage got = multi.process(source, map, 0, 100);
    // Stays as it is for a type that neither branch below knows: the worker is then expected to
    // hand the source back unchanged.
    QImage expected = source;
    if (blurtype == 0) {
        FilterBlurWorker blur;
        blur.setController(&m_controller);
        expected = blur.process(source, map, 0, 100);
    } else if (blurtype == 1) {
        FilterLensblurWorker lens;
        lens.setController(&m_controller);
        expected = lens.process(source, map, 0, 100);
    }
    QCOMPARE(got, expected);
    // Equal results alone would also pass if both workers returned the source, so the known types
    // have to change something.
    if (blurtype <= 1)
        QVERIFY(got != source);
}

// A square's side is 8 percent of the shorter side, scaled by the strength and cut to a whole
// number: 3000 * 0.08 = 240 at 100, and 400 * 0.08 * 0.6 = 19.2, which gives 19. It never falls
// below 1, since the side is used as a divisor.
void TestBrushFilters::mosaicCellSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("cell");
    QTest::newRow("4000 x 3000 at 100") << QSize(4000, 3000) << 100 << 240;
    QTest::newRow("4000 x 3000 at 20") << QSize(4000, 3000) << 20 << 48;
    QTest::newRow("100 x 100 at 20: 1.6 truncated") << QSize(100, 100) << 20 << 1;
    QTest::newRow("20 x 300: raised to 1") << QSize(20, 300) << 100 << 1;
    QTest::newRow("600 x 400 at 60: 19.2 truncated") << QSize(600, 400) << 60 << 19;
}

void TestBrushFilters::mosaicCellSize()
{
    QFETCH(QSize, size);
    QFETCH(int, strength);
    QFETCH(int, cell);
    QCOMPARE(EditorBrushMosaic::cellSize(size, strength), cell);
}

// At 100 x 100 and strength 20 a square is a single pixel, whose average is the pixel itself. Both
// the whole picture and a block inside it must come back unchanged. No controller is set, here or
// in the mosaic tests below.
void TestBrushFilters::mosaicCellOneIsSource()
{
    EditorBrushMosaic mosaic;
    const QImage source = picture(100, 100);
    for (const QRect& rect : {QRect(0, 0, 100, 100), QRect(13, 7, 40, 61)})
        QCOMPARE(mosaic.process(source, rect, strengthMap(20), 0, 100), source.copy(rect));
}

void TestBrushFilters::mosaicBorderSquaresAverageInsidePixels_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("colour");
    // 130 x 110 at strength 100: squares of 8; the last column of squares holds 2 columns of
    // the picture (128, 129), the last row 6 rows (104 to 109).
    const QRgb body = qPremultiply(qRgba(40, 200, 90, 255));
    const QRgb edge = qPremultiply(qRgba(220, 60, 10, 160));
    QTest::newRow("right border square") << QRect(120, 40, 10, 10) << QPoint(128, 44) << edge;
    QTest::newRow("bottom border square") << QRect(40, 100, 10, 10) << QPoint(44, 107) << edge;
    // The block starts at (126, 103), inside the neighbouring squares, so the corner square begins
    // in the middle of the block. Its 2 x 6 pixels all have the edge colour.
    QTest::newRow("corner square") << QRect(126, 103, 4, 7) << QPoint(129, 109) << edge;
    QTest::newRow("inner square beside the border") << QRect(120, 40, 10, 10) << QPoint(121, 41) << body;
}

void TestBrushFilters::mosaicBorderSquaresAverageInsidePixels()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, colour);
    QImage source = solid(130, 110, qPremultiply(qRgba(40, 200, 90, 255)));
    // The border squares' inside pixels are all one colour: any outside pixel counted would
    // change their average.
    const QRgb edge = qPremultiply(qRgba(220, 60, 10, 160));
    // With squares of 8, a square on the right border has 2 * 8 = 16 pixels in the picture out of
    // 64. If the 48 missing ones were counted as transparent, the alpha of 160 would drop to 16 *
    // 160 / 64 = 40.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (x >= 128 || y >= 104)
                source.setPixel(x, y, edge);
    EditorBrushMosaic mosaic;
    const QImage result = mosaic.process(source, rect, strengthMap(100), 0, 100);
    QCOMPARE(result.size(), rect.size());
    // The probe is given in picture coordinates and the result starts at the block's corner: (128,
    // 44) becomes (8, 4) in the first row.
    QCOMPARE(result.pixel(probe - rect.topLeft()), colour);
}

void TestBrushFilters::mosaicSharedSquareHasOneColour_data()
{
    QTest::addColumn<int>("strength");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");
    // 600 x 400: squares of 32, 9 and 25 for strengths 100, 30 and 80.
    QTest::newRow("squares of 32, overlapping blocks") << 100 << QRect(10, 10, 40, 40) << QRect(40, 20, 50, 70);
    // The blocks meet at x = 70, inside the square that spans 64 to 95, so neither block holds the
    // whole of it.
    QTest::newRow("squares of 32, blocks meeting inside one square")
        << 100 << QRect(0, 0, 70, 50) << QRect(70, 0, 30, 50);
    // The pixel (104, 104) lies in the square from 99 to 107. A block of one pixel still has to
    // show the average of all 81 pixels, not its own colour.
    QTest::newRow("squares of 9, a one-pixel block") << 30 << QRect(100, 100, 40, 40) << QRect(104, 104, 1, 1);
    QTest::newRow("squares of 25 at the border") << 80 << QRect(560, 380, 40, 20) << QRect(590, 390, 10, 10);
}

// The squares are laid out from the picture's corner, not the block's, and each is averaged over
// all its pixels in the picture. Otherwise blocks painted one after another would show different
// colours in a square they share.
void TestBrushFilters::mosaicSharedSquareHasOneColour()
{
    QFETCH(int, strength);
    QFETCH(QRect, first);
    QFETCH(QRect, second);
    const QImage source = picture(600, 400);
    const int cell = EditorBrushMosaic::cellSize(source.size(), strength);
    EditorBrushMosaic mosaic;
    const QImage a = mosaic.process(source, first, strengthMap(strength), 0, 100);
    const QImage b = mosaic.process(source, second, strengthMap(strength), 0, 100);
    QVERIFY(premultipliedValid(a));
    // Both blocks agree on every square they share, and a square is one colour in each.
    const QRect span = first.united(second);
    // right() and bottom() of a QRect are the last column and row inside it, hence <= in both
    // loops.
    for (int y = span.top(); y <= span.bottom(); ++y) {
        for (int x = span.left(); x <= span.right(); ++x) {
            const QPoint p(x, y);
            // The top-left corner of the square that holds p. With squares of 32, (45, 25) gives
            // (32, 0).
            const QPoint anchor((x / cell) * cell, (y / cell) * cell);
            QRgb colour = 0;
            bool seen = false;
            for (const auto& [rect, image] : {std::make_pair(first, a), std::make_pair(second, b)}) {
                if (!rect.contains(p))
                    continue;
                const QRgb pixel = image.pixel(p - rect.topLeft());
                if (seen)
                    QCOMPARE(pixel, colour);
                colour = pixel;
                seen = true;
                // The square may begin outside the block, so this takes its first pixel within the
                // block. For (45, 25) that is (32, 10) in the block starting at (10, 10), and (40,
                // 20) in the one starting at (40, 20).
                const QPoint other(std::max(anchor.x(), rect.left()), std::max(anchor.y(), rect.top()));
                QCOMPARE(image.pixel(other - rect.topLeft()), pixel);
            }
        }
    }
    // The fine detail is gone.
    QVERIFY(a != source.copy(first));
}

// The tests create widgets, so a QApplication has to exist before the test object runs. Its exit
// code is the number of failed tests, with 0 for success.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestBrushFilters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushfilters.moc"
