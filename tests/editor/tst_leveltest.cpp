/*
 * Tests the Leveltest filter first as a bare worker and then through its property page in an
 * editor. The worker tests feed in an amount and compare pixels; the page tests open the page,
 * wait for its preview and check or move the slider. Page results arrive later through the event
 * loop, so those tests poll with QTRY macros before they read a pixel or click. The last test ties
 * both halves together by replaying the recorded action with a worker.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyLeveltest.h"
#include "editor/color/FilterLeveltestWorker.h"

#include <QtTest>

#include <limits>

namespace {

// Colours are given already premultiplied, so r, g and b must not exceed a. Nothing is masked: a
// value above 255 would spill into the next channel.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

} // namespace

class TestLeveltest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void shiftsLevels_data();
    void shiftsLevels();
    void zeroKeepsThePicture();
    void pageOpens();
    void pageStartsAtZeroWhateverWasStored();
    void applyUndoAndReplay();
};

void TestLeveltest::shiftsLevels_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("200 lifts 0 to 200 and 55 or more to 255")
        << argb(255, 0, 55, 120) << QVariant(200.0) << argb(255, 200, 255, 255);
    QTest::newRow("-200 drops up to 200 to 0 and 255 to 55")
        << argb(255, 200, 255, 100) << QVariant(-200.0) << argb(255, 0, 55, 0);
    // 110 + 30 = 140 and 120 + 30 = 150 both stop at alpha 128, not at 255.
    QTest::newRow("30 on a half-transparent pixel stays within its alpha")
        << argb(128, 10, 110, 120) << QVariant(30.0) << argb(128, 40, 128, 128);
    // 5.9 is cut to 5; rounding would give 16, 26, 36.
    QTest::newRow("fraction reads as a whole number") << argb(255, 10, 20, 30) << QVariant(5.9) << argb(255, 15, 25, 35);
    QTest::newRow("missing changes nothing") << argb(200, 10, 20, 30) << QVariant() << argb(200, 10, 20, 30);
    QTest::newRow("not a number changes nothing")
        << argb(200, 10, 20, 30) << QVariant(std::numeric_limits<double>::quiet_NaN()) << argb(200, 10, 20, 30);
    // 1e300 fits no int, so the clamp to 200 has to come before a conversion to int; a C++ cast of
    // such a value is undefined.
    QTest::newRow("far above the range acts as 200") << argb(255, 0, 0, 0) << QVariant(1e300) << argb(255, 200, 200, 200);
    QTest::newRow("far below the range acts as -200")
        << argb(255, 255, 255, 255) << QVariant(-1e300) << argb(255, 55, 55, 55);
}

void TestLeveltest::shiftsLevels()
{
    QFETCH(quint32, pixel);
    QFETCH(QVariant, amount);
    QFETCH(quint32, expected);
    FilterLeveltestWorker worker;
    QVERIFY(!worker.isPlaceholder());
    QVariantMap parameters;
    // The missing row must leave the key out, which is a different case from a key with an invalid
    // value.
    if (amount.isValid())
        parameters.insert("amount", amount);
    const QImage result = runWorkerOnAnyBands(worker, solid(6, 5, pixel), parameters);
    QCOMPARE(result.size(), QSize(6, 5));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // The last and the first pixel of the 6 by 5 picture, so a band that stops early or starts
    // late shows.
    QCOMPARE(px(result, 5, 4), expected);
    QCOMPARE(px(result, 0, 0), expected);
}

void TestLeveltest::zeroKeepsThePicture()
{
    const QImage source = generatedPicture(33, 17, 5);
    FilterLeveltestWorker worker;
    QCOMPARE(runWorkerOnAnyBands(worker, source, {{"amount", 0.0}}), source);
    // A worker that returned its source untouched would pass the check above, so a real shift must
    // change the picture.
    const QImage lifted = runWorkerOnAnyBands(worker, source, {{"amount", 90.0}});
    QVERIFY(channelsWithinAlpha(lifted));
    QVERIFY(lifted != source);
}

void TestLeveltest::pageOpens()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(100, 20, 240)));
    auto page = openShownPage<EditorPropertyLeveltest>(editor, "Leveltest");
    QVERIFY(page);
    QCOMPARE(page->actionName(), QStringLiteral("Leveltest"));
    CoSliderBox* box = page->amountBox();
    QCOMPARE(box->value(), 0.0);
    QCOMPARE(box->minimum(), -200.0);
    QCOMPARE(box->maximum(), 200.0);
    QVERIFY(!box->hasTracking());
    QVERIFY(!box->isDecimal());
    QVERIFY(page->maskFrame());
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(px(page->resultImage(), 3, 3), argb(255, 100, 20, 240));
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/leveltest"));
    QCOMPARE(property.parameters(), (QVariantMap{{"amount", 0.0}}));
    box->setValue(-50);
    // From 100, 20, 240 the shift gives 50, 0 and 190, with the middle channel stopping at 0.
    QTRY_COMPARE_WITH_TIMEOUT(px(page->resultImage(), 3, 3), argb(255, 50, 0, 190), 10000);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestLeveltest::pageStartsAtZeroWhateverWasStored()
{
    PageEditor editor(filledPhoto(QSize(20, 10), qRgb(10, 200, 30)));
    auto page = openShownPage<EditorPropertyLeveltest>(editor, "Leveltest",
                                                       ActionProperty("Leveltest", {{"amount", 120.0}}));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->amountBox()->value(), 0.0);
    // Had the stored 120 been taken over, the pixel would read 130, 255, 150.
    QCOMPARE(px(page->resultImage(), 1, 1), argb(255, 10, 200, 30));
    page->deactivate();
}

void TestLeveltest::applyUndoAndReplay()
{
    const QImage photo = generatedPicture(24, 18, 11);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLeveltest>(editor, "Leveltest");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->amountBox()->setValue(70);
    // A result from the opening at 0 already exists, so a non-null image proves nothing here. The
    // amount in lastProperty() shows that the new value has been taken up.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("amount").toDouble(), 70.0, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Leveltest"));
    QCOMPARE(recorded.value("amount").toDouble(), 70.0);
    FilterLeveltestWorker worker;
    // QImage treats pictures of different formats as unequal, hence the conversion in both
    // comparisons.
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             runWorker(worker, 1, photo, recorded.parameters()));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
}

QTEST_MAIN(TestLeveltest)
#include "tst_leveltest.moc"
