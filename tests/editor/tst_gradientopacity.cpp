/*
 * Checks the gradient opacity filter from two sides: the worker run directly on pictures built in
 * code, and the editor page that gathers its settings, previews them and records them. The worker
 * tests feed parameter maps, mostly made by fade, and read single pixels back. The page tests open
 * the page over a photo, wait for a preview and for the page to settle, then touch controls or
 * compare results. Both sides meet where a page result is compared with a direct worker run on the
 * parameters the page built, and where a recorded action is replayed.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/lines/EditorPropertyGradientOpacity.h"
#include "editor/lines/FilterGradientOpacityWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLinearGradient>
#include <QtTest>

#include <limits>

namespace {

// The linear type is only a carrier for the stops. The shape of the fade comes from the style in
// the parameter map, so one ramp serves the linear and the radial rows alike.
QGradient ramp(const QGradientStops& stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

// Transparent on the left end of the ramp, opaque on the right.
QGradient fadeIn()
{
    return ramp({{0.0, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 255)}});
}

// Both ends have alpha 255, so the position along the ramp makes no difference. Rows that use it
// isolate the effect of the alpha parameter or of bad geometry numbers.
QGradient opaque()
{
    return ramp({{0.0, QColor(0, 0, 0, 255)}, {1.0, QColor(0, 0, 0, 255)}});
}

// Angle 0, scale 100 and smoothness 0 keep the ramp plain enough to work out the expected alphas
// by hand. The centre is a fraction of the picture, so (0.5, 0.5) means pixel 50 of 101.
QVariantMap fade(const QString& style, const QGradient& opacity, double alpha, bool reverse = false,
                 const QVariant& centre = QPointF(0.5, 0.5))
{
    QVariantMap m{{"style", style},           {"gradientOpacity", QVariant::fromValue(opacity)},
                  {"smoothness", 0.0},        {"reverse", reverse},
                  {"angle", 0.0},             {"scale", 100.0},
                  {"alpha", alpha}};
    // An invalid QVariant leaves the pointparameters key out altogether, which is a different case
    // from passing the default centre.
    if (centre.isValid())
        m.insert("pointparameters", QVariantMap{{"centerpos", centre}});
    return m;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for each one from the slot of the
// same name ending in _data. A new test needs only its slot, plus that partner when it has rows.
class TestGradientOpacity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // This runs before the first test, because the tests store actions and gradients in
        // QVariants and open pages from the start.
        ActionProperty::registerMetaType();
        // The opacity presets ship in the resource bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }
    // Qt Test calls init and cleanup around each data row as well as each plain test, so page
    // layout sees the same screen size on every machine.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void workerFades_data();
    void workerFades();
    void workerBadParameters_data();
    void workerBadParameters();
    void angleWraps_data();
    void angleWraps();

    void pageOpens();
    void pageRestoresStoredAction();
    void pageStyleTogglesAngle();
    void pageFavorites();
    void pageApplyAndReplay();
};

// The expected alphas are position on the ramp times 255 times alpha / 100. In the middle at alpha
// 100 that is 0.5 * 255, about 128, and alpha 50 halves it to 64. The radial rows use a radius of
// 100: from the centre both ends are 50 pixels away, so they get 128, while from the top-left
// pixel the distances 0, 50 and 100 give 0, 128 and 255.
void TestGradientOpacity::workerFades_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("leftAlpha");
    QTest::addColumn<int>("rightAlpha");
    QTest::addColumn<int>("middleAlpha");
    QTest::newRow("opacity 0 is transparent") << fade("lineargradient", opaque(), 0) << 0 << 0 << 0;
    QTest::newRow("opaque ramp at 100 keeps the source") << fade("lineargradient", opaque(), 100) << 255 << 255 << 255;
    QTest::newRow("linear fades in to the right") << fade("lineargradient", fadeIn(), 100) << 0 << 255 << 128;
    QTest::newRow("reverse swaps the ends") << fade("lineargradient", fadeIn(), 100, true) << 255 << 0 << 128;
    QTest::newRow("opacity 50 halves the ramp") << fade("lineargradient", fadeIn(), 50) << 0 << 128 << 64;
    QTest::newRow("unknown style is linear") << fade("nosuch", fadeIn(), 100) << 0 << 255 << 128;
    // Radial: clear at the centre, opaque at min(w - 1, h - 1) away; the ends are half that.
    QTest::newRow("radial is clear at its centre") << fade("radialgradient", fadeIn(), 100) << 128 << 128 << 0;
    // Without a centre the radial ramp starts at the top-left pixel.
    QTest::newRow("no centre puts it top-left") << fade("radialgradient", fadeIn(), 100, false, QVariant()) << 0 << 255
                                                << 128;
}

void TestGradientOpacity::workerFades()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, leftAlpha);
    QFETCH(int, rightAlpha);
    QFETCH(int, middleAlpha);
    // 101 x 101 white: the middle pixel is the image centre, the ends are a half-width away.
    const QImage source = solid(101, 101, 0xffffffffu);
    FilterGradientOpacityWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result = runWorkerOnAnyBands(worker, source, parameters);
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(channelsWithinAlpha(result));
    const QString style = parameters.value("style").toString();
    // The radial row without a centre is sampled along row 0, since its ramp starts at pixel (0,
    // 0). On row 50 the distances would be diagonal and the round numbers of the table would not
    // hold.
    const int y = style == "radialgradient" && !parameters.contains("pointparameters") ? 0 : 50;
    // The two levels of slack absorb rounding, because half of 255 is not a whole number and the
    // ramp may be sampled slightly beside its ideal position.
    QVERIFY(std::abs(qAlpha(px(result, 0, y)) - leftAlpha) <= 2);
    QVERIFY(std::abs(qAlpha(px(result, 100, y)) - rightAlpha) <= 2);
    QVERIFY2(std::abs(qAlpha(px(result, 50, y)) - middleAlpha) <= 2, qPrintable(QString::number(qAlpha(px(result, 50, y)))));
    // Colour follows the alpha: a white source stays white in premultiplied form.
    const quint32 m = px(result, 50, y);
    QCOMPARE(qRed(m), qAlpha(m));
}

// Each row breaks some parameters and still expects one alpha for the whole picture, either 255 or
// 0. That is why the ramps here are opaque: a wrong angle, scale or centre then cannot show up as
// a different but valid fade.
void TestGradientOpacity::workerBadParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("alpha");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVariantMap junk = fade("lineargradient", opaque(), 100);
    junk["angle"] = nan;
    junk["scale"] = std::numeric_limits<double>::infinity();
    junk["smoothness"] = -1e300;
    junk["pointparameters"] = QVariantMap{{"centerpos", QPointF(nan, 1e300)}};
    QTest::newRow("numbers out of range") << junk << 255;
    QVariantMap noRamp = fade("angulargradient", opaque(), 100);
    // A string cannot be converted to a gradient, so the worker has to do without a ramp. It then
    // counts as opaque, and the alpha of 100 leaves the source unchanged.
    noRamp["gradientOpacity"] = "junk";
    QTest::newRow("no ramp is opaque everywhere") << noRamp << 255;
    QVariantMap hugeAlpha = fade("lineargradient", opaque(), 1e12);
    QTest::newRow("opacity far above 100 is full") << hugeAlpha << 255;
    QVariantMap nanAlpha = fade("lineargradient", opaque(), nan);
    QTest::newRow("opacity not a number is 0") << nanAlpha << 0;
    // An empty map has no alpha either, and a missing alpha counts as 0, unlike a missing ramp,
    // which counts as opaque.
    QTest::newRow("nothing at all is transparent") << QVariantMap() << 0;
}

void TestGradientOpacity::workerBadParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, alpha);
    const QImage source = generatedPicture(13, 9, 4);
    FilterGradientOpacityWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, parameters);
    QCOMPARE(result.size(), source.size());
    QVERIFY(channelsWithinAlpha(result));
    // The comparison is exact, without the slack used in workerFades: full opacity must return
    // each source pixel bit for bit, and zero must clear the colour channels along with the alpha.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(px(result, x, y), alpha == 255 ? px(source, x, y) : 0u);
}

// Stored angles are brought into -180 to 180 by whole turns: 200 - 360 = -160, -190 + 360 = 170,
// and 3645 is ten turns plus 45. Both ends belong to the range, so 180 is not turned into -180.
void TestGradientOpacity::angleWraps_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("angle");
    QTest::newRow("200 loads as -160") << QVariant(200.0) << -160;
    QTest::newRow("-190 loads as 170") << QVariant(-190.0) << 170;
    QTest::newRow("360 loads as 0") << QVariant(360.0) << 0;
    QTest::newRow("180 stays") << QVariant(180.0) << 180;
    QTest::newRow("many turns") << QVariant(3600.0 + 45) << 45;
    QTest::newRow("not a number reads 0") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0;
    // -999: any angle of the slider's range.
    QTest::newRow("far out stays in range") << QVariant(1e300) << -999;
}

void TestGradientOpacity::angleWraps()
{
    QFETCH(QVariant, stored);
    QFETCH(int, angle);
    const QImage photo = filledPhoto(QSize(20, 14), qRgb(200, 100, 50));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientOpacity>(
        editor, "GradientOpacity", ActionProperty("GradientOpacity", {{"angle", stored}, {"alpha", 60.0}}));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // For 1e300 the remainder after whole turns has no useful expected value, so only the range is
    // checked.
    if (angle == -999) {
        QVERIFY(page->angleBox()->value() >= -180 && page->angleBox()->value() <= 180);
    } else {
        QCOMPARE(page->angleBox()->value(), double(angle));
        // The static helper is checked next to the slider, so that the wrapping itself is tested
        // and not just the slider's own limits, which would turn 200 into 180.
        QCOMPARE(EditorPropertyGradientOpacity::wrappedAngle(stored), angle);
    }
    page->deactivate();
}

void TestGradientOpacity::pageOpens()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(200, 100, 50));
    PageEditor editor(photo);
    {
        // A page that has not been opened holds 25 in its opacity box, while opening it without a
        // stored action gives 100. The inner scope destroys this page before the real one is
        // created.
        EditorPropertyGradientOpacity unopened(editor.area);
        QCOMPARE(unopened.opacityBox()->value(), 25.0);
    }
    auto page = openShownPage<EditorPropertyGradientOpacity>(editor, "GradientOpacity");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("GradientOpacity"));
    QCOMPARE(page->opacityBox()->value(), 100.0);
    QCOMPARE(page->angleBox()->minimum(), -180.0);
    QCOMPARE(page->angleBox()->maximum(), 180.0);
    QCOMPARE(page->scaleBox()->minimum(), 10.0);
    QCOMPARE(page->scaleBox()->maximum(), 150.0);
    QCOMPARE(page->scaleBox()->value(), 100.0);
    for (CoSliderBox* box : {page->angleBox(), page->scaleBox(), page->opacityBox()})
        QVERIFY(box->hasTracking());
    QCOMPARE(page->styleButton()->style(), 0);
    QVERIFY(page->angleBox()->isEnabled());
    QCOMPARE(page->gradientButton()->presetFolder(), QStringLiteral("://res/object/grd/opacity"));
    QCOMPARE(page->gradientButton()->settingsKey(), QStringLiteral("filter/gradientopacity"));
    QCOMPARE(page->gradientButton()->editMode(), 2);
    QVERIFY(page->gradientButton()->hasTracking());
    QCOMPARE(page->favoritesButton()->toolTip(), QStringLiteral("favorites/favorites"));
    QCOMPARE(page->favoritesButton()->property("_style").toString(), QStringLiteral("minIcon"));
    QCOMPARE(page->reverseBox()->text(), QStringLiteral("filteroption/reverse"));
    QVERIFY(page->maskFrame());

    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/gradientopacity"));
    // QVariantMap keeps its keys sorted, so the expected list must be alphabetical. A parameter
    // added to the page has to be inserted here at its sorted place.
    QCOMPARE(property.parameters().keys(), (QStringList{"alpha", "angle", "gradientColor", "gradientOpacity",
                                                        "pointparameters", "reverse", "scale", "smoothness", "style"}));
    QCOMPARE(property.value("style").toString(), QStringLiteral("lineargradient"));
    QCOMPARE(property.value("pointparameters").toMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    FilterGradientOpacityWorker worker;
    // The preview must match a direct worker run on the parameters the page reports, so what the
    // user sees is what the action will record.
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, property.parameters()));
    page->deactivate();
}

void TestGradientOpacity::pageRestoresStoredAction()
{
    const QImage photo = generatedPicture(32, 24, 5);
    PageEditor editor(photo);
    const QGradient half = ramp({{0.0, QColor(0, 0, 0, 30)}, {1.0, QColor(0, 0, 0, 220)}});
    // The stored map leaves smoothness out and has a scale far beyond the slider, so loading has
    // to cope with a missing key and clamp 1e9 to the maximum of 150.
    const QVariantMap stored{{"style", "angulargradient"}, {"gradientOpacity", QVariant::fromValue(half)},
                             {"gradientColor", QVariant::fromValue(fadeIn())}, {"reverse", true},
                             {"angle", 45.0}, {"scale", 1e9}, {"alpha", 70.0},
                             {"pointparameters", QVariantMap{{"centerpos", QPointF(0.25, 0.75)}}}};
    auto page = openShownPage<EditorPropertyGradientOpacity>(editor, "GradientOpacity",
                                                             ActionProperty("GradientOpacity", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->styleButton()->style(), 2);
    QVERIFY(page->angleBox()->isEnabled());
    QCOMPARE(page->angleBox()->value(), 45.0);
    QCOMPARE(page->scaleBox()->value(), 150.0);
    QCOMPARE(page->opacityBox()->value(), 70.0);
    QVERIFY(page->reverseBox()->isChecked());
    // Reverse is shown in two places, the check box and the gradient button, and loading must set
    // both.
    QVERIFY(page->gradientButton()->isReversed());
    QCOMPARE(page->gradientButton()->opacityGradient().stops(), half.stops());
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("pointparameters").toMap().value("centerpos").toPointF(), QPointF(0.25, 0.75));
    FilterGradientOpacityWorker worker;
    // The run uses the rebuilt parameters, not the stored map, because the two differ: the scale
    // has been clamped to 150 on the way.
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, built.parameters()));
    page->deactivate();
}

// The style numbers map to names as 0 linear, 1 radial, 2 angular and 3 reflected. Only radial
// disables the angle box, since turning a circle changes nothing.
void TestGradientOpacity::pageStyleTogglesAngle()
{
    const QImage photo = filledPhoto(QSize(24, 16), qRgb(90, 160, 30));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientOpacity>(
        editor, "GradientOpacity", ActionProperty("GradientOpacity", {{"style", "radialgradient"}, {"alpha", 100.0}}));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->angleBox()->isEnabled());
    // The spy is attached after the page has settled, so requests from opening the page are not
    // counted as answers to the style change.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // A user's click on another style enables the angle again and previews.
    page->styleButton()->onStyleChanged(3);
    QVERIFY(page->angleBox()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // More than one request may have been sent by now, so the last one is read; it carries the
    // final state of the controls.
    QCOMPARE(sentAt(requests, requests.count() - 1).value("style").toString(), QStringLiteral("reflectedgradient"));
    page->styleButton()->onStyleChanged(1);
    QVERIFY(!page->angleBox()->isEnabled());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestGradientOpacity::pageFavorites()
{
    const QImage photo = filledPhoto(QSize(24, 16), qRgb(128, 128, 128));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientOpacity>(editor, "GradientOpacity");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->favoritesButton()->click();
    // The popup is looked up under the window because the click that creates it returns nothing.
    CoGradientFavoritesPopup* popup = page->window()->findChild<CoGradientFavoritesPopup*>();
    QVERIFY(popup);
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(popup->listWidget()->mode(), 2);
    // A fully transparent ramp from the favourites clears the photo.
    const QGradient clear = ramp({{0.0, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 0)}});
    // Emitting the popup's signal takes the same path as a pick from the list without depending on
    // which favourites exist. The colour ramp is passed back unchanged, so only the opacity
    // changes.
    emit popup->polyGradientsChanged(page->gradientButton()->colorGradient(), clear);
    QCOMPARE(page->gradientButton()->opacityGradient().stops(), clear.stops());
    QTRY_COMPARE_WITH_TIMEOUT(qAlpha(page->resultImage().pixel(3, 3)), 0, 10000);
    QVERIFY(pageSettled(page.get()));
    // With WA_DeleteOnClose the popup is deleted after it closes, so the pointer must not be used
    // beyond this point.
    popup->close();
    page->deactivate();
}

void TestGradientOpacity::pageApplyAndReplay()
{
    const QImage photo = generatedPicture(30, 22, 9);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientOpacity>(editor, "GradientOpacity");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // Three settings change in a row, the ramp, the alpha and the reverse flag, and each may start
    // a preview of its own.
    page->gradientButton()->onGradientChanged(page->gradientButton()->colorGradient(), fadeIn(), 0);
    page->opacityBox()->setValue(80);
    page->reverseBox()->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->isProcessing(), 10000);
    // An idle page is not enough, as a delayed preview may not have started yet. Waiting until the
    // last property holds both 80 and the reverse flag ensures that the apply below works from the
    // final settings.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("alpha").toDouble(), 80.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->lastProperty().value("reverse").toBool(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history already holds one entry before the apply, so the new action is the second, at
    // index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("GradientOpacity"));
    const QImage applied = editor.area->currentImage();
    // Without this check a filter that does nothing would pass, because the replay would then
    // match the untouched photo too.
    QVERIFY(applied != photo);
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("GradientOpacity");
    QVERIFY(replay && !replay->isPlaceholder());
    // QImage equality also compares formats, so both pictures are converted to the same one before
    // their pixels are compared.
    QCOMPARE(replayThroughMacroTable(recorded, photo).convertToFormat(QImage::Format_ARGB32),
             applied.convertToFormat(QImage::Format_ARGB32));
}

// The class is declared in a .cpp file, so the moc output has to be included at the end for
// Q_OBJECT to link.
QTEST_MAIN(TestGradientOpacity)

#include "tst_gradientopacity.moc"
