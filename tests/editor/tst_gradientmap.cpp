/*
 * Checks a filter that recolours a picture by using each pixel's luminance as an index into a
 * 256-entry table built from a gradient. The first tests run the worker directly on small
 * synthetic pictures and compare pixels with values worked out here. The page tests then open the
 * filter's property page on a photo, wait for the preview to settle, and compare its picture with
 * a fresh worker run on the parameters the page builds. Previews arrive asynchronously, so those
 * tests wait before they change a control or read a result. The last test carries the step through
 * apply, history, the JSON of a macro file and undo.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/GradientPreset.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyGradientMap.h"
#include "editor/color/FilterGradientMapWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The linear gradient is returned by value as its base class, which already holds the stops, so
// the result doesn't depend on the local object.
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

// The luminance index the map reads, in single precision as the kernel computes it.
int luminance(quint32 p)
{
    // Float matters here: the sum is cut to an integer, so a rounding difference in the last place
    // can pick the neighbouring table entry. For (192, 128, 64) the sum is 57.408 + 75.136 + 7.296
    // = 139.84, which gives index 139, not 140. The pixel's alpha plays no part.
    const float l = float((p >> 16) & 0xff) * 0.299f + float((p >> 8) & 0xff) * 0.587f + float(p & 0xff) * 0.114f;
    return int(l) & 0xff;
}

// Both smoothness and alpha are percentages, and alpha is the opacity of the whole effect, not a
// pixel's alpha. A page writes two further keys, gradient and gradientOpacity; the worker tests do
// without them.
QVariantMap mapParameters(const QGradient& color, double smoothness, bool reverse, const QString& blend, double alpha)
{
    return {{"gradientColor", QVariant::fromValue(color)},
            {"smoothness", smoothness},
            {"reverse", reverse},
            {"blend", blend},
            {"alpha", alpha}};
}

// Full opacity makes the premultiplied and plain forms of a pixel the same number, so results can
// be compared directly with these values. The order counts: greyScale() reads position 2 as pure
// red and position 5 as 0x7f grey. New colours belong at the end.
QImage opaqueColours()
{
    return row({0xff000000u, 0xffffffffu, 0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff7f7f7fu, 0xff808080u,
                0xff123456u, 0xffc08040u, 0xff01fe02u});
}

// Column x holds grey level x, so a column number in the result is also the input level.
QImage greyRamp()
{
    QVector<quint32> pixels;
    for (int i = 0; i < 256; ++i)
        pixels.append(grey(i));
    return row(pixels);
}

// What a macro file keeps of the step: its parameters written as typed JSON and read back.
QVariantMap throughMacroFile(const QVariantMap& parameters)
{
    return JsonConverter::fromJsonString(JsonConverter::toJsonString(parameters, QJsonDocument::Compact, nullptr),
                                         nullptr);
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init() and cleanup()
// around each run.
class TestGradientMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // initTestCase() runs once before the tests, and a failed check in it stops them from
        // running. The bundle has to be registered before a page opens, because the gradient
        // button's preset folder is a resource path.
        ActionProperty::registerMetaType();
        // The gradient presets ship in the resource bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }
    // A fixed screen size keeps the page's layout independent of the machine. QtTest calls
    // cleanup() even after a failed check, so the fixed size is withdrawn before the next test
    // begins.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void greyScale_data();
    void greyScale();
    void smoothRampFollowsEasing();
    void multiStopTable();
    void opacityAndBlend_data();
    void opacityAndBlend();
    void semiTransparentKeepsAlpha();
    void badParameters_data();
    void badParameters();

    void pageOpens();
    void pageRestoresStoredAction_data();
    void pageRestoresStoredAction();
    void pageControlsPreview_data();
    void pageControlsPreview();
    void pageFavorites();
    void pageReloadTakesRememberedPreset();
    void pageApplyUndoAndReplay();
};

void TestGradientMap::greyScale_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::newRow("black to white gives the grey-scale") << false;
    QTest::newRow("reversed gives its negative") << true;
}

void TestGradientMap::greyScale()
{
    QFETCH(bool, reverse);
    const QImage source = opaqueColours();
    FilterGradientMapWorker worker;
    QVERIFY(!worker.isPlaceholder());
    // With smoothness 0 the black to white ramp is the identity: entry l of the table is grey l.
    // Reversing the ramp turns entry l into 255 - l, which is what the loop below expects.
    const QImage result =
        runWorkerOnAnyBands(worker, source, mapParameters(blackToWhite(), 0, reverse, "normal", 100));
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < source.width(); ++x) {
        const int l = luminance(px(source, x, 0));
        QCOMPARE(px(result, x, 0), grey(reverse ? 255 - l : l));
    }
    // 0.299 x 255 = 76.245 truncates to 76; 127 and 128 keep their level.
    QCOMPARE(px(result, 2, 0), grey(reverse ? 179 : 76));
    QCOMPARE(px(result, 5, 0), grey(reverse ? 128 : 127));
}

void TestGradientMap::smoothRampFollowsEasing()
{
    FilterGradientMapWorker worker;
    const QImage source = greyRamp();
    const QImage linear = runWorker(worker, 3, source, mapParameters(blackToWhite(), 0, false, "normal", 100));
    const QImage smooth = runWorker(worker, 3, source, mapParameters(blackToWhite(), 100, false, "normal", 100));
    // Smoothness 100 is expected to bend the ramp along Qt's InOutQuad curve, while smoothness 0
    // leaves it straight. Running both on the same source separates the easing from the luminance
    // step.
    const QEasingCurve easing(QEasingCurve::InOutQuad);
    for (int i = 0; i < 256; ++i) {
        // The weights sum to a hair under 1 in single precision: some greys index one below.
        const int l = luminance(grey(i));
        QVERIFY(l == i || l == i - 1);
        // The expected grey is l, not i, since the worker can see only the truncated index. A
        // level that indexes one below comes out one darker even on the straight ramp.
        QCOMPARE(px(linear, i, 0), grey(l));
        const int expected = qRound(easing.valueForProgress(l / 255.0) * 255.0);
        // One level of tolerance allows for the table and this formula rounding differently. For l
        // = 64 the progress is 0.251, the eased value 2 x 0.251 x 0.251 = 0.126, and the expected
        // level 32, hence the bound of 33 further down.
        QVERIFY2(std::abs(qRed(px(smooth, i, 0)) - expected) <= 1, qPrintable(QString::number(i)));
    }
    // A quarter of the way up the eased ramp is an eighth of the light.
    QVERIFY(qRed(px(smooth, 64, 0)) <= 33);
    QCOMPARE(px(smooth, 0, 0), grey(0));
    QCOMPARE(px(smooth, 255, 0), grey(255));
}

void TestGradientMap::multiStopTable()
{
    const QGradient rgb = ramp({{0.0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1.0, QColor(0, 0, 255)}});
    const QVector<quint32> table = FilterGradientMapWorker::colorTable(mapParameters(rgb, 0, false, "normal", 100));
    QCOMPARE(table.size(), 256);
    QCOMPARE(table.first(), 0xffff0000u);
    QCOMPARE(table.last(), 0xff0000ffu);
    // The green stop at 0.5 falls between entries 127 and 128, so no entry is pure green. Entry
    // 127 sits at 127 / 255 = 0.498, which gives a green of about 254 and a red of about 1.
    QVERIFY(qGreen(table.at(127)) > 250 && qRed(table.at(127)) < 5);
    const QVector<quint32> reversed = FilterGradientMapWorker::colorTable(mapParameters(rgb, 0, true, "normal", 100));
    QCOMPARE(reversed.first(), 0xff0000ffu);
    QCOMPARE(reversed.last(), 0xffff0000u);
    // The opacity ramp does not reach the map: every entry is opaque.
    for (quint32 entry : table)
        QCOMPARE(entry >> 24, 0xffu);
}

void TestGradientMap::opacityAndBlend_data()
{
    QTest::addColumn<QString>("blend");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    // (200, 100, 50) has the luminance 59.8 + 58.7 + 5.7 = 124.
    QTest::newRow("opacity 0 keeps the source") << "normal" << 0.0 << 0xffc86432u << 0xffc86432u;
    // Halfway between the source (200, 100, 50) and grey 124 lies (162, 112, 87), which is
    // 0xffa27057.
    QTest::newRow("opacity 50 goes half way") << "normal" << 50.0 << 0xffc86432u << 0xffa27057u;
    QTest::newRow("opacity 100 maps") << "normal" << 100.0 << 0xffc86432u << grey(124);
    // The expected 0 is a filler: opacityAndBlend() compares this row with ColorUtil::blendPixel()
    // instead and returns before it reaches the column.
    QTest::newRow("multiply at 100") << "multiply" << 100.0 << 0xffc86432u << 0u;
    // An unrecognised blend name has to give the same picture as the normal row above, not an
    // error or an unchanged source.
    QTest::newRow("unknown blend reads normal") << "nosuch" << 100.0 << 0xffc86432u << grey(124);
}

void TestGradientMap::opacityAndBlend()
{
    QFETCH(QString, blend);
    QFETCH(double, alpha);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    FilterGradientMapWorker worker;
    const QImage picture = solid(4, 3, source);
    const QImage result = runWorkerOnAnyBands(worker, picture, mapParameters(blackToWhite(), 0, false, blend, alpha));
    QCOMPARE(result.size(), picture.size());
    if (blend == "multiply") {
        // The blend-mode table's own product of the source and the mapped grey.
        const quint32 mapped = grey(124);
        // Pixel (3, 2) is the last one of the 4 x 3 picture, so the check also shows that the
        // final row was processed.
        QCOMPARE(px(result, 3, 2), ColorUtil::blendPixel(source, mapped, ColorUtil::Multiply, 100));
        QVERIFY(px(result, 3, 2) != mapped);
        return;
    }
    QCOMPARE(px(result, 3, 2), expected);
}

// The mapped colour replaces a pixel's colour but must leave its transparency alone, in a plain
// and in a blended mode. Premultiplied pixels add a second rule: no colour channel may exceed the
// pixel's alpha, which the ramp's bright yellow end would break if it were written without
// scaling.
void TestGradientMap::semiTransparentKeepsAlpha()
{
    const QImage source = generatedPicture(23, 17, 7);
    const QGradient warm = ramp({{0.0, QColor(40, 0, 90)}, {1.0, QColor(255, 240, 0)}});
    for (const QString& blend : {QStringLiteral("normal"), QStringLiteral("screen")}) {
        FilterGradientMapWorker worker;
        const QImage result = runWorkerOnAnyBands(worker, source, mapParameters(warm, 50, false, blend, 100));
        QVERIFY(!result.isNull());
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                QCOMPARE(qAlpha(px(result, x, y)), qAlpha(px(source, x, y)));
        QVERIFY(channelsWithinAlpha(result));
    }
}

void TestGradientMap::badParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("mapped");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The map is taken by value, so each row changes its own copy and base stays intact. Inserting
    // an empty QVariant leaves the key present with an invalid value, unlike the last row, where
    // the keys are absent.
    const auto with = [](QVariantMap m, const QString& key, const QVariant& value) {
        m.insert(key, value);
        return m;
    };
    const QVariantMap base = mapParameters(blackToWhite(), 0, false, "normal", 100);
    QTest::newRow("no ramp maps black to white") << with(base, "gradientColor", QVariant()) << true;
    QTest::newRow("ramp of text maps black to white") << with(base, "gradientColor", "junk") << true;
    // A QGradient without stops reports black at 0 and white at 1 from stops(), which agrees with
    // the ramp expected here.
    QTest::newRow("empty ramp maps black to white")
        << with(base, "gradientColor", QVariant::fromValue(QGradient(QLinearGradient()))) << true;
    QTest::newRow("no smoothness is straight") << with(base, "smoothness", QVariant()) << true;
    QTest::newRow("smoothness not a number is straight") << with(base, "smoothness", nan) << true;
    QTest::newRow("smoothness below 0 is straight") << with(base, "smoothness", -1e9) << true;
    QTest::newRow("opacity not a number keeps the source") << with(base, "alpha", nan) << false;
    // Infinity and 1e12 are treated differently. A finite value above 100 is limited to 100 and
    // maps fully, whereas a value that isn't finite counts as opacity 0 and leaves the source as
    // it was.
    QTest::newRow("opacity infinite keeps the source") << with(base, "alpha", inf) << false;
    QTest::newRow("opacity far above 100 maps") << with(base, "alpha", 1e12) << true;
    QTest::newRow("opacity below 0 keeps the source") << with(base, "alpha", -5e9) << false;
    // An absent opacity also counts as 0, so an empty parameter map returns the source unchanged
    // even though a missing ramp alone would still map.
    QTest::newRow("nothing at all keeps the source") << QVariantMap() << false;
}

void TestGradientMap::badParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, mapped);
    const QImage source = opaqueColours();
    FilterGradientMapWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, parameters);
    QCOMPARE(result.size(), source.size());
    // Rows marked as mapped all expect the straight black to white result, so a bad smoothness
    // must act like 0 and a bad ramp like the default one.
    for (int x = 0; x < source.width(); ++x) {
        const quint32 p = px(source, x, 0);
        QCOMPARE(px(result, x, 0), mapped ? grey(luminance(p)) : p);
    }
}

// ---- page ----

void TestGradientMap::pageOpens()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(200, 100, 50));
    // The editor is declared before the page in these tests so that it is destroyed after it; the
    // page works on the editor's area.
    PageEditor editor(photo);
    {
        EditorPropertyGradientMap unopened(editor.area);
        // Before it is opened, the page's opacity box stands at 25, and opening sets it to 100
        // below. The inner scope destroys this page before the real one is created.
        QCOMPARE(unopened.opacityBox()->value(), 25.0);
    }
    auto page = openShownPage<EditorPropertyGradientMap>(editor, "GradientMap");
    QVERIFY(page);
    // The controls load once the source histogram is in, before the first preview.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("GradientMap"));
    QCOMPARE(page->opacityBox()->value(), 100.0);
    QCOMPARE(page->opacityBox()->minimum(), 0.0);
    QCOMPARE(page->opacityBox()->maximum(), 100.0);
    QVERIFY(page->opacityBox()->hasTracking());
    QCOMPARE(page->blendCombo()->currentData().toString(), QStringLiteral("normal"));
    QCOMPARE(page->blendCombo()->maxVisibleItems(), page->blendCombo()->count());
    QVERIFY(!page->reverseBox()->isChecked());
    QCOMPARE(page->reverseBox()->text(), QStringLiteral("filteroption/reverse"));
    QCOMPARE(page->gradientButton()->editMode(), 1);
    QVERIFY(page->gradientButton()->hasTracking());
    QVERIFY(!page->gradientButton()->isReversed());
    QCOMPARE(page->gradientButton()->presetFolder(), QStringLiteral("://res/filter/grd"));
    QCOMPARE(page->gradientButton()->settingsKey(), QStringLiteral("filter/gradientmap"));
    QCOMPARE(page->favoritesButton()->toolTip(), QStringLiteral("favorites/favorites"));
    QCOMPARE(page->favoritesButton()->property("_style").toString(), QStringLiteral("minIcon"));
    QVERIFY(page->isHistogramEnabled());
    QVERIFY(page->maskFrame());
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());

    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/gradientmap"));
    // QVariantMap returns its keys in sorted order, so this list has to stay alphabetical when a
    // parameter is added.
    QCOMPARE(property.parameters().keys(),
             (QStringList{"alpha", "blend", "gradient", "gradientColor", "gradientOpacity", "reverse", "smoothness"}));
    QCOMPARE(property.value("alpha").toDouble(), 100.0);
    QCOMPARE(property.value("smoothness").toDouble(), 100.0);
    QCOMPARE(property.value("gradientColor").value<QGradient>().stops(),
             page->gradientButton()->colorGradient().stops());
    QCOMPARE(property.value("gradient").value<QGradient>().stops(), page->gradientButton()->gradient().stops());
    FilterGradientMapWorker worker;
    // A fresh worker given the page's own parameters must reproduce the preview exactly, which
    // ties the controls, the built action and the drawn picture together. The inequality that
    // follows rules out a match in which both merely return the photo.
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, property.parameters()));
    QVERIFY(page->resultImage() != photo);
    page->deactivate();
}

void TestGradientMap::pageRestoresStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("blend");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("rampSet");
    const QGradient rgb = ramp({{0.0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1.0, QColor(0, 0, 255)}});
    const QGradient half = ramp({{0.0, QColor(255, 255, 255, 128)}, {1.0, QColor(255, 255, 255, 255)}});
    QTest::newRow("full map") << QVariantMap{{"alpha", 40.0}, {"blend", "screen"}, {"reverse", true},
                                             {"gradientColor", QVariant::fromValue(rgb)},
                                             {"gradientOpacity", QVariant::fromValue(half)}}
                              << 40.0 << "screen" << true << true;
    // A stored action without an opacity reads 0, although a page opened with no stored action
    // starts at 100. The two cases must stay distinct.
    QTest::newRow("missing opacity reads 0") << QVariantMap{{"blend", "multiply"}} << 0.0 << "multiply" << false
                                             << false;
    // Each value falls back by itself: the text converts to 0, 5 names no blend mode and gives
    // normal, the string "false" converts to false, and the list is not a gradient.
    QTest::newRow("junk values") << QVariantMap{{"alpha", "junk"}, {"blend", 5}, {"reverse", "false"},
                                                {"gradientColor", QVariantList{1, 2}}}
                                 << 0.0 << "normal" << false << false;
    QTest::newRow("opacity not a number reads 0")
        << QVariantMap{{"alpha", std::numeric_limits<double>::quiet_NaN()}} << 0.0 << "normal" << false << false;
    // 1e300 is limited to 100, the upper end of the opacity box.
    QTest::newRow("opacity far out stays in range") << QVariantMap{{"alpha", 1e300}} << 100.0 << "normal" << false
                                                    << false;
}

void TestGradientMap::pageRestoresStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, opacity);
    QFETCH(QString, blend);
    QFETCH(bool, reverse);
    QFETCH(bool, rampSet);
    const QImage photo = filledPhoto(QSize(24, 16), qRgb(90, 160, 30));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientMap>(editor, "GradientMap", ActionProperty("GradientMap", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->opacityBox()->value(), opacity);
    QCOMPARE(page->blendCombo()->currentData().toString(), blend);
    QCOMPARE(page->reverseBox()->isChecked(), reverse);
    QCOMPARE(page->gradientButton()->isReversed(), reverse);
    // Rows without a usable ramp leave rampSet false, and the button's stops are then not compared
    // with the stored ones.
    if (rampSet) {
        QCOMPARE(page->gradientButton()->colorGradient().stops(),
                 stored.value("gradientColor").value<QGradient>().stops());
        QCOMPARE(page->gradientButton()->opacityGradient().stops(),
                 stored.value("gradientOpacity").value<QGradient>().stops());
    }
    FilterGradientMapWorker worker;
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, page->buildActionProperty(false).parameters()));
    page->deactivate();
}

void TestGradientMap::pageControlsPreview_data()
{
    // The number selects the branch in pageControlsPreview(), so the rows and the branches there
    // have to be changed together.
    QTest::addColumn<int>("control");
    QTest::newRow("reverse") << 0;
    QTest::newRow("opacity") << 1;
    QTest::newRow("blend mode") << 2;
    QTest::newRow("ramp") << 3;
}

void TestGradientMap::pageControlsPreview()
{
    QFETCH(int, control);
    const QImage photo = generatedPicture(32, 20, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientMap>(editor, "GradientMap");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    const QImage before = page->resultImage();
    // The snapshot and the spy are set up after the opening runs have finished. Otherwise a late
    // request from opening could be counted as the answer to the control change.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    if (control == 0) {
        page->reverseBox()->click();
        QVERIFY(page->gradientButton()->isReversed());
    } else if (control == 1) {
        page->opacityBox()->setValue(30);
    } else if (control == 2) {
        // Looking the mode up by its data keeps the test independent of the order of the list.
        // findData() returns -1 for an unknown name, and that index would clear the selection.
        page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("difference")));
    } else {
        // The last argument is the smoothness, checked below as 0 in the request sent. The opacity
        // ramp is passed back unchanged, so the colour ramp is the part that differs.
        page->gradientButton()->onGradientChanged(ramp({{0.0, QColor(0, 0, 90)}, {1.0, QColor(250, 200, 0)}}),
                                                  page->gradientButton()->opacityGradient(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != before, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // The processor also carries the result histogram's runs: take the page's last own run.
    ActionProperty sent;
    for (int i = 0; i < requests.count(); ++i) {
        if (sentAt(requests, i).name() == QLatin1String("GradientMap"))
            sent = sentAt(requests, i);
    }
    QCOMPARE(sent.name(), QStringLiteral("GradientMap"));
    // Reverse starts unchecked, so it may be true only in the row that clicked it; the other rows
    // show that their control didn't disturb it.
    QCOMPARE(sent.value("reverse").toBool(), control == 0);
    if (control == 3)
        QCOMPARE(sent.value("smoothness").toDouble(), 0.0);
    FilterGradientMapWorker worker;
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, page->buildActionProperty(false).parameters()));
    page->deactivate();
}

void TestGradientMap::pageFavorites()
{
    const QImage photo = filledPhoto(QSize(24, 16), qRgb(128, 128, 128));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientMap>(editor, "GradientMap");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->favoritesButton()->click();
    // The click returns while the popup is still open, so it can be looked up among the window's
    // children. It deletes itself on close, and the pointer must not be used after popup->close().
    CoGradientFavoritesPopup* popup = page->window()->findChild<CoGradientFavoritesPopup*>();
    QVERIFY(popup);
    QCOMPARE(popup->parentWidget(), page->window());
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(popup->listWidget()->mode(), 2);
    const QGradient chosen = ramp({{0.0, QColor(0, 40, 0)}, {1.0, QColor(200, 255, 200)}});
    const QGradient opaque = ramp({{0.0, QColor(255, 255, 255)}, {1.0, QColor(255, 255, 255)}});
    // Emitting the signal directly stands in for choosing an entry in the list. The button's stops
    // are compared on the next line without waiting, so the page has to take the ramps over during
    // the emit.
    emit popup->polyGradientsChanged(chosen, opaque);
    // At the middle of the ramp, red and blue are near 100 and green is near 147, which makes
    // green over red a clear sign that the preview used the new colours.
    QCOMPARE(page->gradientButton()->colorGradient().stops(), chosen.stops());
    // Mid grey takes the middle of the chosen ramp: green over red and blue.
    QTRY_VERIFY_WITH_TIMEOUT(qGreen(page->resultImage().pixel(3, 3)) > qRed(page->resultImage().pixel(3, 3)), 10000);
    QVERIFY(pageSettled(page.get()));
    popup->close();
    page->deactivate();
}

void TestGradientMap::pageReloadTakesRememberedPreset()
{
    CoGradientPolyEngine::GradientPresetList presets;
    CoGradientPolyEngine::loadPresetFolder(presets, QStringLiteral("://res/filter/grd"));
    CoGradientPolyEngine::GradientPreset remembered;
    QVERIFY(CoGradientPolyEngine::presetAt(presets, 3, &remembered));
    // The index is stored under the key the button reports as its settingsKey(), and before the
    // page exists. Entry 3 is read from the same preset folder, so both sides refer to the same
    // gradient.
    CoConfigStore::setValue(QStringLiteral("filter/gradientmap"), 3);
    const QImage photo = filledPhoto(QSize(24, 16), qRgb(60, 120, 180));
    PageEditor editor(photo);
    const QGradient own = ramp({{0.0, QColor(9, 9, 9)}, {1.0, QColor(99, 199, 9)}});
    auto page = openShownPage<EditorPropertyGradientMap>(
        editor, "GradientMap", ActionProperty("GradientMap", {{"gradientColor", QVariant::fromValue(own)}}));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // A gradient in the stored action takes precedence over the remembered preset.
    QCOMPARE(page->gradientButton()->colorGradient().stops(), own.stops());
    // Opened again without a stored action, the button is back on the remembered preset.
    page->deactivate();
    // An empty action replaces the stored one before the page is activated again. Without it the
    // page would still have its own ramp to restore, and the opacity missing from that action
    // would read 0 instead of the 100 expected below.
    page->setDefinedProperty(ActionProperty());
    page->activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->gradientButton()->colorGradient().stops(), remembered.colorGradient.stops());
    QCOMPARE(page->opacityBox()->value(), 100.0);
    FilterGradientMapWorker worker;
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, page->buildActionProperty(false).parameters()));
    page->deactivate();
}

void TestGradientMap::pageApplyUndoAndReplay()
{
    const QImage photo = generatedPicture(30, 22, 9);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGradientMap>(editor, "GradientMap");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->gradientButton()->onGradientChanged(
        ramp({{0.0, QColor(30, 0, 60)}, {0.6, QColor(220, 60, 0)}, {1.0, QColor(255, 250, 200)}}),
        page->gradientButton()->opacityGradient(), 40);
    page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("overlay")));
    page->opacityBox()->setValue(70);
    page->reverseBox()->click();
    // Four controls were changed in a row, each able to start a preview. The waits go on until the
    // last property sent carries both the opacity of 70 and the reverse flag, the two latest
    // changes, so Apply is not clicked while an older state is current.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->isProcessing(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("alpha").toDouble(), 70.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->lastProperty().value("reverse").toBool(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history already holds one entry, so applying brings the count to 2 and the new step sits
    // at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("GradientMap"));
    QCOMPARE(recorded.value("blend").toString(), QStringLiteral("overlay"));
    QCOMPARE(recorded.value("smoothness").toDouble(), 40.0);
    const QImage applied = editor.area->currentImage();
    QVERIFY(applied != photo);
    // A macro file keeps the step as JSON; its catalogue worker draws the same picture.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("GradientMap");
    QVERIFY(replay && !replay->isPlaceholder());
    // Gradients and numbers must survive the trip through JSON, because the replay sees only what
    // was read back. A stop or smoothness lost on the way would show up as a different picture.
    const ActionProperty stored("GradientMap", throughMacroFile(recorded.parameters()));
    // QImage treats pictures of different formats as unequal, so both sides are converted to one
    // format and the comparison is about pixels alone.
    QCOMPARE(replayThroughMacroTable(stored, photo).convertToFormat(QImage::Format_ARGB32),
             applied.convertToFormat(QImage::Format_ARGB32));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32),
             photo.convertToFormat(QImage::Format_ARGB32));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included after the class because it defines the meta-object code for a Q_OBJECT class declared
// in a .cpp file.
QTEST_MAIN(TestGradientMap)

#include "tst_gradientmap.moc"
