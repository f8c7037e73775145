#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyDehaze.h"
#include "editor/color/FilterDehazeWorker.h"

#include <QtTest>

#include <limits>

namespace {

const QRgb Hazy = qRgb(150, 160, 170);

QImage run(FilterDehazeWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

} // namespace

class TestDehaze : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void recovery_data();
    void recovery();
    void mapWithoutHazeKeepsThePhoto();
    void alphaIsKept();
    void shadowOnlyReusesTheStages();
    void presets();
    void pageControlsAndPreview();
    void pageApplyAndUndo();
    void pageLoadsStoredAction();
};

void TestDehaze::recovery_data()
{
    // A flat photo: its haze map and airlight are 150, so t = max(t0, 1 - w).
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("amount 50: t 0.6") << QVariantMap{{"amount", 50.0}, {"tolerance", 40.0}} << qRgb(150, 166, 183);
    QTest::newRow("absent tolerance is 40") << QVariantMap{{"amount", 50}} << qRgb(150, 166, 183);
    QTest::newRow("amount 100 reaches the floor 0.4") << QVariantMap{{"amount", 100}} << qRgb(150, 175, 200);
    QTest::newRow("floor 0.5") << QVariantMap{{"amount", 100}, {"tolerance", 50}} << qRgb(150, 170, 190);
    QTest::newRow("amount 0 keeps the photo") << QVariantMap{{"amount", 0}} << Hazy;
    QTest::newRow("no parameters keep the photo") << QVariantMap{} << Hazy;
    QTest::newRow("huge amount is bounded") << QVariantMap{{"amount", 1e12}, {"tolerance", -5e9}} << qRgb(150, 175, 200);
    QTest::newRow("unreadable amount changes nothing") << QVariantMap{{"amount", nan}, {"cutoff", "x"}} << Hazy;
    // Map and airlight 75: (c - 75) / 0.5 + 75.
    QTest::newRow("cutoff 50 halves the map")
            << QVariantMap{{"amount", 100}, {"tolerance", 50}, {"cutoff", 50}} << qRgb(225, 245, 255);
}

void TestDehaze::recovery()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, expected);
    FilterDehazeWorker worker;
    const QImage result = run(worker, filledPhoto(QSize(7, 5), Hazy), parameters);
    QCOMPARE(result.size(), QSize(7, 5));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(result.pixel(3, 2), expected);
    QCOMPARE(result.pixel(0, 0), expected);
}

void TestDehaze::mapWithoutHazeKeepsThePhoto()
{
    // Every pixel has a 0 channel: airlight 0, where the transmission would divide 0 by 0.
    FilterDehazeWorker worker;
    const QImage photo = filledPhoto(QSize(6, 4), qRgb(0, 100, 200));
    QCOMPARE(run(worker, photo, {{"amount", 80}}), photo);
    QCOMPARE(worker.airlight(), 0);
}

void TestDehaze::alphaIsKept()
{
    QImage photo = filledPhoto(QSize(6, 4), Hazy);
    photo.setPixel(2, 2, qPremultiply(qRgba(250, 240, 230, 128)));
    photo.setPixel(3, 2, 0);
    FilterDehazeWorker worker;
    const QImage result = run(worker, photo, {{"amount", 100}, {"dehaze_shadow", 150}});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const QRgb p = result.pixel(x, y), s = photo.pixel(x, y);
            QCOMPARE(qAlpha(p), qAlpha(s));
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
    }
}

void TestDehaze::shadowOnlyReusesTheStages()
{
    FilterDehazeWorker worker;
    const QImage photo = filledPhoto(QSize(8, 6), qRgb(40, 60, 80));
    const QImage plain = run(worker, photo, {{"amount", 60}, {"dehaze_shadow", 0}});
    const QImage lighter = run(worker, photo, {{"amount", 60}, {"dehaze_shadow", 100}});
    QCOMPARE(worker.hazeMapRuns(), 1);
    QCOMPARE(worker.recoveryRuns(), 1);
    QVERIFY(qGray(lighter.pixel(4, 3)) > qGray(plain.pixel(4, 3)));
    run(worker, photo, {{"amount", 90}, {"dehaze_shadow", 100}});
    QCOMPARE(worker.hazeMapRuns(), 1);
    QCOMPARE(worker.recoveryRuns(), 2);
    worker.resetCache(QVariant());
    run(worker, photo, {{"amount", 90}});
    QCOMPARE(worker.hazeMapRuns(), 2);
}

void TestDehaze::presets()
{
    FilterDehazeWorker worker;
    QCOMPARE(worker.presetProperty().value("amount").toInt(), 85);
}

void TestDehaze::pageControlsAndPreview()
{
    PageEditor editor(filledPhoto(QSize(40, 30), Hazy));
    auto page = openShownPage<EditorPropertyDehaze>(editor, "Dehaze");
    QVERIFY(page);
    const QList<QPair<CoSliderBox*, QVector<double>>> boxes{{page->amountBox(), {0, 100, 50}},
                                                           {page->shadowBox(), {0, 150, 0}},
                                                           {page->toleranceBox(), {1, 50, 40}}};
    for (const auto& box : boxes) {
        QCOMPARE(box.first->minimum(), box.second[0]);
        QCOMPARE(box.first->maximum(), box.second[1]);
        QCOMPARE(box.first->value(), box.second[2]);
    }
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), qRgb(150, 166, 183), 10000);
    page->amountBox()->setValue(100);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), qRgb(150, 175, 200), 10000);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("Dehaze"));
    QCOMPARE(built.value("amount").toDouble(), 100.0);
    QCOMPARE(built.value("dehaze_shadow").toDouble(), 0.0);
    QCOMPARE(built.value("tolerance").toDouble(), 40.0);
    QVERIFY(pageSettled(page.get()));
    page->amountBox()->setValue(0);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), Hazy, 10000);
    QCOMPARE(page->applyButton()->isEnabled(), page->historyFlag());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestDehaze::pageApplyAndUndo()
{
    const QImage photo = filledPhoto(QSize(40, 30), Hazy);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDehaze>(editor, "Dehaze");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), qRgb(150, 166, 183), 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Dehaze"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(150, 166, 183), 10000);
    QCOMPARE(replayThroughMacroTable(recorded, photo).pixel(3, 3), qRgb(150, 166, 183));
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), Hazy);
}

void TestDehaze::pageLoadsStoredAction()
{
    PageEditor editor(filledPhoto(QSize(40, 30), Hazy));
    auto page = openShownPage<EditorPropertyDehaze>(
            editor, "Dehaze",
            ActionProperty("Dehaze", {{"amount", 80.0}, {"dehaze_shadow", 20.0}, {"tolerance", 30.0}}));
    QVERIFY(page);
    // The stored values arrive once the source's histogram is back.
    QTRY_COMPARE_WITH_TIMEOUT(page->amountBox()->value(), 80.0, 10000);
    QCOMPARE(page->shadowBox()->value(), 20.0);
    QCOMPARE(page->toleranceBox()->value(), 30.0);
    QVERIFY(!page->moreToggles().isEmpty() && page->moreToggles().first()->isChecked());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

QTEST_MAIN(TestDehaze)
#include "tst_dehaze.moc"
