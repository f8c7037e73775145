/*
 * Tests the gradient fill twice: the worker that draws it, and the editor page that drives the
 * worker. The worker tests pass a parameter map built by fillParameters(), with single entries
 * replaced by with(), and check pixels worked out by hand. The page tests open the page on a small
 * photo, change its controls and wait for the preview to finish. They then compare the preview
 * with drawnByControls(), a fresh worker fed with the page's current parameters. The last test
 * follows one fill through apply, history, macro JSON and undo. Previews arrive asynchronously, so
 * the page must be idle before anything is compared.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientPolyEngine.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/pickers/GradientPreset.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyGradientFill.h"
#include "editor/color/FilterGradientFillWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLinearGradient>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Returns the gradient by its base class, which loses nothing, as QGradient itself holds the
// stops. The line's end points do not matter here, since the shape is chosen by the "style"
// parameter.
QGradient ramp(const QGradientStops& stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

QGradient blackToWhite()
{
    return ramp({{0.0, QColor(0, 0, 0)}, {1.0, QColor(255, 255, 255)}});
}

// The opacity ramp carries its values in the alpha channel; the white is the same at both ends.
QGradient opaqueRamp()
{
    return ramp({{0.0, QColor(255, 255, 255, 255)}, {1.0, QColor(255, 255, 255, 255)}});
}

// The centre is given as a fraction of the picture: 0.5 on a side of 21 pixels is pixel 10, and 1
// is pixel 20.
QVariantMap centred(double x = 0.5, double y = 0.5)
{
    return {{"centerpos", QPointF(x, y)}};
}

// Normal blending at full opacity of a black-to-white ramp, opaque, without easing.
QVariantMap fillParameters(const QString& style, const QString& blend = "normal", double alpha = 100)
{
    // The smoothness of 0 keeps the ramp straight, so the expected levels can be worked out as
    // position times 255. The page's own default is 100, so its pictures differ from these.
    return {{"gradientColor", QVariant::fromValue(blackToWhite())},
            {"gradientOpacity", QVariant::fromValue(opaqueRamp())},
            {"smoothness", 0.0},
            {"reverse", false},
            {"angle", 0.0},
            {"scale", 100.0},
            {"style", style},
            {"blend", blend},
            {"alpha", alpha},
            {"pointparameters", centred()}};
}

// Takes the map by value, so the caller's map stays as it was and calls can be nested to replace
// several entries.
QVariantMap with(QVariantMap m, const QString& key, const QVariant& value)
{
    m.insert(key, value);
    return m;
}

// What a macro file keeps of the step: its parameters written as typed JSON and read back.
QVariantMap throughMacroFile(const QVariantMap& parameters)
{
    return JsonConverter::fromJsonString(JsonConverter::toJsonString(parameters, QJsonDocument::Compact, nullptr),
                                         nullptr);
}

// Finds a shape button by its place among the chooser's children, so the ids hold only while the
// buttons are created in the order of the shapes. An id past the end gives a null pointer.
QAbstractButton* shapeButton(CoGradientStyleButton* chooser, int id)
{
    const QList<CoIconButton*> buttons = chooser->findChildren<CoIconButton*>();
    return id < buttons.size() ? buttons.at(id) : nullptr;
}

// The fill the page's own controls describe, drawn by a worker of its own.
QImage drawnByControls(EditorPropertyGradientFill* page, const QImage& photo)
{
    FilterGradientFillWorker worker;
    // Reads the controls as they stand now, not the last request the page sent. Callers have to
    // let the page settle first, or the two pictures may belong to different settings.
    return runWorker(worker, 2, photo, page->buildActionProperty(false).parameters());
}

} // namespace

class TestGradientFill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Signal spies keep their arguments as QVariant, so the type has to be registered before a
        // page test records a request.
        ActionProperty::registerMetaType();
        // The gradient presets ship in the resource bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }
    // A fixed screen size makes the preview scaling independent of the machine: the small test
    // photos fit and are previewed unscaled.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    // An empty size removes the override, including the smaller one that the apply test sets for
    // itself.
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void shapes_data();
    void shapes();
    void reverseSwapsTheEnds();
    void opacityZeroKeepsTheSource();
    void opacityRampAndBlend();
    void transparentPixelsStayTransparent();
    void missingCentreIsTheTopLeftCorner();
    void badParameters_data();
    void badParameters();

    void pageOpens();
    void pageShapeTogglesAngle();
    void pageRestoresStoredAction_data();
    void pageRestoresStoredAction();
    void pageControlsPreview_data();
    void pageControlsPreview();
    void pageFavorites();
    void pageApplyUndoAndReplay();
};

void TestGradientFill::shapes_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("level");
    // Linear at 0 degrees over 11 pixels: the line runs from pixel 0 to pixel 10.
    QTest::newRow("linear starts at the left") << "lineargradient" << QSize(11, 1) << QPoint(0, 0) << 0;
    // Pixel 5 lies at 5 / 10 = 0.5 of the line, and 0.5 * 255 = 127.5 rounds to 128.
    QTest::newRow("linear halfway") << "lineargradient" << QSize(11, 1) << QPoint(5, 0) << 128;
    QTest::newRow("linear ends at the right") << "lineargradient" << QSize(11, 1) << QPoint(10, 0) << 255;
    // Radial on 21 x 21: the radius is the shorter side, 20 pixels.
    QTest::newRow("radial centre") << "radialgradient" << QSize(21, 21) << QPoint(10, 10) << 0;
    QTest::newRow("radial half the radius") << "radialgradient" << QSize(21, 21) << QPoint(0, 10) << 128;
    // The corner is 10 pixels off in both directions, a distance of 14.14. Over a radius of 20
    // that is 0.707, or level 180.
    QTest::newRow("radial corner") << "radialgradient" << QSize(21, 21) << QPoint(20, 20) << 180;
    // Angle: clockwise from straight up, in turns.
    QTest::newRow("angle right is a quarter") << "angulargradient" << QSize(21, 21) << QPoint(20, 10) << 64;
    QTest::newRow("angle below is a half") << "angulargradient" << QSize(21, 21) << QPoint(10, 20) << 128;
    // 0.75 * 255 = 191.25, so 191. A quarter turn gives 63.75, so 64.
    QTest::newRow("angle left is three quarters") << "angulargradient" << QSize(21, 21) << QPoint(0, 10) << 191;
    // Reflected: out to the middle and back.
    QTest::newRow("reflected start") << "reflectedgradient" << QSize(21, 1) << QPoint(0, 0) << 0;
    QTest::newRow("reflected middle") << "reflectedgradient" << QSize(21, 1) << QPoint(10, 0) << 255;
    QTest::newRow("reflected end") << "reflectedgradient" << QSize(21, 1) << QPoint(20, 0) << 0;
    // Pixel 5 of 20 is a quarter of the way, and the ramp is run through twice as fast to be back
    // at the end: 2 * 0.25 = 0.5, or 128.
    QTest::newRow("reflected a quarter") << "reflectedgradient" << QSize(21, 1) << QPoint(5, 0) << 128;
    QTest::newRow("unknown shape is linear") << "spiral" << QSize(11, 1) << QPoint(10, 0) << 255;
}

void TestGradientFill::shapes()
{
    QFETCH(QString, style);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(int, level);
    FilterGradientFillWorker worker;
    QVERIFY(!worker.isPlaceholder());
    // The step through RGB32 drops the alpha of the generated picture and makes each pixel opaque.
    // Without it the fill would keep the source's alpha and the levels below would not hold.
    const QImage source = generatedPicture(size.width(), size.height(), 5).convertToFormat(QImage::Format_RGB32)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage result = runWorkerOnAnyBands(worker, source, fillParameters(style));
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // Normal at 100 with an opaque ramp: every pixel takes the ramp's colour at its place.
    const quint32 p = px(result, at.x(), at.y());
    // One level of tolerance covers rounding; the three channels must still agree exactly, as the
    // ramp is grey.
    QVERIFY2(std::abs(qRed(p) - level) <= 1, qPrintable(QString::number(qRed(p))));
    QCOMPARE(qRed(p), qGreen(p));
    QCOMPARE(qRed(p), qBlue(p));
    QCOMPARE(qAlpha(p), 255);
}

void TestGradientFill::reverseSwapsTheEnds()
{
    FilterGradientFillWorker worker;
    const QImage source = solid(11, 3, 0xff336699u);
    const QImage forward = runWorker(worker, 3, source, fillParameters("lineargradient"));
    const QImage backward = runWorker(worker, 3, source, with(fillParameters("lineargradient"), "reverse", true));
    // The same ramp read from the other end, to the rounding of one level.
    for (int x = 0; x < 11; ++x) {
        // Pixel x of the reversed fill is held against pixel 10 - x of the forward one. In the
        // middle both stand at 127.5 and may round to different sides.
        const quint32 b = px(backward, x, 1), f = px(forward, 10 - x, 1);
        QVERIFY2(std::abs(qRed(b) - qRed(f)) <= 1 && qRed(b) == qBlue(b), qPrintable(QString::number(x)));
    }
    QCOMPARE(px(backward, 0, 0), grey(255));
    QCOMPARE(px(backward, 10, 0), grey(0));
    // Turned a half turn, the line runs the other way too.
    const QImage turned = runWorker(worker, 3, source, with(fillParameters("lineargradient"), "angle", 180.0));
    QCOMPARE(px(turned, 0, 0), grey(255));
    QCOMPARE(px(turned, 10, 0), grey(0));
}

void TestGradientFill::opacityZeroKeepsTheSource()
{
    FilterGradientFillWorker worker;
    const QImage source = generatedPicture(23, 17, 3);
    // At opacity 0 the blend mode must not matter, so the result has to equal the source exactly,
    // including its partly transparent pixels.
    for (const QString& blend : {QStringLiteral("normal"), QStringLiteral("overlay"), QStringLiteral("screen")}) {
        const QImage result = runWorkerOnAnyBands(worker, source, fillParameters("radialgradient", blend, 0));
        QCOMPARE(result, source);
    }
}

void TestGradientFill::opacityRampAndBlend()
{
    FilterGradientFillWorker worker;
    // A white ramp fading in from transparent over black: the white shows by the ramp's alpha.
    QVariantMap p = fillParameters("lineargradient");
    // The colour is white all along, so only the opacity ramp can cause a difference between the
    // pixels.
    p.insert("gradientColor", QVariant::fromValue(ramp({{0.0, Qt::white}, {1.0, Qt::white}})));
    p.insert("gradientOpacity",
             QVariant::fromValue(ramp({{0.0, QColor(255, 255, 255, 0)}, {1.0, QColor(255, 255, 255, 255)}})));
    const QImage black = solid(5, 1, 0xff000000u);
    const QImage faded = runWorkerOnAnyBands(worker, black, p);
    // The five pixels stand at 0, 0.25, 0.5, 0.75 and 1 of the ramp. The ends are exact: nothing
    // drawn over black, then full white. The three between are only required to grow brighter.
    QCOMPARE(px(faded, 0, 0), 0xff000000u);
    QCOMPARE(px(faded, 4, 0), 0xffffffffu);
    QVERIFY(qRed(px(faded, 1, 0)) < qRed(px(faded, 2, 0)) && qRed(px(faded, 2, 0)) < qRed(px(faded, 3, 0)));

    // Other modes and opacities come from the blend-mode table.
    const QImage source = solid(11, 1, 0xffc86432u);
    const QImage multiplied = runWorkerOnAnyBands(worker, source, fillParameters("lineargradient", "multiply", 60));
    // Normal blending at 100 with an opaque ramp replaces the source, so this picture holds the
    // bare ramp colour of each pixel. It serves below as the upper layer when the expected blend
    // is computed.
    const QImage plain = runWorkerOnAnyBands(worker, source, fillParameters("lineargradient", "normal", 100));
    for (int x = 0; x < 11; ++x)
        QCOMPARE(px(multiplied, x, 0), ColorUtil::blendPixel(0xffc86432u, px(plain, x, 0), ColorUtil::Multiply, 60));
    // An unknown mode blends as "normal".
    QCOMPARE(runWorker(worker, 2, source, fillParameters("lineargradient", "nosuch", 100)), plain);
}

void TestGradientFill::transparentPixelsStayTransparent()
{
    FilterGradientFillWorker worker;
    const QImage source = generatedPicture(23, 17, 7);
    QImage holed = source;
    // A fully transparent pixel is set by hand, so the case does not depend on what the generator
    // happens to produce.
    holed.setPixel(4, 4, 0u);
    for (const QString& blend : {QStringLiteral("normal"), QStringLiteral("screen"), QStringLiteral("overlay")}) {
        const QImage result = runWorkerOnAnyBands(worker, holed, fillParameters("angulargradient", blend, 100));
        QCOMPARE(px(result, 4, 4), 0u);
        // The fill changes colour but not coverage: at full opacity each pixel still keeps the
        // alpha of the source.
        for (int y = 0; y < holed.height(); ++y)
            for (int x = 0; x < holed.width(); ++x)
                QCOMPARE(qAlpha(px(result, x, y)), qAlpha(px(holed, x, y)));
        // In premultiplied colour no channel may exceed its pixel's alpha, and a blend that
        // ignores the alpha would break this.
        QVERIFY(channelsWithinAlpha(result));
    }
}

void TestGradientFill::missingCentreIsTheTopLeftCorner()
{
    FilterGradientFillWorker worker;
    const QImage source = solid(21, 21, 0xff808080u);
    const QImage atCorner =
        runWorker(worker, 2, source, with(fillParameters("radialgradient"), "pointparameters", centred(0, 0)));
    QCOMPARE(px(atCorner, 0, 0), grey(0));
    // The far corner is 28.3 pixels from the centre, past the radius of 20, so it takes the last
    // colour of the ramp.
    QCOMPARE(px(atCorner, 20, 20), grey(255));
    // A missing point map, and below it a map without the expected key, must both draw the same
    // picture as a centre at (0, 0), not one in the middle.
    QCOMPARE(runWorker(worker, 2, source, with(fillParameters("radialgradient"), "pointparameters", QVariant())),
             atCorner);
    QCOMPARE(runWorker(worker, 2, source,
                       with(fillParameters("radialgradient"), "pointparameters", QVariantMap{{"other", 1}})),
             atCorner);
    // A centre of its own moves the ring.
    const QImage moved =
        runWorker(worker, 2, source, with(fillParameters("radialgradient"), "pointparameters", centred(1, 0.5)));
    // The fraction (1, 0.5) of 21 x 21 is pixel (20, 10), where the ramp now starts.
    QCOMPARE(px(moved, 20, 10), grey(0));
}

void TestGradientFill::badParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // True means that the picture must equal the plain linear fill. False only leaves this
    // comparison out: such a row checks the size and the valid channels and says nothing about the
    // colours.
    QTest::addColumn<bool>("same");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QVariantMap linear = fillParameters("lineargradient");
    const QVariantMap angle = fillParameters("angulargradient");
    QTest::newRow("no ramps draws black to white")
        << with(with(linear, "gradientColor", QVariant()), "gradientOpacity", QVariant()) << true;
    QTest::newRow("ramp of text draws black to white") << with(linear, "gradientColor", "junk") << true;
    // A QGradient without stops reports black at 0 and white at 1, which is the ramp that the
    // plain fill uses.
    QTest::newRow("empty ramp draws black to white")
        << with(linear, "gradientColor", QVariant::fromValue(QGradient(QLinearGradient()))) << true;
    QTest::newRow("angle not a number is 0") << with(linear, "angle", nan) << true;
    // 720 degrees are two whole turns, so the direction is that of 0.
    QTest::newRow("angle a whole turn on is the same") << with(linear, "angle", 720.0) << true;
    // The value is finite but so large that its remainder after whole turns is arbitrary. The row
    // therefore asks for a valid picture and not for a certain direction.
    QTest::newRow("angle far out is wrapped") << with(linear, "angle", 1e300) << false;
    QTest::newRow("scale 0 on the angle shape") << with(angle, "scale", 0.0) << false;
    QTest::newRow("scale infinite on the angle shape") << with(angle, "scale", inf) << false;
    QTest::newRow("scale not a number") << with(linear, "scale", nan) << false;
    QTest::newRow("smoothness not a number is straight") << with(linear, "smoothness", nan) << true;
    QTest::newRow("smoothness far out") << with(linear, "smoothness", 1e9) << false;
    QTest::newRow("opacity not a number keeps the source") << with(linear, "alpha", nan) << false;
    // The opacity is held at 100, so the picture is that of the plain fill.
    QTest::newRow("opacity far above 100 fills") << with(linear, "alpha", 1e12) << true;
    QTest::newRow("opacity below 0 keeps the source") << with(linear, "alpha", -5e9) << false;
    // Neither coordinate is usable: one is not a number and the other is infinite.
    QTest::newRow("centre not a number") << with(linear, "pointparameters", centred(nan, inf)) << false;
    QTest::newRow("centre far away") << with(linear, "pointparameters", centred(1e300, -1e300)) << false;
    QTest::newRow("nothing at all") << QVariantMap() << false;
}

void TestGradientFill::badParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, same);
    FilterGradientFillWorker worker;
    const QImage source = solid(11, 4, 0xff204060u);
    const QImage result = runWorkerOnAnyBands(worker, source, parameters);
    QCOMPARE(result.size(), source.size());
    QVERIFY(channelsWithinAlpha(result));
    // The comparison picture is drawn with all parameters in order, so the bad value has to act
    // exactly like the good one it stands for.
    if (same)
        QCOMPARE(result, runWorker(worker, 1, source, fillParameters("lineargradient")));
}

// ---- page ----

void TestGradientFill::pageOpens()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(200, 100, 50));
    PageEditor editor(photo);
    {
        // Before it is opened, the page shows an opacity of 25; the 100 checked further down is
        // set by opening it. The block ends this page's life before the tested one is made.
        EditorPropertyGradientFill unopened(editor.area);
        QCOMPARE(unopened.opacityBox()->value(), 25.0);
    }
    auto page = openShownPage<EditorPropertyGradientFill>(editor, "GradientFill");
    QVERIFY(page);
    // The first preview is computed in the background, so the check runs the event loop until a
    // picture is there or ten seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("GradientFill"));
    QCOMPARE(page->opacityBox()->value(), 100.0);
    QCOMPARE(page->blendCombo()->currentData().toString(), QStringLiteral("overlay"));
    // The list shows all its entries at once, without scrolling.
    QCOMPARE(page->blendCombo()->maxVisibleItems(), page->blendCombo()->count());
    QCOMPARE(page->styleButton()->style(), 0);
    QCOMPARE(page->angleBox()->value(), 0.0);
    QVERIFY(page->angleBox()->isEnabled());
    QCOMPARE(page->angleBox()->slider()->stops(), (std::vector<int>{-180, -135, -90, -45, 0, 45, 90, 135, 180}));
    QCOMPARE(page->scaleBox()->value(), 100.0);
    QCOMPARE(page->scaleBox()->slider()->stops(), (std::vector<int>{10, 100, 150}));
    QCOMPARE(page->opacityBox()->minimum(), 0.0);
    QCOMPARE(page->opacityBox()->maximum(), 100.0);
    for (CoSliderBox* box : {page->angleBox(), page->scaleBox(), page->opacityBox()})
        QVERIFY(box->hasTracking());
    QCOMPARE(page->angleBox()->intSpinBox()->minimumWidth(), page->opacityBox()->intSpinBox()->minimumWidth());
    QVERIFY(!page->reverseBox()->isChecked());
    QCOMPARE(page->reverseBox()->text(), QStringLiteral("filteroption/reverse"));
    QCOMPARE(page->gradientButton()->editMode(), 0);
    QVERIFY(page->gradientButton()->hasTracking());
    QVERIFY(!page->gradientButton()->isReversed());
    QCOMPARE(page->gradientButton()->presetFolder(), QStringLiteral("://res/filter/grd"));
    QCOMPARE(page->gradientButton()->settingsKey(), QStringLiteral("filter/gradientfill"));
    QCOMPARE(page->favoritesButton()->toolTip(), QStringLiteral("favorites/favorites"));
    QCOMPARE(page->favoritesButton()->property("_style").toString(), QStringLiteral("minIcon"));
    QCOMPARE(shapeButton(page->styleButton(), 1)->toolTip(), QStringLiteral("filter/radialgradient"));
    QVERIFY(page->pointFrame()->isReady());
    QVERIFY(page->maskFrame());
    QVERIFY(!page->isHistogramEnabled());
    QVERIFY(page->compareButton() && page->splitToggle() && page->cancelButton() && page->applyButton());

    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/gradientfill"));
    // QVariantMap returns its keys in sorted order, so the expected list is alphabetical. A
    // parameter added to the page has to be added here at its sorted place.
    QCOMPARE(property.parameters().keys(),
             (QStringList{"alpha", "angle", "blend", "gradientColor", "gradientOpacity", "pointparameters", "reverse",
                          "scale", "smoothness", "style"}));
    QCOMPARE(property.value("style").toString(), QStringLiteral("lineargradient"));
    QCOMPARE(property.value("smoothness").toDouble(), 100.0);
    // The handle starts in the middle of the picture.
    QCOMPARE(property.value("pointparameters").toMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    // The parameters must carry the ramp that the button shows, so that the preview and the
    // control cannot drift apart.
    QCOMPARE(property.value("gradientColor").value<QGradient>().stops(),
             page->gradientButton()->colorGradient().stops());
    // Exact equality is possible because the 40 x 30 photo fits the screen set in init() and is
    // previewed at full size.
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    QVERIFY(page->resultImage() != photo);
    page->deactivate();
    // Leaving the page drops the preview picture.
    QVERIFY(page->resultImage().isNull());
}

void TestGradientFill::pageShapeTogglesAngle()
{
    const QImage photo = generatedPicture(32, 20, 2);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientFill>(editor, "GradientFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // Waits until the opening run is over, so that the spy created next does not count its
    // request.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The radial shape looks the same in each direction, so it alone switches the angle off. The
    // order visits it twice and leaves it for two different shapes, which shows that the angle
    // comes back on each time.
    const struct {
        int id;
        bool angle;
        const char* name;
    } steps[] = {{1, false, "radialgradient"}, {2, true, "angulargradient"}, {1, false, "radialgradient"},
                 {3, true, "reflectedgradient"}, {0, true, "lineargradient"}};
    for (const auto& step : steps) {
        // Taken before the click, so that a request sent at once is counted as well as one sent
        // later.
        const int before = requests.count();
        shapeButton(page->styleButton(), step.id)->click();
        QCOMPARE(page->styleButton()->style(), step.id);
        QCOMPARE(page->angleBox()->isEnabled(), step.angle);
        // The request is awaited first. Asking straight away whether the page is idle could
        // succeed before the new run has begun.
        QTRY_VERIFY_WITH_TIMEOUT(requests.count() > before, 10000);
        QVERIFY(pageSettled(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
        QCOMPARE(page->lastProperty().value("style").toString(), QString::fromLatin1(step.name));
        QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    }
    page->deactivate();
}

void TestGradientFill::pageRestoresStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("blend");
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QPointF>("centre");
    const QGradient rgb = ramp({{0.0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1.0, QColor(0, 0, 255)}});
    const QGradient half = ramp({{0.0, QColor(255, 255, 255, 128)}, {1.0, QColor(255, 255, 255, 255)}});
    // The angle is brought into -180 to 180 by whole turns: 200 - 360 = -160.
    QTest::newRow("angle 200 loads as -160, scale 50")
        << QVariantMap{{"alpha", 40.0}, {"blend", "screen"}, {"reverse", true}, {"style", "angulargradient"},
                       {"angle", 200.0}, {"scale", 50.0}, {"gradientColor", QVariant::fromValue(rgb)},
                       {"gradientOpacity", QVariant::fromValue(half)}, {"pointparameters", centred(0.25, 0.75)}}
        << 40.0 << "screen" << 2 << -160.0 << 50.0 << true << QPointF(0.25, 0.75);
    // Here the turn goes the other way, -190 + 360 = 170. The missing blend mode, centre and
    // direction fall back to normal, the middle and not reversed.
    QTest::newRow("radial") << QVariantMap{{"alpha", 70}, {"style", "radialgradient"}, {"angle", -190}, {"scale", 150}}
                            << 70.0 << "normal" << 1 << 170.0 << 150.0 << false << QPointF(0.5, 0.5);
    // Missing numbers read 0 and not the defaults of a newly opened page, so the opacity is 0
    // instead of 100. The scale is then lifted to the slider's lowest value, 10.
    QTest::newRow("missing values read 0") << QVariantMap{{"blend", "multiply"}} << 0.0 << "multiply" << 0 << 0.0
                                           << 10.0 << false << QPointF(0.5, 0.5);
    // Values of the wrong type act like missing ones, and an unknown shape name becomes shape 0,
    // the linear one.
    QTest::newRow("junk values")
        << QVariantMap{{"alpha", "junk"}, {"blend", 5}, {"style", "spiral"}, {"angle", "x"}, {"scale", QVariantList{}},
                       {"gradientColor", QVariantList{1, 2}}, {"pointparameters", "nowhere"}}
        << 0.0 << "normal" << 0 << 0.0 << 10.0 << false << QPointF(0.5, 0.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad coordinate discards the whole point: the 0.2 is not kept, and the centre goes back
    // to the middle.
    QTest::newRow("numbers that are not numbers read 0")
        << QVariantMap{{"alpha", nan}, {"angle", nan}, {"scale", nan}, {"pointparameters", centred(nan, 0.2)}}
        << 0.0 << "normal" << 0 << 0.0 << 10.0 << false << QPointF(0.5, 0.5);
    // Opacity and scale stop at the upper ends of their ranges, 100 and 150. The angle is wrapped
    // instead, which is why it is 80 and not -180.
    QTest::newRow("numbers far out stay in range")
        << QVariantMap{{"alpha", 1e300}, {"angle", -1e300}, {"scale", 1e300}} << 100.0 << "normal" << 0 << 80.0
        << 150.0 << false << QPointF(0.5, 0.5);
}

void TestGradientFill::pageRestoresStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, opacity);
    QFETCH(QString, blend);
    QFETCH(int, style);
    QFETCH(double, angle);
    QFETCH(double, scale);
    QFETCH(bool, reverse);
    QFETCH(QPointF, centre);
    const QImage photo = generatedPicture(24, 16, 4);
    PageEditor editor(photo);
    auto page =
        openShownPage<EditorPropertyGradientFill>(editor, "GradientFill", ActionProperty("GradientFill", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QCOMPARE(page->opacityBox()->value(), opacity);
    QCOMPARE(page->blendCombo()->currentData().toString(), blend);
    QCOMPARE(page->styleButton()->style(), style);
    // Shape 1 is the radial one, which has no use for an angle. The stored angle is still loaded,
    // as the next check shows.
    QCOMPARE(page->angleBox()->isEnabled(), style != 1);
    QCOMPARE(page->angleBox()->value(), angle);
    QCOMPARE(page->scaleBox()->value(), scale);
    QCOMPARE(page->reverseBox()->isChecked(), reverse);
    QCOMPARE(page->gradientButton()->isReversed(), reverse);
    // Only the first data row stores an opacity ramp. The junk row does hold a "gradientColor",
    // but not a gradient, so testing for that key would compare the button with an empty value.
    if (stored.contains("gradientOpacity")) {
        QCOMPARE(page->gradientButton()->colorGradient().stops(),
                 stored.value("gradientColor").value<QGradient>().stops());
        QCOMPARE(page->gradientButton()->opacityGradient().stops(),
                 stored.value("gradientOpacity").value<QGradient>().stops());
    }
    // The centre is read from the parameters the page would send, so the check covers the way from
    // the stored map to the handle and back.
    const QPointF built = page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF();
    QVERIFY2(std::abs(built.x() - centre.x()) < 1e-9 && std::abs(built.y() - centre.y()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2").arg(built.x()).arg(built.y())));
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    page->deactivate();
}

void TestGradientFill::pageControlsPreview_data()
{
    QTest::addColumn<int>("control");
    QTest::newRow("reverse") << 0;
    QTest::newRow("angle") << 1;
    QTest::newRow("scale") << 2;
    QTest::newRow("opacity") << 3;
    QTest::newRow("blend mode") << 4;
    QTest::newRow("ramp") << 5;
    QTest::newRow("centre point") << 6;
}

void TestGradientFill::pageControlsPreview()
{
    QFETCH(int, control);
    const QImage photo = generatedPicture(32, 20, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientFill>(editor, "GradientFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // Kept to see the preview change. Each control below therefore needs a value that visibly
    // alters the picture.
    const QImage before = page->resultImage();
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    switch (control) {
    case 0:
        page->reverseBox()->click();
        QVERIFY(page->gradientButton()->isReversed());
        break;
    case 1:
        page->angleBox()->setValue(90);
        break;
    case 2:
        page->scaleBox()->setValue(40);
        break;
    case 3:
        page->opacityBox()->setValue(30);
        break;
    case 4:
        page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("difference")));
        break;
    case 5:
        // The last argument is the smoothness. It goes from the page's 100 to 0, and the request
        // is checked for it further down.
        page->gradientButton()->onGradientChanged(ramp({{0.0, QColor(0, 0, 90)}, {1.0, QColor(250, 200, 0)}}),
                                                  page->gradientButton()->opacityGradient(), 0);
        break;
    default:
        // The handle moved over the small copy: the frame reports its new place.
        page->pointFrame()->setPointMap(centred(0.1, 0.9));
        // Setting the point alone is not the last step: the picture is handed over after it, so
        // the frame works with the new point when it reports.
        page->pointFrame()->setImage(page->sourceImage());
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != before, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // One change may lead to more than one request, so the last one is looked at, which belongs to
    // the finished picture.
    const ActionProperty sent = sentAt(requests, requests.count() - 1);
    QCOMPARE(sent.name(), QStringLiteral("GradientFill"));
    // Each line checks two things: the control that was moved sends its new value, and in the
    // other cases the same entry keeps its default.
    QCOMPARE(sent.value("reverse").toBool(), control == 0);
    QCOMPARE(sent.value("angle").toDouble(), control == 1 ? 90.0 : 0.0);
    QCOMPARE(sent.value("scale").toDouble(), control == 2 ? 40.0 : 100.0);
    QCOMPARE(sent.value("alpha").toDouble(), control == 3 ? 30.0 : 100.0);
    if (control == 5)
        QCOMPARE(sent.value("smoothness").toDouble(), 0.0);
    if (control == 6) {
        const QPointF c = sent.value("pointparameters").toMap().value("centerpos").toPointF();
        QVERIFY(std::abs(c.x() - 0.1) < 1e-9 && std::abs(c.y() - 0.9) < 1e-9);
    }
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    page->deactivate();
}

void TestGradientFill::pageFavorites()
{
    const QImage photo = filledPhoto(QSize(24, 16), qRgb(128, 128, 128));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientFill>(editor, "GradientFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->favoritesButton()->click();
    // The popup is searched for under the window because it is a child of the window and not of
    // the page.
    CoGradientFavoritesPopup* popup = page->window()->findChild<CoGradientFavoritesPopup*>();
    QVERIFY(popup);
    QCOMPARE(popup->parentWidget(), page->window());
    // The popup deletes itself once closed, so the pointer must not be used after the close() at
    // the end.
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(popup->listWidget()->mode(), 2);
    const QGradient chosen = ramp({{0.0, QColor(0, 40, 0)}, {1.0, QColor(200, 255, 200)}});
    const QGradient fading = ramp({{0.0, QColor(255, 255, 255, 255)}, {1.0, QColor(255, 255, 255, 60)}});
    // Emitting the popup's signal stands in for a click on a favourite. The button takes over both
    // ramps at once, so they can be checked without waiting; the preview follows later.
    emit popup->polyGradientsChanged(chosen, fading);
    QCOMPARE(page->gradientButton()->colorGradient().stops(), chosen.stops());
    QCOMPARE(page->gradientButton()->opacityGradient().stops(), fading.stops());
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("gradientOpacity").value<QGradient>().stops(), fading.stops(),
                              10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    popup->close();
    page->deactivate();
}

void TestGradientFill::pageApplyUndoAndReplay()
{
    // Larger than the screen: the preview runs on a reduced copy, applying on the photo itself.
    EditorPropertyWidget::setScreenSizeOverride(QSize(60, 40));
    const QImage photo = generatedPicture(150, 90, 9);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientFill>(editor, "GradientFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->isPreviewScaled());
    QVERIFY(page->resultImage().width() < photo.width());
    shapeButton(page->styleButton(), 2)->click();
    page->gradientButton()->onGradientChanged(
        ramp({{0.0, QColor(30, 0, 60)}, {0.6, QColor(220, 60, 0)}, {1.0, QColor(255, 250, 200)}}),
        page->gradientButton()->opacityGradient(), 40);
    page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("normal")));
    page->angleBox()->setValue(30);
    page->scaleBox()->setValue(80);
    page->opacityBox()->setValue(70);
    page->reverseBox()->click();
    // An idle page alone does not show that the last change has been drawn. The two waits after
    // this one look for the opacity and the direction, the controls changed last, in the
    // parameters of the latest run.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->isProcessing(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("alpha").toDouble(), 70.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->lastProperty().value("reverse").toBool(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Entry 0 is there before the fill is applied, so the fill is entry 1 and the count becomes 2.
    // Applying also runs in the background and has to be awaited.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("GradientFill"));
    QCOMPARE(recorded.value("style").toString(), QStringLiteral("angulargradient"));
    QCOMPARE(recorded.value("angle").toDouble(), 30.0);
    QCOMPARE(recorded.value("scale").toDouble(), 80.0);
    QCOMPARE(recorded.value("smoothness").toDouble(), 40.0);
    const QImage applied = editor.area->currentImage();
    // The result has the size of the photo although the preview was smaller, so the fill was drawn
    // anew on the full picture.
    QCOMPARE(applied.size(), photo.size());
    QVERIFY(applied != photo);
    // A macro file keeps the step as JSON; its catalogue worker draws the same picture.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("GradientFill");
    QVERIFY(replay && !replay->isPlaceholder());
    // The parameters go through JSON text, so gradients, points and numbers have to survive the
    // writing and reading for the replay to match.
    const ActionProperty stored("GradientFill", throughMacroFile(recorded.parameters()));
    // QImage compares unequal when the formats differ, so both sides are brought to ARGB32 first.
    // The comparison after undo does the same.
    QCOMPARE(replayThroughMacroTable(stored, photo).convertToFormat(QImage::Format_ARGB32),
             applied.convertToFormat(QImage::Format_ARGB32));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32),
             photo.convertToFormat(QImage::Format_ARGB32));
}

// The page tests create widgets, which need a full application object, unlike tests that can do
// with a guiless main.
QTEST_MAIN(TestGradientFill)

#include "tst_gradientfill.moc"
