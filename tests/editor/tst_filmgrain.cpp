/*
 * Checks the film grain filter by comparing its output, pixel for pixel, with a second rendering
 * of the same grain done here with plain QPainter calls. The worker is tested first: its preset
 * levels, batch choices, tile layout, number of passes and scaling, and the inputs that must leave
 * a photo unchanged. The editor page follows, from opening and slider changes to presets, applying
 * and macro replay. The tests share a generated texture, which initTestCase saves to a temporary
 * resource folder; a test switches that folder on when it needs it, and cleanup switches it off
 * again.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyFilmGrain.h"
#include "editor/basic/FilterFilmGrainWorker.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// No channel sits at 0 or 255, because Overlay leaves those two values as they are and grain could
// not show there.
const QRgb Mid = qRgb(150, 110, 90);
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A linear congruential generator that relies on quint32 wrapping around, so one seed gives the
// same texture on each run. The value comes from the top byte because the low bits of such a
// generator repeat quickly. That byte modulo 176, plus 40, gives greys from 40 to 215.
QImage noiseTexture(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int v = 40 + int(state >> 24) % 176;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// The grain laid as the filter describes it: the tile built pixel by pixel, one Overlay fill per
// pass at the given opacities, the brush scaled by f.
QImage expectedGrain(const QImage& photo, const QImage& texture, const QList<double>& passes, double f)
{
    const int w = texture.width(), h = texture.height();
    QImage tile(w, 2 * h, QImage::Format_ARGB32_Premultiplied);
    const QImage t = texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            tile.setPixel(x, y, t.pixel(x, y));
            // The lower half is the texture upside down and moved sideways by half its width,
            // wrapping round. With w = 5 the shift is 2, so column 4 reads column (4 + 2) % 5 = 1.
            tile.setPixel(x, h + y, t.pixel((x + w / 2) % w, h - 1 - y));
        }
    }
    // QImage equality looks at the format as well as the pixels, so this must stay the format the
    // worker returns, or each comparison with this image fails.
    QImage result = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QBrush brush(tile);
    if (f != 1.0)
        brush.setTransform(QTransform::fromScale(f, f));
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    // Each pass blends over the result of the one before. Overlay is not linear, so two passes at
    // 1.0 cannot be merged into one, and the order of the opacities matters.
    for (double opacity : passes) {
        painter.setOpacity(opacity);
        painter.fillRect(result.rect(), brush);
    }
    return result;
}

// Builds a new worker for each call, so no preset level or other state carries over from one
// rendering to the next.
QImage grain(const QImage& photo, const QVariantMap& parameters)
{
    FilterFilmGrainWorker worker;
    return runWorker(worker, 1, photo, parameters);
}

} // namespace

class TestFilmGrain : public QObject {
    Q_OBJECT
private:
    // The folder is deleted together with this object, so it has to be a member: the texture in it
    // is read long after initTestCase has returned.
    QTemporaryDir m_resources;
    QImage m_texture;

    // Texture files are read from the external resource folder while it is set.
    void useOwnTexture(bool on) { setExternalResourcePath(on ? m_resources.path() : QString()); }

private slots:
    void initTestCase();
    // Runs after each test function and each data row, even when a failed check has returned
    // early, so a changed resource path cannot leak into the next test.
    void cleanup() { useOwnTexture(false); }

    void levels();
    void presetProperties_data();
    void presetProperties();
    void batchCombo();
    void batchChoices_data();
    void batchChoices();
    void tileIsFlippedAndShifted_data();
    void tileIsFlippedAndShifted();

    void passesAndScale_data();
    void passesAndScale();
    void noGrainLeavesTheSource_data();
    void noGrainLeavesTheSource();
    void missingTextureLeavesTheSource();
    void shippedTexture();

    void opensOnTheDefaultLevel();
    void storedActions_data();
    void storedActions();
    void presetsMenu();
    void applyRecordsAndReplays();
};

// Qt Test runs this once before the other tests, and a failure here stops them from running.
void TestFilmGrain::initTestCase()
{
    ActionProperty::registerMetaType();
    QVERIFY(m_resources.isValid());
    QVERIFY(QDir(m_resources.path()).mkpath("res/img"));
    const QString file = m_resources.path() + "/res/img/filmgrain.jpg";
    QVERIFY(noiseTexture(37, 23, 5).save(file, "JPEG", 95));
    // JPEG is lossy, so the decoded file differs from the generated noise. Reading it back gives
    // expectedGrain the same pixels that the worker gets from disk.
    m_texture = QImage(file);
    QVERIFY(!m_texture.isNull());
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

// Levels 0 to 4 are full scale and 5 to 9 repeat the same amounts at half scale, with the
// separator before level 5. A value such as 100 therefore belongs to two levels, 2 and 7, and only
// the index tells them apart.
void TestFilmGrain::levels()
{
    FilterFilmGrainWorker worker;
    FilterWorkerPreset* preset = worker.preset();
    QVERIFY(preset);
    QCOMPARE(preset->levelCount(), 10);
    QCOMPARE(preset->defaultLevel(), 2);
    QCOMPARE(preset->currentLevel(), 2);
    QStringList names, texts;
    QList<int> values;
    for (int i = 0; i < 10; ++i) {
        names << preset->levelName(i, false);
        texts << preset->levelName(i, true);
        values << preset->levelValue(i);
        QCOMPARE(preset->hasSeparatorAt(i), i == 5);
    }
    QCOMPARE(names, QStringList({"50", "75", "100", "150", "200", "50 (0.5x)", "75 (0.5x)", "100 (0.5x)",
                                 "150 (0.5x)", "200 (0.5x)"}));
    QCOMPARE(texts, QStringList({"50%", "75%", "100%", "150%", "200%", "50% (0.5x)", "75% (0.5x)", "100% (0.5x)",
                                 "150% (0.5x)", "200% (0.5x)"}));
    QCOMPARE(values, QList<int>({50, 75, 100, 150, 200, 50, 75, 100, 150, 200}));
}

// An index outside the list gives amount 0, which means no grain, while the scale still follows
// the index: 10 falls on the half scale side and -1 on the full scale side.
void TestFilmGrain::presetProperties_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("amount");
    QTest::addColumn<double>("scale");
    QTest::newRow("0") << 0 << 50 << 1.0;
    QTest::newRow("default") << 2 << 100 << 1.0;
    QTest::newRow("4") << 4 << 200 << 1.0;
    QTest::newRow("5 half scale") << 5 << 50 << 0.5;
    QTest::newRow("9") << 9 << 200 << 0.5;
    QTest::newRow("past the list") << 10 << 0 << 0.5;
    QTest::newRow("before the list") << -1 << 0 << 1.0;
}

void TestFilmGrain::presetProperties()
{
    QFETCH(int, level);
    QFETCH(int, amount);
    QFETCH(double, scale);
    FilterFilmGrainWorker worker;
    worker.preset()->setCurrentLevel(level);
    const ActionProperty property = worker.presetProperty();
    QCOMPARE(property.value("amount").toInt(), amount);
    QCOMPARE(property.value("scale").toDouble(), scale);
}

// Item values are the level plus one, since 0 is taken by the empty first item. The separator has
// an invalid QVariant and uses up no number, so "50% (0.5x)" is the eighth item, has value 6 and
// stands for level 5.
void TestFilmGrain::batchCombo()
{
    FilterFilmGrainWorker worker;
    const QList<FilterBatchParameter*> parameters = worker.batchParameters();
    QCOMPARE(parameters.size(), 1);
    const auto* combo = dynamic_cast<const FilterBatchComboParameter*>(parameters.first());
    QVERIFY(combo);
    QCOMPARE(combo->name(), QStringLiteral("amount"));
    QCOMPARE(combo->title(), QStringLiteral("filter/filmgrain"));
    QStringList labels;
    QVariantList values;
    for (const FilterBatchComboParameter::Item& item : combo->items()) {
        labels << item.first;
        values << item.second;
    }
    QCOMPARE(labels, QStringList({"", "50%", "75%", "100%", "150%", "200%", "", "50% (0.5x)", "75% (0.5x)",
                                  "100% (0.5x)", "150% (0.5x)", "200% (0.5x)"}));
    QCOMPARE(values, QVariantList({0, 1, 2, 3, 4, 5, QVariant(), 6, 7, 8, 9, 10}));
    // The caller owns the parameters that batchParameters() returns.
    qDeleteAll(parameters);
}

// The rows mirror presetProperties one step up: value 3 acts as level 2 and gives 100, value 0
// acts as level -1, and value 11 acts as level 10. The last two give amount 0.
void TestFilmGrain::batchChoices_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("amount");
    QTest::addColumn<double>("scale");
    QTest::newRow("the empty item adds nothing") << 0 << 0 << 1.0;
    QTest::newRow("100%") << 3 << 100 << 1.0;
    QTest::newRow("50% (0.5x)") << 6 << 50 << 0.5;
    QTest::newRow("200% (0.5x)") << 10 << 200 << 0.5;
    QTest::newRow("beyond the last level") << 11 << 0 << 0.5;
}

void TestFilmGrain::batchChoices()
{
    QFETCH(int, value);
    QFETCH(int, amount);
    QFETCH(double, scale);
    FilterFilmGrainWorker worker;
    // The worker's own combo for the listed values; one of its own for a value past the list.
    const QList<FilterBatchParameter*> parameters = worker.batchParameters();
    auto* listed = static_cast<FilterBatchComboParameter*>(parameters.first());
    FilterBatchComboParameter beyond(QStringLiteral("amount"), QString(), {{QString(), 0}, {QString(), value}});
    beyond.setCurrentData(value);
    listed->setCurrentData(value);
    // If the worker's combo does not hold the value, as with 11, its current data differs after
    // setCurrentData and the local combo is used instead. That one lives on the stack, so it must
    // stay out of the list passed to qDeleteAll.
    FilterBatchParameter* chosen = listed->currentData() == QVariant(value) ? listed : &beyond;
    const ActionProperty property = worker.propertyFromBatchParameters({chosen});
    QCOMPARE(property.value("amount").toInt(), amount);
    QCOMPARE(property.value("scale").toDouble(), scale);
    qDeleteAll(parameters);
    // Runs the property from the empty item through the worker as well, to show that amount 0
    // really returns the same photo.
    if (value == 0) {
        const QImage photo = filledPhoto(QSize(30, 20), Mid);
        QCOMPARE(grain(photo, property.parameters()), photo);
    }
}

// The odd width shows the direction of the shift: with 5 columns, column 0 of the lower half must
// read column 2, where a shift the other way would read column 3. With one column the shift is 0
// and just the flip remains.
void TestFilmGrain::tileIsFlippedAndShifted_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("odd width 5 shifts by 2") << 5 << 3;
    QTest::newRow("even width") << 8 << 4;
    QTest::newRow("one column") << 1 << 2;
}

void TestFilmGrain::tileIsFlippedAndShifted()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QImage texture(w, h, QImage::Format_ARGB32_Premultiplied);
    // Gives each pixel its own colour, so one in the wrong place is noticed. In the widest texture
    // column 7 yields 280, which qRgb masks to 24, a value no other column has. The pixels are
    // opaque, so premultiplied storage does not alter them.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture.setPixel(x, y, qRgb(x * 40, y * 60, 7));
    const QImage tile = FilterFilmGrainWorker::grainTile(texture);
    QCOMPARE(tile.size(), QSize(w, 2 * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QCOMPARE(tile.pixel(x, y), texture.pixel(x, y));
            QCOMPARE(tile.pixel(x, h + y), texture.pixel((x + w / 2) % w, h - 1 - y));
        }
    }
}

// The amount is rounded and split into full passes of 100 and a remainder, so 250 becomes 1, 1 and
// 0.5, and 29.6 becomes 30 and a single pass at 0.3. The brush factor is the scale times a factor
// taken from the photo's shorter side: 1440 gives 2, which a scale of 0.5 brings back to 1. The
// factor stops at 10, and a missing or NaN scale counts as 0.5.
void TestFilmGrain::passesAndScale_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QList<double>>("passes");
    QTest::addColumn<double>("factor");
    QTest::newRow("100 on a small photo: one pass, no scaling")
        << QSize(100, 70) << QVariantMap{{"amount", 100}, {"scale", 1.0}} << QList<double>{1.0} << 1.0;
    QTest::newRow("150: a full pass and a half") << QSize(100, 70) << QVariantMap{{"amount", 150.0}, {"scale", 1.0}}
                                                 << QList<double>{1.0, 0.5} << 1.0;
    QTest::newRow("200: two full passes") << QSize(60, 40) << QVariantMap{{"amount", 200}, {"scale", 1.0}}
                                          << QList<double>{1.0, 1.0} << 1.0;
    QTest::newRow("250: 1, 1 and 0.5") << QSize(60, 40) << QVariantMap{{"amount", 250}, {"scale", 1.0}}
                                       << QList<double>{1.0, 1.0, 0.5} << 1.0;
    QTest::newRow("30 reals round") << QSize(60, 40) << QVariantMap{{"amount", 29.6}, {"scale", 1.0}}
                                    << QList<double>{0.3} << 1.0;
    QTest::newRow("shorter side 700 stays") << QSize(1000, 700) << QVariantMap{{"amount", 75}, {"scale", 1.0}}
                                            << QList<double>{0.75} << 1.0;
    QTest::newRow("shorter side 1440 doubles") << QSize(2000, 1440) << QVariantMap{{"amount", 100}, {"scale", 1.0}}
                                               << QList<double>{1.0} << 2.0;
    QTest::newRow("1440 at half scale is 1") << QSize(2000, 1440) << QVariantMap{{"amount", 100}, {"scale", 0.5}}
                                             << QList<double>{1.0} << 1.0;
    QTest::newRow("scale 1.5") << QSize(80, 60) << QVariantMap{{"amount", 100}, {"scale", 1.5}}
                               << QList<double>{1.0} << 1.5;
    QTest::newRow("scale 30 stops at 10") << QSize(80, 60) << QVariantMap{{"amount", 100}, {"scale", 30}}
                                          << QList<double>{1.0} << 10.0;
    QTest::newRow("no scale is 0.5") << QSize(80, 60) << QVariantMap{{"amount", 100}} << QList<double>{1.0} << 0.5;
    QTest::newRow("NaN scale is 0.5") << QSize(80, 60) << QVariantMap{{"amount", 100}, {"scale", NaN}}
                                      << QList<double>{1.0} << 0.5;
    // Without a limit this amount would ask for ten thousand million passes, and it is also too
    // large for an int.
    QTest::newRow("a huge amount stops at ten passes")
        << QSize(40, 30) << QVariantMap{{"amount", 1.0e12}, {"scale", 1.0}} << QVector<double>(10, 1.0).toList() << 1.0;
}

// Both renderings start from the same decoded texture, so the match has to be exact, with no
// tolerance.
void TestFilmGrain::passesAndScale()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, parameters);
    QFETCH(QList<double>, passes);
    QFETCH(double, factor);
    useOwnTexture(true);
    const QImage photo = generatedPicture(size.width(), size.height(), 3);
    const QImage out = grain(photo, parameters);
    QCOMPARE(out.size(), size);
    QCOMPARE(out, expectedGrain(photo, m_texture, passes, factor));
    QVERIFY(out != photo);
}

// A missing amount, NaN and text that is not a number must each act like amount 0, and a negative
// amount must not turn into a pass.
void TestFilmGrain::noGrainLeavesTheSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("amount 0") << QVariantMap{{"amount", 0}, {"scale", 1.0}};
    QTest::newRow("negative") << QVariantMap{{"amount", -500}, {"scale", 2.0}};
    QTest::newRow("NaN") << QVariantMap{{"amount", NaN}};
    QTest::newRow("missing") << QVariantMap{};
    QTest::newRow("text") << QVariantMap{{"amount", "lots"}};
}

void TestFilmGrain::noGrainLeavesTheSource()
{
    QFETCH(QVariantMap, parameters);
    // With a readable texture in place, an unchanged photo can be put down to the amount and not
    // to a failed load.
    useOwnTexture(true);
    const QImage photo = generatedPicture(33, 21, 8);
    QCOMPARE(grain(photo, parameters), photo);
}

void TestFilmGrain::missingTextureLeavesTheSource()
{
    // The folder holds no texture, so even amount 200 has nothing to draw with and the photo must
    // come back unchanged instead of blank.
    QTemporaryDir empty;
    setExternalResourcePath(empty.path());
    const QImage photo = generatedPicture(33, 21, 8);
    QCOMPARE(grain(photo, {{"amount", 200}, {"scale", 1.0}}), photo);
}

// Leaves the external folder unset, so the texture comes from the application's own resources and
// the worker must load the same one.
void TestFilmGrain::shippedTexture()
{
    const QImage texture(toResourceUrl(QStringLiteral(":/res/img/filmgrain.jpg")));
    QVERIFY(!texture.isNull());
    QVERIFY(texture.width() >= 64 && texture.height() >= 64);
    // Grey grain around the middle, which the Overlay mode leaves as it is.
    qint64 sum = 0;
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            sum += qGray(texture.pixel(x, y));
    // The mean grey must lie within 3 of 128. A lighter or darker texture would shift the
    // brightness of the whole photo, and each further pass would add to the shift.
    QVERIFY(std::abs(double(sum) / (texture.width() * texture.height()) - 128) < 3);
    const QImage photo = filledPhoto(QSize(120, 80), Mid);
    const QImage out = grain(photo, {{"amount", 100}, {"scale", 1.0}});
    QVERIFY(out != photo);
    QCOMPARE(out, expectedGrain(photo, texture, {1.0}, 1.0));
}

void TestFilmGrain::opensOnTheDefaultLevel()
{
    PageEditor editor(filledPhoto(QSize(90, 60), Mid));
    // Declared after the editor, so the page is destroyed first, while the area it was created
    // with still exists. The cast gives null if the factory returns another type, and the check
    // below catches that.
    std::unique_ptr<EditorPropertyFilmGrain> page(
        qobject_cast<EditorPropertyFilmGrain*>(EditorPropertyFactory::create("FilmGrain", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->presetsButton() && page->splitToggle() && page->applyButton() && page->cancelButton());
    QVERIFY(page->maskFrame());
    QCOMPARE(page->amountBox()->minimum(), 0.0);
    QCOMPARE(page->amountBox()->maximum(), 200.0);
    QCOMPARE(page->scaleBox()->minimum(), 50.0);
    QCOMPARE(page->scaleBox()->maximum(), 200.0);
    QVERIFY(!page->amountBox()->hasTracking() && !page->scaleBox()->hasTracking());
    // Has to be connected before activate(), or the request sent on opening would be missed.
    // Opening must send exactly one, although there are two boxes to fill.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->amountBox()->value(), 100.0);
    QCOMPARE(page->scaleBox()->value(), 100.0);
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/filmgrain"));
    QCOMPARE(int(sent.value("amount").userType()), int(QMetaType::Double));
    QCOMPARE(sent.value("amount").toDouble(), 100.0);
    // The box counts in percent and the action in factors: 100 is sent as 1.0, and 150 further
    // down as 1.5.
    QCOMPARE(sent.value("scale").toDouble(), 1.0);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->previewResultImage() != filledPhoto(QSize(90, 60), Mid));

    // Amount 0 runs too, and gives the photo back.
    page->amountBox()->setValue(0);
    QCOMPARE(requests.count(), 2);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage(), filledPhoto(QSize(90, 60), Mid));
    page->scaleBox()->setValue(150);
    QCOMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 2).value("scale").toDouble(), 1.5);
    QVERIFY(pageSettled(page.get()));
}

// Stored values are fitted to the boxes. A scale of 0.755 is 75.5 percent and loses its fraction,
// 900 and 9.0 both end at the upper limit of 200, a missing or NaN scale becomes 50, and a NaN
// amount becomes 0.
void TestFilmGrain::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("scale");
    QTest::newRow("0.755 truncates to 75") << QVariantMap{{"amount", 150.0}, {"scale", 0.755}} << 150.0 << 75.0;
    QTest::newRow("beyond the ranges") << QVariantMap{{"amount", 900}, {"scale", 9.0}} << 200.0 << 200.0;
    QTest::newRow("no scale") << QVariantMap{{"amount", 60}} << 60.0 << 50.0;
    QTest::newRow("not finite") << QVariantMap{{"amount", NaN}, {"scale", NaN}} << 0.0 << 50.0;
}

void TestFilmGrain::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, amount);
    QFETCH(double, scale);
    PageEditor editor(filledPhoto(QSize(40, 30), Mid));
    auto page = openShownPage<EditorPropertyFilmGrain>(editor, "FilmGrain", ActionProperty("FilmGrain", stored));
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->scaleBox()->value(), scale);
    // Loading a stored action fills the boxes but leaves the worker's preset at its default level,
    // whatever the stored numbers are.
    QCOMPARE(page->worker()->preset()->currentLevel(), 2);
    QVERIFY(pageSettled(page.get()));
}

void TestFilmGrain::presetsMenu()
{
    PageEditor editor(filledPhoto(QSize(40, 30), Mid));
    auto page = openShownPage<EditorPropertyFilmGrain>(editor, "FilmGrain");
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    // Asks the page for its actions again on each call, so the ticks are those for the current box
    // values. It returns the levels of the ticked actions.
    const auto checked = [&]() {
        QList<int> levels;
        for (QAction* action : page->presetMenuActions(&owner)) {
            if (action->isChecked())
                levels << action->property("_level").toInt();
        }
        return levels;
    };
    const QList<QAction*> actions = page->presetMenuActions(&owner);
    // Ten levels and one separator. From the separator on, an action's position is one more than
    // its level.
    QCOMPARE(actions.size(), 11);
    QVERIFY(actions.at(5)->isSeparator());
    QCOMPARE(actions.at(0)->text(), QStringLiteral("50"));
    QCOMPARE(checked(), QList<int>{2});
    page->scaleBox()->setValue(50);
    QVERIFY(pageSettled(page.get()));
    // Amount 100 at 50 percent is level 7. At 60 percent, below, no level fits and nothing may
    // stay ticked.
    QCOMPARE(checked(), QList<int>{7});
    page->scaleBox()->setValue(60);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(checked(), QList<int>{});

    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Position 9 is level 8, "150 (0.5x)". The preset changes both boxes but must send one
    // request, and the spy is created just before so that the earlier slider changes are not
    // counted.
    page->choosePreset(actions.at(9));
    QCOMPARE(page->amountBox()->value(), 150.0);
    QCOMPARE(page->scaleBox()->value(), 50.0);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("amount").toDouble(), 150.0);
    QCOMPARE(sentAt(requests, 0).value("scale").toDouble(), 0.5);
    QVERIFY(pageSettled(page.get()));
}

void TestFilmGrain::applyRecordsAndReplays()
{
    const QImage photo = generatedPicture(70, 50, 6);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFilmGrain>(editor, "FilmGrain",
                                                       ActionProperty("FilmGrain", {{"amount", 150}, {"scale", 0.75}}));
    QVERIFY(pageSettled(page.get()));
    // Kept before applying, as the reference for both the applied image and the replayed one.
    const QImage preview = page->previewResultImage();
    QVERIFY(preview != photo);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The result arrives through the event loop, so the count is polled for up to 20 seconds. The
    // applied action is the second entry, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("FilmGrain"));
    QCOMPARE(editor.area->currentImage(), preview);
    // Replaying the recorded action on the untouched photo must give the same pixels as the
    // preview, so the record has to carry both amount and scale.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("FilmGrain")->isPlaceholder());
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// here as well, or the test does not link.
QTEST_MAIN(TestFilmGrain)
#include "tst_filmgrain.moc"
