/*
 * Tests the pattern fill filter and its editor page. The worker tests build a brush as text, pass
 * it with a blend mode and an opacity, and check where tiles fall, how they blend and what bad
 * values do. The page tests open the page on a generated photo, change its controls or hand it a
 * stored action, and compare the preview with one drawn by a separate worker from the page's
 * settings. The pattern travels as brush text from the controls to the history and a macro file.
 * Previews are asynchronous, so the tests wait for them.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoPatternButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyFillPattern.h"
#include "editor/color/FilterFillPatternWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const quint32 Red = 0xffff0000u;
const quint32 Blue = 0xff0000ffu;

// A 720 x 720 tile: red on the left half, the right half blue (or left empty).
QString writeHalvesSvg(const QString& path, bool rightBlue)
{
    QFile file(path);
    // The null string tells initTestCase that the tile could not be written; it checks both paths
    // before any test uses them.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"720\" viewBox=\"0 0 720 720\">"
                     "<rect x=\"0\" y=\"0\" width=\"360\" height=\"720\" fill=\"#ff0000\"/>";
    // Left out, the right half has no background of its own and stays fully transparent, which
    // transparentPatternKeepsThePicture depends on.
    if (rightBlue)
        svg += "<rect x=\"360\" y=\"0\" width=\"360\" height=\"720\" fill=\"#0000ff\"/>";
    svg += "</svg>";
    file.write(svg);
    return path;
}

QString brushText(const QString& pattern, double scale = 1.0, const QPoint& offset = QPoint(), int angle = 0)
{
    // The worker takes its pattern as the brush's own text, in which settings are key=value pairs
    // parted by &. Scale is a factor, and the offset counts in hundredths of a tile.
    CoBrush brush;
    brush.setType(CoBrush::Pattern);
    brush.setPattern(pattern);
    brush.setPatternScale(scale);
    brush.setPatternOffset(offset);
    brush.setPatternAngle(angle);
    return brush.toString();
}

QVariantMap fillParameters(const QString& pattern, const QString& blend = "normal", double alpha = 100)
{
    return {{"pattern", pattern}, {"blend", blend}, {"alpha", alpha}};
}

// What a macro file keeps of the step: its parameters written as typed JSON and read back.
QVariantMap throughMacroFile(const QVariantMap& parameters)
{
    return JsonConverter::fromJsonString(JsonConverter::toJsonString(parameters, QJsonDocument::Compact, nullptr),
                                         nullptr);
}

// The fill the page's own controls describe, drawn by a worker of its own.
QImage drawnByControls(EditorPropertyFillPattern* page, const QImage& photo)
{
    // A fresh worker shares no state with the page's, so agreement shows that the page sent what
    // its controls say and kept the result of its last request.
    FilterFillPatternWorker worker;
    return runWorker(worker, 2, photo, page->buildActionProperty(false).parameters());
}

CoBrush brushOf(const ActionProperty& property)
{
    CoBrush brush;
    brush.fromString(property.value("pattern").toString());
    return brush;
}

} // namespace

class TestPatternFill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        QVERIFY(m_dir.isValid());
        m_halves = writeHalvesSvg(m_dir.filePath("halves.svg"), true);
        m_half = writeHalvesSvg(m_dir.filePath("half.svg"), false);
        QVERIFY(!m_halves.isEmpty() && !m_half.isEmpty());
        // The pattern collection ships in the resource bundle; the program names it at start.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        // The bundle has to be registered first: its paths below :/res do not exist until then,
        // and the existence checks that follow would fail.
        CoBrush::setPatternPath(toResourceUrl(QStringLiteral(":/res/patterns")));
        CoBrush::setDefaultPattern(toResourceUrl(QStringLiteral(":/res/patterns/basic/A01-2-002.svg")));
        QVERIFY(QFileInfo::exists(CoBrush::patternFile(QString())));
        m_other = toResourceUrl(QStringLiteral(":/res/patterns/basic/B01-003.svg"));
        QVERIFY(QFileInfo::exists(m_other));
    }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void tiledFromTheCentre_data();
    void tiledFromTheCentre();
    void opacityAndBlend();
    void transparentPatternKeepsThePicture();
    void nothingToFill_data();
    void nothingToFill();
    void badScales_data();
    void badScales();

    void pageOpens();
    void pageScaleFollowsButton();
    void pageRestoresStoredAction_data();
    void pageRestoresStoredAction();
    void pageControlsPreview_data();
    void pageControlsPreview();
    void pageApplyUndoAndReplay();

private:
    // Lives as long as the test object, because later tests read the two SVG files in it.
    QTemporaryDir m_dir;
    QString m_halves;
    QString m_half;
    QString m_other;
};

void TestPatternFill::tiledFromTheCentre_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("origin");
    // 160 x 120: the tile is the shorter side over 720 of the pattern, 120 pixels; its corner
    // sits on the centre (80, 60).
    QTest::newRow("scale 1") << 1.0 << QPoint() << 120 << 80;
    QTest::newRow("scale 0.5 halves the tile") << 0.5 << QPoint() << 60 << 80;
    // The offset counts in hundredths of a tile: 25 of 120 is 30 pixels, so the corner moves from
    // 80 to 110. Below, -10 is 12 pixels to the left, to 68.
    QTest::newRow("offset a quarter tile to the right") << 1.0 << QPoint(25, 0) << 120 << 110;
    QTest::newRow("offset a tenth to the left") << 1.0 << QPoint(-10, 0) << 120 << 68;
}

void TestPatternFill::tiledFromTheCentre()
{
    QFETCH(double, scale);
    QFETCH(QPoint, offset);
    QFETCH(int, tile);
    QFETCH(int, origin);
    const QImage picture = solid(160, 120, 0xff808080u);
    FilterFillPatternWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result =
        runWorkerOnAnyBands(worker, picture, fillParameters(brushText(m_halves, scale, offset)));
    QCOMPARE(result.size(), picture.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // Blend "normal" at 100 with an opaque pattern: the picture shows the pattern itself.
    for (int y : {0, 59, 60, 119}) {
        // Rows 59 and 60 lie on either side of the centre line at 60, where tiles meet at scale 1;
        // 0 and 119 are the picture's edges.
        for (int x = 0; x < picture.width(); ++x) {
            // In C++ % keeps the sign of its left side, hence the second one. For x = 0, origin 80
            // and tile 120, -80 becomes 40, which is under 60 and red; at x = 20 the result is 60
            // and blue.
            const int column = ((x - origin) % tile + tile) % tile;
            QCOMPARE(px(result, x, y), column < tile / 2 ? Red : Blue);
        }
    }
}

void TestPatternFill::opacityAndBlend()
{
    // The pass through RGB32 drops the alpha, so the picture is opaque and the blend is tested by
    // itself.
    const QImage picture = generatedPicture(40, 30, 3).convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The layer comes from the worker's own helper, so this test judges only the blending;
    // tiledFromTheCentre covers where the tiles fall.
    const QImage layer = FilterFillPatternWorker::patternLayer(brushText(m_halves), picture.size());
    QCOMPARE(layer.size(), picture.size());
    FilterFillPatternWorker worker;
    for (const QString& blend : {QStringLiteral("normal"), QStringLiteral("multiply"), QStringLiteral("hardmix")}) {
        const QImage result = runWorkerOnAnyBands(worker, picture, fillParameters(brushText(m_halves), blend, 50));
        const int mode = ColorUtil::blendModeFromName(blend);
        // Each sampled pixel must equal one blendPixel call on the two input pixels. Rows are
        // taken in steps of 7, columns in full.
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(px(result, x, y), ColorUtil::blendPixel(px(picture, x, y), px(layer, x, y), mode, 50));
    }
    // An unknown mode blends as "normal".
    QCOMPARE(runWorker(worker, 2, picture, fillParameters(brushText(m_halves), "nosuch", 50)),
             runWorker(worker, 2, picture, fillParameters(brushText(m_halves), "normal", 50)));
}

void TestPatternFill::transparentPatternKeepsThePicture()
{
    const QImage picture = generatedPicture(160, 120, 8);
    FilterFillPatternWorker worker;
    for (const QString& blend : {QStringLiteral("normal"), QStringLiteral("screen"), QStringLiteral("difference")}) {
        // m_half is empty on its right, and even at opacity 100 the three blend modes must treat
        // an empty layer pixel as no change.
        const QImage result = runWorkerOnAnyBands(worker, picture, fillParameters(brushText(m_half), blend, 100));
        QVERIFY(channelsWithinAlpha(result));
        int kept = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The empty half of the tile: columns 60..119 of it, so picture columns 20..79 and 140..159.
                const int column = ((x - 80) % 120 + 120) % 120;
                if (column >= 60) {
                    QCOMPARE(px(result, x, y), px(picture, x, y));
                    ++kept;
                }
                // Holds under the red half as well: the fill changes colour but must not make a
                // transparent picture pixel more opaque.
                QCOMPARE(qAlpha(px(result, x, y)), qAlpha(px(picture, x, y)));
            }
        }
        // 60 empty columns at 20..79 plus 20 at 140..159 make 80, over 120 rows. The count proves
        // that the exact check above did run.
        QCOMPARE(kept, 80 * 120);
    }
}

void TestPatternFill::nothingToFill_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString text = brushText(QString());
    QTest::newRow("opacity 0") << fillParameters(text, "normal", 0);
    // 0.6 has to count as 0; rounded to 1 it would already tint the picture.
    QTest::newRow("opacity below 1") << fillParameters(text, "normal", 0.6);
    QTest::newRow("opacity below 0") << fillParameters(text, "screen", -5e9);
    QTest::newRow("opacity not a number") << fillParameters(text, "normal", nan);
    // A missing opacity reads as 0 and not as full, so an incomplete step leaves the photo as it
    // is.
    QTest::newRow("no opacity") << QVariantMap{{"pattern", text}, {"blend", "normal"}};
    QTest::newRow("empty pattern") << fillParameters(QString(), "normal", 100);
    QTest::newRow("nothing at all") << QVariantMap();
}

void TestPatternFill::nothingToFill()
{
    QFETCH(QVariantMap, parameters);
    const QImage picture = generatedPicture(23, 17, 5);
    FilterFillPatternWorker worker;
    QCOMPARE(runWorker(worker, 3, picture, parameters), picture);
}

void TestPatternFill::badScales_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<double>("drawnAs");
    QTest::newRow("below the slider") << "0.1" << 0.5;
    QTest::newRow("zero") << "0" << 0.5;
    QTest::newRow("negative") << "-3" << 0.5;
    QTest::newRow("not a number") << "nan" << 0.5;
    // Infinity is handled like a value that is not a number and falls to the lower end, 0.5, while
    // the finite 1e300 is clamped to the upper end, 2.0.
    QTest::newRow("infinite") << "inf" << 0.5;
    QTest::newRow("above the slider") << "1e300" << 2.0;
    QTest::newRow("junk") << "big" << 0.5;
}

void TestPatternFill::badScales()
{
    QFETCH(QString, scale);
    QFETCH(double, drawnAs);
    const QImage picture = solid(90, 70, 0xff808080u);
    QString text = brushText(m_halves);
    // The expression stops at the next &, so only the scale's value is exchanged and the other
    // settings stay.
    text.replace(QRegularExpression("patternScale=[^&]*"), "patternScale=" + scale);
    QVERIFY(text.contains("patternScale=" + scale));
    FilterFillPatternWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, picture, fillParameters(text, "normal", 100));
    QCOMPARE(result, runWorker(worker, 1, picture, fillParameters(brushText(m_halves, drawnAs), "normal", 100)));
    // A huge stored offset or angle is held to the brush's own range and still draws.
    QString turned = brushText(m_halves);
    turned.replace(QRegularExpression("patternAngle=[^&]*"), "patternAngle=99999999");
    turned.replace(QRegularExpression("patternX=[^&]*"), "patternX=-2147483648");
    // The angle ends at 180 and the offset at -50, the limits of the brush's ranges on those two
    // sides.
    QCOMPARE(runWorker(worker, 2, picture, fillParameters(turned, "normal", 100)),
             runWorker(worker, 2, picture, fillParameters(brushText(m_halves, 1.0, QPoint(-50, 0), 180), "normal",
                                                          100)));
}

// ---- page ----

void TestPatternFill::pageOpens()
{
    const QImage photo = generatedPicture(40, 30, 2);
    PageEditor editor(photo);
    {
        EditorPropertyFillPattern unopened(editor.area);
        // 25 is what the page is built with; opening it sets 50, as checked below.
        QCOMPARE(unopened.opacityBox()->value(), 25.0);
    }
    auto page = openShownPage<EditorPropertyFillPattern>(editor, "PatternFill");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("PatternFill"));
    QCOMPARE(page->opacityBox()->value(), 50.0);
    QCOMPARE(page->opacityBox()->minimum(), 0.0);
    QCOMPARE(page->opacityBox()->maximum(), 100.0);
    QCOMPARE(page->scaleBox()->value(), 100.0);
    // Slider values are percentages, so the stops mean half, same and double size. The pattern
    // button holds the same scale as a factor, 100 being 1.0.
    QCOMPARE(page->scaleBox()->slider()->stops(), (std::vector<int>{50, 100, 200}));
    QVERIFY(page->opacityBox()->hasTracking() && page->scaleBox()->hasTracking());
    QCOMPARE(page->opacityBox()->intSpinBox()->minimumWidth(), page->scaleBox()->intSpinBox()->minimumWidth());
    QCOMPARE(page->patternButton()->scale(), 1.0);
    QVERIFY(page->patternButton()->tracking());
    QCOMPARE(page->blendCombo()->currentData().toString(), QStringLiteral("normal"));
    QCOMPARE(page->blendCombo()->maxVisibleItems(), page->blendCombo()->count());
    QVERIFY(page->maskFrame());
    QVERIFY(!page->isHistogramEnabled());
    QVERIFY(page->compareButton() && page->splitToggle() && page->cancelButton() && page->applyButton());

    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/patternfill"));
    // QVariantMap keeps its keys sorted, so the order compared here does not depend on how the
    // page filled the map.
    QCOMPARE(property.parameters().keys(), (QStringList{"alpha", "blend", "pattern"}));
    QCOMPARE(property.value("alpha").toDouble(), 50.0);
    const CoBrush brush = brushOf(property);
    QCOMPARE(brush.type(), int(CoBrush::Pattern));
    QCOMPARE(brush.pattern(), CoBrush::patternFile(QString()));
    QCOMPARE(brush.patternScale(), 1.0);
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    // Without this the comparison above would also hold if neither the page nor the worker drew
    // anything.
    QVERIFY(page->resultImage() != photo);
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestPatternFill::pageScaleFollowsButton()
{
    const QImage photo = generatedPicture(40, 30, 6);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFillPattern>(editor, "PatternFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QSignalSpy patterns(page->patternButton(), &CoPatternButton::patternChanged);

    page->scaleBox()->setValue(150);
    QCOMPARE(page->patternButton()->scale(), 1.5);
    // The slider hands its scale to the button without patternChanged. If the button signalled
    // back, the two controls could drive each other in circles.
    QCOMPARE(patterns.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(brushOf(page->lastProperty()).patternScale(), 1.5, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);

    // Picked in the button's popup: another pattern at half size, moved and turned.
    QSignalSpy scales(page->scaleBox(), &CoSliderBox::valueChanged);
    // Stands in for a choice made in the popup. The slider has to follow the factor 0.5 to 50
    // without its own valueChanged, so that one choice does not count as two changes.
    page->patternButton()->onPatternChanged(m_other, 0.5, QPoint(10, -20), 45);
    QCOMPARE(patterns.count(), 1);
    QCOMPARE(page->scaleBox()->value(), 50.0);
    QCOMPARE(scales.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(brushOf(page->lastProperty()).patternScale(), 0.5, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    const CoBrush sent = brushOf(page->lastProperty());
    QCOMPARE(sent.pattern(), m_other);
    QCOMPARE(sent.patternOffset(), QPoint(10, -20));
    QCOMPARE(sent.patternAngle(), 45);
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    page->deactivate();
}

void TestPatternFill::pageRestoresStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("blend");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("angle");
    QTest::newRow("full fill") << QVariantMap{{"alpha", 80.0}, {"blend", "screen"},
                                              {"pattern", brushText(m_other, 1.5, QPoint(10, -5), 30)}}
                               << 80.0 << "screen" << 150.0 << QPoint(10, -5) << 30;
    // Missing is not the same as untouched: a page opened afresh shows 50, but a stored step
    // without an opacity reads 0.
    QTest::newRow("missing opacity reads 0") << QVariantMap{{"blend", "multiply"}, {"pattern", brushText(m_other)}}
                                             << 0.0 << "multiply" << 100.0 << QPoint() << 0;
    QTest::newRow("no pattern keeps the brush defaults") << QVariantMap{{"alpha", 30}} << 30.0 << "normal" << 100.0
                                                         << QPoint() << 0;
    // The text "junk" holds no number and gives 0; 5 is not the name of a blend mode and gives
    // normal; 12 is no brush text and leaves the defaults.
    QTest::newRow("junk values") << QVariantMap{{"alpha", "junk"}, {"blend", 5}, {"pattern", 12}} << 0.0 << "normal"
                                 << 100.0 << QPoint() << 0;
    QTest::newRow("opacity not a number reads 0")
        << QVariantMap{{"alpha", std::numeric_limits<double>::quiet_NaN()}, {"pattern", brushText(m_other)}} << 0.0
        << "normal" << 100.0 << QPoint() << 0;
    // Opacity is held at 100 and the scale at 200, the slider's last stop, while the offset of 50
    // and the angle of 180 pass unchanged.
    QTest::newRow("numbers far out stay in range")
        << QVariantMap{{"alpha", 1e300}, {"pattern", brushText(m_other, 1e300, QPoint(50, 50), 180)}} << 100.0
        << "normal" << 200.0 << QPoint(50, 50) << 180;
    QTest::newRow("scale below the slider") << QVariantMap{{"alpha", 60}, {"pattern", brushText(m_other, 0.01)}}
                                            << 60.0 << "normal" << 50.0 << QPoint() << 0;
}

void TestPatternFill::pageRestoresStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, opacity);
    QFETCH(QString, blend);
    QFETCH(double, scale);
    QFETCH(QPoint, offset);
    QFETCH(int, angle);
    const QImage photo = generatedPicture(24, 16, 4);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFillPattern>(editor, "PatternFill", ActionProperty("PatternFill", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QCOMPARE(page->opacityBox()->value(), opacity);
    QCOMPARE(page->blendCombo()->currentData().toString(), blend);
    QCOMPARE(page->scaleBox()->value(), scale);
    // The button and the slider tell the same scale.
    QCOMPARE(page->patternButton()->scale(), scale / 100);
    QCOMPARE(page->patternButton()->offset(), offset);
    QCOMPARE(page->patternButton()->angle(), angle);
    const CoBrush storedBrush = brushOf(ActionProperty("PatternFill", stored));
    // patternFile turns a brush without a pattern into the default's path, so the rows with no
    // usable pattern expect the default.
    QCOMPARE(page->patternButton()->pattern(), CoBrush::patternFile(storedBrush.pattern()));
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    page->deactivate();
}

void TestPatternFill::pageControlsPreview_data()
{
    // The number selects the branch in pageControlsPreview, so rows and branches must be kept in
    // step.
    QTest::addColumn<int>("control");
    QTest::newRow("opacity") << 0;
    QTest::newRow("blend mode") << 1;
    QTest::newRow("scale") << 2;
    QTest::newRow("pattern") << 3;
}

void TestPatternFill::pageControlsPreview()
{
    QFETCH(int, control);
    const QImage photo = generatedPicture(48, 36, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFillPattern>(editor, "PatternFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // QImage shares its data until one side writes, so this copy keeps the old preview when the
    // page moves on to the next.
    const QImage before = page->resultImage();
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    if (control == 0)
        page->opacityBox()->setValue(90);
    else if (control == 1)
        page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("difference")));
    else if (control == 2)
        page->scaleBox()->setValue(200);
    else
        page->patternButton()->onPatternChanged(m_other, 1.0, QPoint(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    // A request alone does not mean a new picture. The wait is for a result that differs, so each
    // row's change must be visible in the photo.
    QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != before, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    const ActionProperty sent = sentAt(requests, requests.count() - 1);
    QCOMPARE(sent.name(), QStringLiteral("PatternFill"));
    // Only the control that was moved may differ; the others must still send the opening values of
    // 50, normal and 1.0.
    QCOMPARE(sent.value("alpha").toDouble(), control == 0 ? 90.0 : 50.0);
    QCOMPARE(sent.value("blend").toString(), QString(control == 1 ? "difference" : "normal"));
    QCOMPARE(brushOf(sent).patternScale(), control == 2 ? 2.0 : 1.0);
    QCOMPARE(page->resultImage(), drawnByControls(page.get(), photo));
    page->deactivate();
}

void TestPatternFill::pageApplyUndoAndReplay()
{
    const QImage photo = generatedPicture(60, 44, 9);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFillPattern>(editor, "PatternFill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->patternButton()->onPatternChanged(m_other, 0.75, QPoint(20, 5), -30);
    page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("overlay")));
    page->opacityBox()->setValue(70);
    // Three changes in a row may still be on their way to the worker. The page is ready to apply
    // once nothing is in flight and the last settings sent carry both 70 and overlay.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->isProcessing(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("alpha").toDouble(), 70.0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("blend").toString(), QStringLiteral("overlay"), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The opened photo is entry 0, so the applied step makes two entries and sits at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("PatternFill"));
    QCOMPARE(brushOf(recorded).patternScale(), 0.75);
    QCOMPARE(brushOf(recorded).patternAngle(), -30);
    const QImage applied = editor.area->currentImage();
    QVERIFY(applied != photo);
    // A macro file keeps the step as JSON; its catalogue worker draws the same picture.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("PatternFill");
    // The catalogue must hold a real worker for this name before its picture is worth comparing
    // with the applied one.
    QVERIFY(replay && !replay->isPlaceholder());
    const ActionProperty stored("PatternFill", throughMacroFile(recorded.parameters()));
    // Both sides are brought to one format first, as QImage treats images of different formats as
    // unequal.
    QCOMPARE(replayThroughMacroTable(stored, photo).convertToFormat(QImage::Format_ARGB32),
             applied.convertToFormat(QImage::Format_ARGB32));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32),
             photo.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestPatternFill)

#include "tst_patternfill.moc"
