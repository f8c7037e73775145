/*
 * Checks the chromatic aberration page and the worker behind it, on a synthetic picture whose
 * colours make a shift of any channel visible. The page tests open the page over an editor, set
 * its boxes or hand it stored parameters, wait with pageSettled and then read the preview, the
 * apply button or the history. The worker tests run the filter directly on an image with a
 * parameter map. Both sides meet where a preview or an applied picture has to equal a worker run
 * with the same parameters, so a change in how the page passes its values shows up as a picture
 * difference.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyChromaticAberration.h"
#include "editor/workers/FilterChromaticAberrationWorker.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Rings of colour around the centre, so a radial shift of one channel shows everywhere.
QImage rings(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer halves put the centre on a real pixel, (32, 24) for 64x48. The distance is
            // cut to a whole number, so each ring is four pixels wide: 0 to 3 takes the blue tone,
            // 4 to 7 the yellow one.
            const int d = int(std::hypot(x - w / 2, y - h / 2));
            // The two colours differ in all three channels (230/30, 200/60, 40/220), so no channel
            // can move unnoticed.
            image.setPixel(x, y, (d / 4) % 2 ? qRgb(230, 200, 40) : qRgb(30, 60, 220));
        }
    return image;
}

// Whether any pixel differs in the given channel (0 red, 1 green, 2 blue).
bool channelMoved(const QImage& a, const QImage& b, int channel)
{
    // The bounds come from the first image alone, so the second must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int pa[3] = {qRed(p), qGreen(p), qBlue(p)};
            const int qa[3] = {qRed(q), qGreen(q), qBlue(q)};
            if (pa[channel] != qa[channel])
                return true;
        }
    return false;
}

} // namespace

class TestAberrationPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. One of them reads an ActionProperty back from a signal spy,
    // which needs its argument types known to Qt's meta-type system.
    void initTestCase() { ActionProperty::registerMetaType(); }

    void opensNeutral();
    void sliderMovesTheFringes();
    void storedActions_data();
    void storedActions();
    void applyRecords();

    void workerChannels_data();
    void workerChannels();
    void workerChainsBothSteps();
    void workerOddParameters_data();
    void workerOddParameters();
};

void TestAberrationPage::opensNeutral()
{
    const QImage photo = rings(64, 48);
    PageEditor editor(photo);
    // The factory's result is cast, so a page of another class becomes null and fails the check
    // below. Declared after the editor, the pointer is destroyed first, while the area given to
    // the page still exists.
    std::unique_ptr<EditorPropertyChromaticAberration> page(qobject_cast<EditorPropertyChromaticAberration*>(
        EditorPropertyFactory::create("ChromaticAberration", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->splitToggle() && page->applyButton() && page->cancelButton());
    QVERIFY(!page->presetsButton());
    // The spy has to be in place before activate, which sends the first request even though both
    // values are neutral.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->redCyanBox()->value(), 0.0);
    QCOMPARE(page->blueYellowBox()->value(), 0.0);
    QVERIFY(!page->applyButton()->isEnabled());
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = requests.at(0).at(3).value<ActionProperty>();
    QCOMPARE(sent.text(), QStringLiteral("filter/chromaticaberration"));
    // The type is compared as well as the name, since an int zero would pass a plain value check.
    QCOMPARE(int(sent.value("redcyan").userType()), int(QMetaType::Double));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage(), photo);
    // Values beyond the range stop at -100 and 100. Each box ends on 0 again, which leaves the
    // page neutral.
    for (CoSliderBox* box : {page->redCyanBox(), page->blueYellowBox()}) {
        box->setValue(-1000);
        QCOMPARE(box->value(), -100.0);
        box->setValue(1000);
        QCOMPARE(box->value(), 100.0);
        box->setValue(0);
    }
    QVERIFY(pageSettled(page.get()));

    // Under keep-redo apply is open although nothing moves.
    editor.area->historyManager()->setKeepRedoHistory(true);
    auto again = openShownPage<EditorPropertyChromaticAberration>(editor, "ChromaticAberration");
    QVERIFY(again->applyButton()->isEnabled());
    // The flag belongs to the shared history manager, so it is put back once the button has been
    // checked.
    editor.area->historyManager()->setKeepRedoHistory(false);
    QVERIFY(pageSettled(again.get()));
}

void TestAberrationPage::sliderMovesTheFringes()
{
    const QImage photo = rings(64, 48);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromaticAberration>(editor, "ChromaticAberration");
    QVERIFY(pageSettled(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // A single step off zero must send exactly one request right away and open apply.
    page->redCyanBox()->setValue(1);
    QCOMPARE(requests.count(), 1);
    QVERIFY(page->applyButton()->isEnabled());
    // The new value follows without waiting for the first, so the settled preview has to show 60
    // and not 1.
    page->redCyanBox()->setValue(60);
    QVERIFY(pageSettled(page.get()));
    const QImage result = page->previewResultImage();
    // Red/cyan keeps the red and moves the other two.
    QVERIFY(!channelMoved(result, photo, 0));
    QVERIFY(channelMoved(result, photo, 1));
    QVERIFY(channelMoved(result, photo, 2));
    FilterChromaticAberrationWorker worker;
    QCOMPARE(result, runWorker(worker, 2, photo, {{"redcyan", 60.0}, {"blueyellow", 0.0}}, true));
}

void TestAberrationPage::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("redCyan");
    QTest::addColumn<double>("blueYellow");
    QTest::addColumn<bool>("applyOpen");
    QTest::newRow("both") << QVariantMap{{"redcyan", -40.0}, {"blueyellow", 25.0}} << -40.0 << 25.0 << true;
    // Values go to whole steps: 0.4 becomes 0 and 12.6 becomes 13. Apply is open because one box
    // is still off zero.
    QTest::newRow("reals round") << QVariantMap{{"redcyan", 0.4}, {"blueyellow", 12.6}} << 0.0 << 13.0 << true;
    QTest::newRow("missing") << QVariantMap{{"other", 1}} << 0.0 << 0.0 << false;
    // Text that is no number counts as 0, just like a missing key, and leaves apply closed.
    QTest::newRow("text") << QVariantMap{{"redcyan", "x"}, {"blueyellow", "y"}} << 0.0 << 0.0 << false;
    // 5000 and -5000 are pulled to the ends of the range rather than dropped.
    QTest::newRow("out of range") << QVariantMap{{"redcyan", 5000}, {"blueyellow", -5000}} << 100.0 << -100.0
                                  << true;
}

void TestAberrationPage::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, redCyan);
    QFETCH(double, blueYellow);
    QFETCH(bool, applyOpen);
    PageEditor editor(rings(40, 30));
    auto page = openShownPage<EditorPropertyChromaticAberration>(editor, "ChromaticAberration", ActionProperty(QStringLiteral("ChromaticAberration"), stored));
    QCOMPARE(page->redCyanBox()->value(), redCyan);
    QCOMPARE(page->blueYellowBox()->value(), blueYellow);
    QCOMPARE(page->applyButton()->isEnabled(), applyOpen);
    QVERIFY(pageSettled(page.get()));
}

void TestAberrationPage::applyRecords()
{
    const QImage photo = rings(64, 48);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromaticAberration>(editor, "ChromaticAberration", ActionProperty(QStringLiteral("ChromaticAberration"), {{"blueyellow", 50.0}}));
    QVERIFY(pageSettled(page.get()));
    const QImage result = page->previewResultImage();
    // Makes sure the filter did something, or the comparisons further down would also pass on an
    // untouched picture.
    QVERIFY(result != photo);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The click returns before the entry is recorded, so the count is polled for up to 20 seconds.
    // The new entry is the second one, index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("ChromaticAberration"));
    QCOMPARE(recorded.value("blueyellow").toDouble(), 50.0);
    // What is applied must match the settled preview pixel for pixel.
    QCOMPARE(editor.area->currentImage(), result);
    // A macro replays the recorded parameters through the worker to the same picture.
    FilterChromaticAberrationWorker worker;
    QCOMPARE(runWorker(worker, 3, photo, recorded.parameters(), true), result);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(5, 5), photo.pixel(5, 5));
}

void TestAberrationPage::workerChannels_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("green");
    QTest::addColumn<bool>("blue");
    QTest::newRow("neutral") << QVariantMap{{"redcyan", 0}, {"blueyellow", 0}} << false << false << false;
    // A key left out counts as zero. Red stays still in every row, and the sign changes the
    // direction of the shift but not which channels move.
    QTest::newRow("red/cyan") << QVariantMap{{"redcyan", 80}} << false << true << true;
    QTest::newRow("red/cyan negative") << QVariantMap{{"redcyan", -80}} << false << true << true;
    QTest::newRow("blue/yellow") << QVariantMap{{"blueyellow", 80}} << false << false << true;
    QTest::newRow("blue/yellow negative") << QVariantMap{{"blueyellow", -80.0}} << false << false << true;
}

void TestAberrationPage::workerChannels()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, red);
    QFETCH(bool, green);
    QFETCH(bool, blue);
    const QImage src = rings(50, 40);
    FilterChromaticAberrationWorker worker;
    const QImage out = runWorkerOnAnyBands(worker, src, parameters, true);
    QCOMPARE(out.size(), src.size());
    // In a premultiplied format no colour channel may exceed its pixel's alpha, which a filter
    // that moves channels separately could break.
    QVERIFY(channelsWithinAlpha(out));
    // Equality is checked both ways: a channel marked false must be unchanged in every pixel, not
    // merely close.
    QCOMPARE(channelMoved(out, src, 0), red);
    QCOMPARE(channelMoved(out, src, 1), green);
    QCOMPARE(channelMoved(out, src, 2), blue);
    // The centre pixel reads itself.
    QCOMPARE(out.pixel(25, 20), src.pixel(25, 20));
}

void TestAberrationPage::workerChainsBothSteps()
{
    // The blue/yellow step reads what the red/cyan step made.
    const QImage src = rings(50, 40);
    FilterChromaticAberrationWorker worker;
    // Red/cyan moves blue too, so the order shows: running the second step alone on this result
    // must equal one run with both values.
    const QImage first = runWorker(worker, 2, src, {{"redcyan", 50}});
    const QImage chained = runWorker(worker, 2, first, {{"blueyellow", -30}});
    QCOMPARE(runWorker(worker, 2, src, {{"redcyan", 50}, {"blueyellow", -30}}), chained);
}

void TestAberrationPage::workerOddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // Each row pairs odd parameters with plain ones that must give the same picture.
    QTest::addColumn<QVariantMap>("same");
    QTest::newRow("missing") << QVariantMap{} << QVariantMap{{"redcyan", 0}};
    QTest::newRow("text") << QVariantMap{{"redcyan", "x"}} << QVariantMap{};
    // INT_MIN has no positive counterpart in an int, which makes it the hardest case for the lower
    // limit.
    QTest::newRow("int minimum") << QVariantMap{{"blueyellow", INT_MIN}} << QVariantMap{{"blueyellow", -100}};
    // 1e12 does not fit in an int, yet has to end at 100 like any other value above the range.
    QTest::newRow("huge") << QVariantMap{{"redcyan", 1e12}} << QVariantMap{{"redcyan", 100}};
}

void TestAberrationPage::workerOddParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, same);
    const QImage src = rings(30, 20);
    FilterChromaticAberrationWorker worker;
    const QImage out = runWorker(worker, 2, src, parameters, true);
    QCOMPARE(out, runWorker(worker, 2, src, same, true));
    // Absent keys read as 0 here, so the first two rows must also leave the source untouched. The
    // -100 and 100 rows skip this check.
    if (same.value("redcyan").toInt() == 0 && same.value("blueyellow").toInt() == 0)
        QCOMPARE(out, src);
}

QTEST_MAIN(TestAberrationPage)
#include "tst_aberrationpage.moc"
