/*
 * Drives the bloom page and its worker as an editor session would: a synthetic photo goes into a
 * `PageEditor`, the page is opened on it, and slider values, sent requests, preview pixels and
 * history entries are read back. Rendering finishes after the call that requests it, so the tests
 * wait with `pageSettled` before they read pixels or go on to the next step. The last pair of
 * slots leaves the page out and feeds raw parameter maps straight to `FilterBloomWorker`, which
 * has to cope with values that the sliders could not produce.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyBloom.h"
#include "editor/filter/FilterBloomWorker.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A dark photo with one bright square: the glow spreads light around it.
QImage spot(int w, int h)
{
    // The 8 x 8 square sits on the centre: in a 60 x 40 photo it covers x 26 to 33 and y 16 to 23.
    // Pixels (24, 20) and (25, 20), read by the tests below, are therefore dark ones just left of
    // it, and (30, 20) is inside. Moving or resizing the square breaks those checks.
    QImage image = filledPhoto(QSize(w, h), qRgb(40, 40, 40));
    for (int y = h / 2 - 4; y < h / 2 + 4; ++y)
        for (int x = w / 2 - 4; x < w / 2 + 4; ++x)
            image.setPixel(x, y, qRgb(250, 250, 250));
    return image;
}

} // namespace

class TestBloomPage : public QObject {
    Q_OBJECT
private slots:
    // Runs before the first test. The spies below store `ActionProperty` arguments, and
    // `QSignalSpy` can only record types that the meta-type system knows.
    void initTestCase() { ActionProperty::registerMetaType(); }

    void controls_data();
    void controls();
    void opensWithTheDefaultGlow();
    void storedActions_data();
    void storedActions();
    void presets();
    void applyRecords();

    void workerOddParameters_data();
    void workerOddParameters();
};

void TestBloomPage::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // Only the minimum differs between the sliders: level stops at 30, while the other two go down
    // to 0. Default 50 and maximum 100 are shared, so `controls` holds them as constants.
    QTest::addColumn<double>("minimum");
    QTest::newRow("level") << "alpha" << "level" << 30.0;
    QTest::newRow("blur") << "radius" << "filter/blur" << 0.0;
    QTest::newRow("contrast") << "contrast" << "color/contrast" << 0.0;
}

void TestBloomPage::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(double, minimum);
    PageEditor editor(spot(60, 40));
    auto page = openShownPage<EditorPropertyBloom>(editor, "Bloom");
    QVERIFY(page);
    QVERIFY(page->presetsButton() && page->splitToggle() && page->applyButton() && page->cancelButton());
    QCOMPARE(page->sliders().size(), 3);
    CoSliderBox* box = page->slider(name);
    QVERIFY(box);
    QCOMPARE(box->slider()->label(), label);
    QCOMPARE(box->value(), 50.0);
    QCOMPARE(box->defaultValue(), 50.0);
    // Values beyond either end are pulled to that end, not refused: for level, -10 becomes 30 and
    // 500 becomes 100.
    box->setValue(-10);
    QCOMPARE(box->value(), minimum);
    box->setValue(500);
    QCOMPARE(box->value(), 100.0);
    QVERIFY(pageSettled(page.get()));
}

void TestBloomPage::opensWithTheDefaultGlow()
{
    const QImage photo = spot(60, 40);
    PageEditor editor(photo);
    std::unique_ptr<EditorPropertyBloom> page(
        qobject_cast<EditorPropertyBloom*>(EditorPropertyFactory::create("Bloom", editor.area, editor.area)));
    // The page is built by hand here so that the spy is connected before `activate`. Attached any
    // later, it would miss the first request, whose count and contents are checked next.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/bloom"));
    QCOMPARE(sent.value("blendMode").toString(), QStringLiteral("screen"));
    for (const char* key : {"alpha", "radius", "contrast"}) {
        // The stored type is checked apart from the value, because `toUInt` would also convert a
        // double or a string and hide a change of type.
        QCOMPARE(int(sent.value(key).userType()), int(QMetaType::UInt));
        QCOMPARE(sent.value(key).toUInt(), 50u);
    }
    QVERIFY(pageSettled(page.get()));
    // The glow lifts the dark pixels next to the bright square (a blur under a pixel at this size).
    const QImage result = page->previewResultImage();
    QCOMPARE(result.size(), photo.size());
    QVERIFY(qRed(result.pixel(25, 20)) > 40);
    // Screen blending can only lighten, so the square must keep at least its own level of 250.
    QVERIFY(qRed(result.pixel(30, 20)) >= 250);

    // A committed change runs again with the truncated value.
    page->slider("radius")->setValue(20);
    // Read without waiting: the request has to go out during `setValue` itself.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("radius").toUInt(), 20u);
    QVERIFY(pageSettled(page.get()));
}

void TestBloomPage::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("contrast");
    QTest::newRow("alpha only") << QVariantMap{{"alpha", 60}} << 60.0 << 50.0 << 50.0;
    QTest::newRow("all") << QVariantMap{{"alpha", 90u}, {"radius", 10u}, {"contrast", 0u}, {"blendMode", "screen"}}
                         << 90.0 << 10.0 << 0.0;
    // A stored value passes through the slider's range as well, so 5 comes back as the floor of
    // 30.
    QTest::newRow("below the level floor") << QVariantMap{{"alpha", 5}} << 30.0 << 50.0 << 50.0;
    // A key that is present but unreadable as a number counts as 0, not as the default of 50; only
    // an absent key gives the default.
    QTest::newRow("text") << QVariantMap{{"radius", "wide"}} << 50.0 << 0.0 << 50.0;
    QTest::newRow("JSON reals") << QVariantMap{{"contrast", 70.0}} << 50.0 << 50.0 << 70.0;
}

void TestBloomPage::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, alpha);
    QFETCH(double, radius);
    QFETCH(double, contrast);
    PageEditor editor(spot(40, 30));
    auto page = openShownPage<EditorPropertyBloom>(editor, "Bloom");
    QVERIFY(pageSettled(page.get()));
    // Moves radius off its default first. The rows without a radius expect 50, so a load that kept
    // the current 80 would fail.
    page->slider("radius")->setValue(80);
    QVERIFY(pageSettled(page.get()));
    // Reloading on a stored action starts from the defaults.
    page->setDefinedProperty(ActionProperty(QStringLiteral("Bloom"), stored));
    page->loadActionProperty();
    QCOMPARE(page->slider("alpha")->value(), alpha);
    QCOMPARE(page->slider("radius")->value(), radius);
    QCOMPARE(page->slider("contrast")->value(), contrast);
    QVERIFY(pageSettled(page.get()));
}

void TestBloomPage::presets()
{
    PageEditor editor(spot(40, 30));
    auto page = openShownPage<EditorPropertyBloom>(editor, "Bloom");
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 3);
    // The middle preset matches the default values, so it is the checked one on a freshly opened
    // page.
    QVERIFY(!actions[0]->isChecked() && actions[1]->isChecked() && !actions[2]->isChecked());
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->choosePreset(actions[0]);
    QCOMPARE(page->slider("alpha")->value(), 40.0);
    QCOMPARE(page->slider("radius")->value(), 25.0);
    QCOMPARE(page->slider("contrast")->value(), 50.0);
    // Level goes from 50 to 40 and blur from 50 to 25, yet a preset must cause a single request,
    // not one for each slider moved.
    QCOMPARE(requests.count(), 1);
    actions = page->presetMenuActions(&owner);
    QVERIFY(actions[0]->isChecked() && !actions[1]->isChecked());
    QVERIFY(pageSettled(page.get()));
}

void TestBloomPage::applyRecords()
{
    const QImage photo = spot(60, 40);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyBloom>(editor, "Bloom");
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying finishes later, so the history is polled. Entry 0 is there before the click and
    // entry 1 is the bloom.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("Bloom"));
    QCOMPARE(recorded.value("alpha").toUInt(), 50u);
    // A macro replays the recorded parameters through the worker to the same picture.
    FilterBloomWorker worker;
    QCOMPARE(editor.area->currentImage(), runWorker(worker, 3, photo, recorded.parameters(), true));
    history->undo();
    // Two pixels left of the square the glow had changed the photo; after undo the original dark
    // level must be back.
    QCOMPARE(editor.area->currentImage().pixel(24, 20), photo.pixel(24, 20));
}

void TestBloomPage::workerOddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("missing") << QVariantMap{};
    QTest::newRow("no blur, no contrast") << QVariantMap{{"radius", 0}, {"contrast", 0}, {"alpha", 50}};
    QTest::newRow("text") << QVariantMap{{"radius", "x"}, {"alpha", "y"}, {"blendMode", 7}};
    // 2000000000 still fits a 32-bit int, so the value reaches the worker intact and any
    // arithmetic on it before clamping would show.
    QTest::newRow("huge") << QVariantMap{{"radius", 2000000000}, {"contrast", 2000000000}, {"alpha", 2000000000}};
    QTest::newRow("negative") << QVariantMap{{"radius", -5}, {"contrast", -5}, {"alpha", -5}};
}

void TestBloomPage::workerOddParameters()
{
    QFETCH(QVariantMap, parameters);
    const QImage src = spot(30, 20);
    FilterBloomWorker worker;
    // Whatever the parameters hold, the picture keeps its size and its colours stay at or below
    // alpha.
    const QImage out = runWorker(worker, 2, src, parameters, true);
    QCOMPARE(out.size(), src.size());
    QVERIFY(channelsWithinAlpha(out));
    // Wild stored values act as the ends of the page's ranges.
    if (parameters.value("radius").toLongLong() > 100)
        QCOMPARE(out, runWorker(worker, 2, src, {{"radius", 100}, {"contrast", 100}, {"alpha", 100}}, true));
}

QTEST_MAIN(TestBloomPage)
#include "tst_bloompage.moc"
