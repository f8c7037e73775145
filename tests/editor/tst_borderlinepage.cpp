/*
 * Draws border lines on a plain blue photo and checks them pixel by pixel, then drives the
 * property page that edits them. The worker tests go through runLine, which renders a parameter
 * map directly. The page tests open the page in a PageEditor, change its controls and poll
 * caughtUp until the asynchronous preview shows the current values. The two meet where a page's
 * result must equal what runLine draws from the same parameters, and where an applied action is
 * replayed on the original photo.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "editor/distort/EditorPropertyBorderLine.h"
#include "editor/distort/FilterBorderLineWorker.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QRgb Blue = qRgb(20, 40, 220);
const QRgb Red = qRgb(230, 20, 20);

QString solid(QRgb colour, int opacity = 255)
{
    return CoBrush(QColor(colour), QString(), opacity).toString();
}

// A red line of the given width and inset, solid, with round ends, at full opacity.
QVariantMap line(double thickness, double inside, const QVariantMap& more = QVariantMap())
{
    // Any entry can be replaced through "more", which is inserted last. The round cap here differs
    // from the square one that a newly opened page starts with.
    QVariantMap map{{"thickness", thickness}, {"inside", inside}, {"round", 0.0},    {"opacity", 100.0},
                    {"brush", solid(Red)},    {"pattern", QString()}, {"cap", "round"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QImage runLine(const QImage& source, const QVariantMap& parameters)
{
    FilterBorderLineWorker worker;
    // The conversion brings results into one format, so that comparing two images compares their
    // pixels.
    return worker.process(source, parameters, 0, 100).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool isRed(QRgb pixel)
{
    // The margins allow a little blue at a smoothed edge: red over blue passes from about 86 %
    // coverage on, where the red channel is 230 * 0.86 + 20 * 0.14 = 200.6.
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isBlue(QRgb pixel)
{
    // The match is exact, alpha included, so even a faint trace of the line in a pixel fails it.
    return pixel == Blue;
}

// Returns null when the box has no such page, so callers check the pointer before use. An empty
// map opens the page for a new edit with its defaults; otherwise the stored action is loaded into
// the controls.
EditorPropertyBorderLine* openPage(PageEditor& editor, const QVariantMap& stored = QVariantMap())
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyBorderLine*>(box->page(QStringLiteral("BorderLine")));
    if (page) {
        editor.host.show();
        box->showPropertyWidget(QStringLiteral("BorderLine"), stored.isEmpty()
                                                                    ? ActionProperty()
                                                                    : ActionProperty(QStringLiteral("BorderLine"), stored));
    }
    return page;
}

// The last preview is of what the controls show now, and nothing is pending.
bool caughtUp(EditorPropertyBorderLine* page)
{
    // Idle alone is not enough, since a control may have changed without its run having started.
    // So the values the controls would record now are also compared with those of the last run.
    if (page->resultImage().isNull() || page->isProcessing() || page->runsInFlight() != 0)
        return false;
    const QVariantMap shown = page->buildActionProperty(false).parameters();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (page->lastProperty().value(it.key()) != it.value())
            return false;
    }
    return true;
}

} // namespace

class TestBorderLinePage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. The language base must be set before a language is loaded,
    // and English is needed because one test compares the action's visible text.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }

    void solidLineAlongTheEdges()
    {
        const QImage photo = filledPhoto(QSize(200, 120), Blue);
        const QImage out = runLine(photo, line(6, 20));
        QCOMPARE(out.size(), photo.size());
        // The line's centre runs 20 pixels in, 3 pixels to either side.
        for (const QPoint& p : {QPoint(100, 20), QPoint(100, 18), QPoint(100, 21), QPoint(20, 60), QPoint(179, 60),
                                QPoint(100, 99)})
            QVERIFY2(isRed(out.pixel(p)), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        for (const QPoint& p : {QPoint(100, 15), QPoint(100, 24), QPoint(0, 0), QPoint(100, 60), QPoint(10, 60),
                                QPoint(199, 119)})
            QVERIFY2(isBlue(out.pixel(p)), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    }

    void insideZeroPutsHalfTheLineOutside()
    {
        // Half of a width of 8 falls within the photo: pixels 0 to 3 on the left, and rows 116 to
        // 119 at the bottom, which leaves 115 as the first clean row.
        const QImage out = runLine(filledPhoto(QSize(200, 120), Blue), line(8, 0));
        QVERIFY(isRed(out.pixel(0, 60)));
        QVERIFY(isRed(out.pixel(3, 60)));
        QVERIFY(isBlue(out.pixel(5, 60)));
        QVERIFY(isRed(out.pixel(100, 119)));
        QVERIFY(isBlue(out.pixel(100, 115)));
    }

    void storedValuesPastTheLimitsDrawAtTheLimits_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("limited");
        // 200 x 120: a = 15, d = 30.
        QTest::newRow("thickness above max(a, 2)") << line(90, 20) << line(15, 20);
        QTest::newRow("inside above d") << line(4, 500) << line(4, 30);
        QTest::newRow("round above 100 %") << line(4, 10, {{"round", 900.0}}) << line(4, 10, {{"round", 100.0}});
        QTest::newRow("negative round is square") << line(4, 10, {{"round", -50.0}}) << line(4, 10);
        // The opacity is limited to 100 as well, which is the value line() sets in the expected
        // map.
        QTest::newRow("huge numbers") << line(1e300, 1e300, {{"round", 1e300}, {"opacity", 1e300}})
                                      << line(15, 30, {{"round", 100.0}});
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // An unusable thickness has to act like a stored 0 and not spoil the drawing.
        QTest::newRow("not a number reads 0") << line(nan, 10, {{"opacity", 100.0}}) << line(0, 10);
        QTest::newRow("a line far outside draws nothing")
                << line(4, -1e12) << line(4, 0, {{"opacity", 0.0}});
    }

    void storedValuesPastTheLimitsDrawAtTheLimits()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, limited);
        const QImage photo = filledPhoto(QSize(200, 120), Blue);
        // Two drawings are compared with each other, so this shows that a stored value acts like
        // its limit, not what the limit looks like.
        QCOMPARE(runLine(photo, stored), runLine(photo, limited));
    }

    void dashPatternRepeatsInLineWidths()
    {
        // "4:2" with a line width of 5 repeats every 30 pixels: 20 drawn and 10 open, less what
        // the round caps (2.5 pixels) add to each dash. The top edge starts at the inset.
        const QImage out = runLine(filledPhoto(QSize(400, 300), Blue), line(5, 20, {{"pattern", "4:2"}}));
        // The last dash starts at 230, well before the top edge ends at 380, so no corner disturbs
        // the rhythm.
        for (int k = 0; k < 8; ++k) {
            const int start = 20 + 30 * k;
            // Offset 10 is the middle of the dash, 21 lies in the cap that reaches to 22.5, and 25
            // is in the gap before the next cap begins at 27.5.
            QVERIFY2(isRed(out.pixel(start + 10, 20)), qPrintable(QString::number(k)));
            QVERIFY2(isRed(out.pixel(start + 21, 20)), qPrintable(QString::number(k)));
            QVERIFY2(isBlue(out.pixel(start + 25, 20)), qPrintable(QString::number(k)));
        }
        // Square ends: the same dashes with flat caps pushed half a width out.
        const QImage square =
                runLine(filledPhoto(QSize(400, 300), Blue), line(5, 20, {{"pattern", "4:2"}, {"cap", "square"}}));
        // The far corner of this pixel is about 2.8 from the dash's end, outside a round cap of
        // radius 2.5 but inside a square one.
        QVERIFY(isRed(square.pixel(20 + 30 + 21, 18)));
        QVERIFY(isBlue(square.pixel(20 + 30 + 25, 20)));
    }

    void dashesPastTheLimitDrawSolid()
    {
        // A thin, very tall photo: "1:0" dashes two pixels long along its edges would number in
        // the millions.
        const QImage photo = filledPhoto(QSize(2, 1200000), Blue);
        // Two long sides of 1200000 pixels at 2 pixels per dash make about 1.2 million dashes.
        // With a gap of 0 the dashes touch, so the plain line is the expected picture. The width
        // of 2 is within the limit, as max(a, 2) is 2 on so narrow a photo.
        QCOMPARE(runLine(photo, line(2, 0, {{"pattern", "1:0"}})), runLine(photo, line(2, 0)));
    }

    void nothingVisibleLeavesThePhoto_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("a fill of opacity 0") << line(6, 10, {{"brush", solid(Red, 0)}});
        QTest::newRow("opacity 0 %") << line(6, 10, {{"opacity", 0.0}});
        QTest::newRow("negative opacity") << line(6, 10, {{"opacity", -30.0}});
    }

    void nothingVisibleLeavesThePhoto()
    {
        QFETCH(QVariantMap, parameters);
        QImage photo = filledPhoto(QSize(120, 80), Blue);
        // This transparent pixel lies in the line's path, which covers 7 to 13 from each edge, so
        // it shows that the photo's alpha survives as well.
        photo.setPixel(10, 10, 0);
        QCOMPARE(runLine(photo, parameters), photo);
        // A null photo comes back null.
        QVERIFY(FilterBorderLineWorker().process(QImage(), parameters, 0, 100).isNull());
    }

    void fullRoundOnASquareIsACircle()
    {
        const QImage out = runLine(filledPhoto(QSize(200, 200), Blue), line(6, 0, {{"round", 100.0}}));
        // Centre (100, 100), radius 100: the edge centres and the 45-degree points are on it, the
        // corners are not.
        QVERIFY(isRed(out.pixel(100, 1)));
        QVERIFY(isRed(out.pixel(1, 100)));
        // A point on the circle at 45 degrees is 100 / √2 = 70.7 from the centre along each axis,
        // so d = 29, and 199 - d is its mirror image. The pixel (20, 20) is about 113 from the
        // centre, outside the line.
        const int d = int(std::lround(100 - 100 / std::sqrt(2.0)));
        QVERIFY(isRed(out.pixel(d, d)));
        QVERIFY(isRed(out.pixel(199 - d, 199 - d)));
        QVERIFY(isBlue(out.pixel(2, 2)));
        QVERIFY(isBlue(out.pixel(20, 20)));
        QVERIFY(isBlue(out.pixel(197, 2)));
    }

    void semiOpaqueLineBlends()
    {
        const QImage out = runLine(filledPhoto(QSize(100, 100), Blue), line(6, 20, {{"opacity", 50.0}}));
        const QRgb p = out.pixel(50, 20);
        // Half of each colour is expected, 125 for red and 120 for blue; the 2 levels leave room
        // for rounding.
        QVERIFY2(std::abs(qRed(p) - (230 + 20) / 2) <= 2 && std::abs(qBlue(p) - (20 + 220) / 2) <= 2,
                 qPrintable(QString::number(p, 16)));
    }

    void rangesAndDefaultsFollowThePhoto_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("thicknessMax");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<int>("insideMax");
        QTest::addColumn<int>("inside");
        // The limits follow the shorter side: 3000 / 8 = 375 and 3000 / 4 = 750. For 10 x 10 the
        // thickness limit is 2, as 10 / 8 is smaller than that, and the inset limit of 2.5 shows
        // as 3.
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << 375 << 12 << 750 << 75;
        QTest::newRow("10 x 10") << QSize(10, 10) << 2 << 2 << 3 << 0;
    }

    void rangesAndDefaultsFollowThePhoto()
    {
        QFETCH(QSize, size);
        QFETCH(int, thicknessMax);
        QFETCH(int, thickness);
        QFETCH(int, insideMax);
        QFETCH(int, inside);
        PageEditor editor(filledPhoto(size, Blue));
        EditorPropertyBorderLine* page = openPage(editor);
        QVERIFY(page);
        QCOMPARE(page->thicknessSlider()->maximum(), double(thicknessMax));
        QCOMPARE(page->thicknessSlider()->value(), double(thickness));
        QCOMPARE(page->insideSlider()->maximum(), double(insideMax));
        QCOMPARE(page->insideSlider()->value(), double(inside));
        QCOMPARE(page->roundSlider()->maximum(), 100.0);
        QCOMPARE(page->roundSlider()->value(), 0.0);
        QCOMPARE(page->opacitySlider()->value(), 100.0);
        // The four spin boxes share one width.
        const int width = page->opacitySlider()->intSpinBox()->minimumWidth();
        QVERIFY(width >= page->thicknessSlider()->spinBoxWidth());
        QCOMPARE(page->thicknessSlider()->intSpinBox()->minimumWidth(), width);
        QCOMPARE(page->insideSlider()->intSpinBox()->minimumWidth(), width);
        QCOMPARE(page->roundSlider()->intSpinBox()->minimumWidth(), width);
        // A new edit draws a solid line with square ends.
        QCOMPARE(page->patternBox()->currentData().toString(), QString());
        QCOMPARE(page->capBox()->currentData().toString(), QStringLiteral("square"));
        // The preview of 12 megapixels gets a longer wait than the small photos elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 60000);
    }

    void theBoxesCarryThePatternsAndEnds()
    {
        PageEditor editor(filledPhoto(QSize(200, 120), Blue));
        EditorPropertyBorderLine* page = openPage(editor);
        QVERIFY(page);
        QStringList patterns;
        for (int i = 0; i < page->patternBox()->count(); ++i)
            patterns << page->patternBox()->itemData(i).toString();
        QCOMPARE(patterns, (QStringList{"", "1:2", "2:2", "2:2:1:2", "4:2", "4:2:1:2", "4:2:1:2:1:2"}));
        QCOMPARE(page->capBox()->itemData(0).toString(), QStringLiteral("round"));
        QCOMPARE(page->capBox()->itemData(1).toString(), QStringLiteral("square"));
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // Index 4 is "4:2" in the list above. Each change is waited for on its own, so the value
        // read next belongs to a run made after that change.
        page->patternBox()->setCurrentIndex(4);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->lastProperty().value("pattern").toString(), QStringLiteral("4:2"));
        page->capBox()->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->lastProperty().value("cap").toString(), QStringLiteral("round"));
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.text(), QStringLiteral("Border Line"));
        // The thickness is recorded as a double, the type line() uses too, so stored and newly
        // built actions can be compared.
        QCOMPARE(int(built.value("thickness").userType()), int(QMetaType::Double));
        QCOMPARE(page->resultImage(), runLine(filledPhoto(QSize(200, 120), Blue), built.parameters()));
    }

    void storedActionReopens()
    {
        PageEditor editor(filledPhoto(QSize(200, 120), Blue));
        // The numbers are within the limits for 200 x 120 and differ from the defaults, so the
        // controls must show them unchanged and cannot be right by accident.
        const QVariantMap stored = line(7, 12, {{"round", 30.0}, {"opacity", 80.0}, {"pattern", "2:2:1:2"},
                                                {"cap", "round"}, {"brush", solid(qRgb(10, 200, 30))}});
        EditorPropertyBorderLine* page = openPage(editor, stored);
        QVERIFY(page);
        QCOMPARE(page->thicknessSlider()->value(), 7.0);
        QCOMPARE(page->insideSlider()->value(), 12.0);
        QCOMPARE(page->roundSlider()->value(), 30.0);
        QCOMPARE(page->opacitySlider()->value(), 80.0);
        QCOMPARE(page->patternBox()->currentData().toString(), QStringLiteral("2:2:1:2"));
        QCOMPARE(page->capBox()->currentData().toString(), QStringLiteral("round"));
        QCOMPARE(page->fillButton()->brush().color(), QColor(10, 200, 30));
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage(), runLine(filledPhoto(QSize(200, 120), Blue), stored));
    }

    void unknownPatternOrEndLeavesTheBox()
    {
        PageEditor editor(filledPhoto(QSize(200, 120), Blue));
        EditorPropertyBorderLine* page = openPage(editor, line(4, 10, {{"pattern", "4:2"}, {"cap", "round"}}));
        QVERIFY(page);
        // The first preview has to finish before the page is closed, so that no run is pending
        // when it is opened again.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        page->closePage();
        QVERIFY(!page->isActive());
        EditorPropertyBorderLine* again =
                openPage(editor, line(4, 10, {{"pattern", "9:9:9"}, {"cap", "butt"}, {"thickness", 1e9}}));
        // The box hands out the same page object again, so its controls still hold what the first
        // opening set. A pattern or cap that the lists lack leaves those selections alone, while a
        // thickness of 1e9 is cut to 120 / 8 = 15.
        QCOMPARE(again, page);
        QCOMPARE(page->patternBox()->currentData().toString(), QStringLiteral("4:2"));
        QCOMPARE(page->capBox()->currentData().toString(), QStringLiteral("round"));
        QCOMPARE(page->thicknessSlider()->value(), 15.0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
    }

    void applyRecordsTheLineAndReplays()
    {
        const QImage photo = filledPhoto(QSize(200, 120), Blue);
        PageEditor editor(photo);
        EditorPropertyBorderLine* page = openPage(editor);
        QVERIFY(page);
        CoBrush red(QColor(Red), QString(), 255);
        page->fillButton()->setBrush(red);
        // The test sends the signal itself and does not count on setBrush to do so.
        emit page->fillButton()->brushChanged(red);
        page->thicknessSlider()->setValue(6);
        page->insideSlider()->setValue(20);
        // Applying before the preview has caught up could compare the history with an older
        // picture, so the result is taken only now.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        const QImage result = page->resultImage();
        QVERIFY(isRed(result.pixel(100, 20)));
        QVERIFY(isBlue(result.pixel(100, 60)));
        HistoryManager* history = editor.area->historyManager();
        const int entries = history->count();
        page->applyButton()->click();
        // Applying may finish later than the click, so the new entry is polled for before the
        // image and the list are read.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), entries + 1, 20000);
        QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), result);
        const ActionProperty recorded = history->actionList(false).last();
        QCOMPARE(recorded.name(), QStringLiteral("BorderLine"));
        QCOMPARE(recorded.value("thickness").toDouble(), 6.0);
        QCOMPARE(recorded.value("inside").toDouble(), 20.0);
        // The cap was not touched, so the page's default is what gets recorded.
        QCOMPARE(recorded.value("cap").toString(), QStringLiteral("square"));
        QCOMPARE(CoBrush(recorded.value("brush").toString()).color(), QColor(Red));
        // The recorded action alone, run on the original photo, must give the same pixels as the
        // page did.
        QCOMPARE(replayThroughMacroTable(recorded, photo), result);
    }
};

// The page tests use widgets, so a full application object is needed here.
QTEST_MAIN(TestBorderLinePage)
#include "tst_borderlinepage.moc"
