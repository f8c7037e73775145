/*
 * Drives the blur property page and the filter workers behind it from one Qt test class. The page
 * tests build an editor around a generated picture, open the page, then change types, sliders or
 * presets while a spy on the page's processor catches the requests sent. The preview is then
 * compared with the same parameters run directly through a worker or through the macro table's
 * worker. The kernel tests skip the page and run the box, lens and denoise workers on small
 * pictures with known results. Most checks come in pairs, a data function filling rows and a test
 * function fetching them by column name.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/basic/EditorPropertyBlur.h"
#include "editor/basic/FilterBoxblurWorker.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/filter/FilterWorkerPreset.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Left half dark, right half light: any blur changes the pixels along the edge.
QImage halves(int w, int h)
{
    // The division truncates, so an odd width gives the light half one column more: at 31 wide,
    // columns 0 to 14 are dark and 15 to 30 light. qRgb sets alpha to 255, so the picture is
    // opaque.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(20, 30, 40) : qRgb(220, 210, 200));
    return image;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself; it fills the table for the slot named without the suffix, which then runs
// once per row.
class TestBlurPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. The spies store signal arguments as QVariant, so
    // ActionProperty has to be a known metatype before one of them records a request.
    void initTestCase() { ActionProperty::registerMetaType(); }

    void controls_data();
    void controls();
    void opensOnTheBlurAndPreviews();
    void typeChangeRunsThatWorker_data();
    void typeChangeRunsThatWorker();
    void storedActions_data();
    void storedActions();
    void cancelPutsControlsBack();
    void presetsFollowTheCurrentType();

    void radiusPresets_data();
    void radiusPresets();
    void boxBlurValues();
    void boxBlurEdgeCases_data();
    void boxBlurEdgeCases();
    void lensBlurKeepsOpaqueCorners();
    void diamondMedian_data();
    void diamondMedian();
    void bilateralGrid_data();
    void bilateralGrid();
    void bilateralGridSmoothsAndKeepsEdges();
};

// The type is both the button's id in the group and the index sent with a request. Each row gives
// the button text, the two ends of that type's radius slider and the value it opens with.
void TestBlurPage::controls_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("start");
    QTest::newRow("blur") << 0 << "filter/blur" << 0.1 << 300.0 << 1.8;
    QTest::newRow("box") << 1 << "filter/boxblur" << 1.0 << 100.0 << 5.0;
    QTest::newRow("lens") << 2 << "filter/lensblur" << 1.0 << 50.0 << 5.0;
    QTest::newRow("median") << 3 << "filter/median" << 1.0 << 20.0 << 3.0;
    QTest::newRow("bilateral") << 4 << "filter/bilateral" << 5.0 << 300.0 << 40.0;
    QTest::newRow("fbf") << 5 << "filter/fbf" << 5.0 << 255.0 << 40.0;
}

void TestBlurPage::controls()
{
    // 800 x 600: the blur level "3" gives 1.8, the box and lens levels 5; the denoise types
    // start at their third level: 3 for the median, 40 for the bilateral kinds.
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, start);
    // The picture's size is part of the expectation, because the blur's opening radius follows it.
    // The values used here fit 3.0 x height / 960: 600 gives 1.875, expected as 1.8, while 640
    // gives 2.0 and 960 gives 3.0.
    PageEditor editor(halves(800, 600));
    auto page = openShownPage<EditorPropertyBlur>(editor, "Blur");
    QVERIFY(page);
    QVERIFY(page->presetsButton() && page->splitToggle() && page->applyButton() && page->cancelButton());
    QRadioButton* button = page->typeButton(type);
    QCOMPARE(button->text(), text);
    QCOMPARE(page->typeGroup()->id(button), type);
    // The last type keeps a button with an id, a text and a slider, but that button is hidden on
    // the page. isVisibleTo asks about the button's own state relative to the page, whether or not
    // the window is on screen.
    QCOMPARE(button->isVisibleTo(page.get()), type != 5);
    CoSliderBox* box = page->radiusBox(type);
    QCOMPARE(box->value(), start);
    // Values far past both ends must land on the ends themselves, so the minimum and maximum are
    // checked through the slider's behaviour and not only through its settings.
    box->setValue(-1000);
    QCOMPARE(box->value(), minimum);
    box->setValue(1e6);
    QCOMPARE(box->value(), maximum);
    QVERIFY(pageSettled(page.get()));
}

void TestBlurPage::opensOnTheBlurAndPreviews()
{
    // 960 x 640: the default level gives a radius of 2.
    const QImage photo = halves(960, 640);
    PageEditor editor(photo);
    // The page is made by the factory and shown step by step, because activate sends the first
    // request. A spy attached to an already opened page would miss it.
    std::unique_ptr<EditorPropertyBlur> page(
        qobject_cast<EditorPropertyBlur*>(EditorPropertyFactory::create("Blur", editor.area, editor.area)));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->currentType(), 0);
    QVERIFY(page->typeButton(0)->isChecked());
    for (int type = 0; type < EditorPropertyBlur::TypeCount; ++type)
        QCOMPARE(page->radiusBox(type)->isVisibleTo(page.get()), type == 0);
    // Opening asks for one preview only; setting up the controls must not send further requests of
    // its own.
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("index").toUInt(), 0u);
    QCOMPARE(page->radiusBox(0)->value(), 2.0);
    QCOMPARE(sent.value("radius").toDouble(), 2.0);
    // The slider's value travels under two keys, radius and amount, and both must agree with the
    // box.
    QCOMPARE(sent.value("amount").toDouble(), double(page->radiusBox(0)->value()));
    // The type key belongs to the denoise kinds, 3 to 5. A plain blur must not carry it.
    QVERIFY(!sent.contains("type"));
    QCOMPARE(sent.text(), QStringLiteral("filter/blur"));
    QVERIFY(pageSettled(page.get()));
    // The edge softens: the last dark pixel takes some light.
    const QImage result = page->previewResultImage();
    QCOMPARE(result.size(), photo.size());
    // The dark half ends at column 960 / 2 - 1 = 479 with a red of 20, so a larger red there can
    // only come from the light half.
    QVERIFY(qRed(result.pixel(479, 40)) > 20);
}

// A denoiseType of -1 says that the request must have no type key at all. Other values are the
// number expected under that key, which differs from the page's own index: page type 3 sends 6,
// for example.
void TestBlurPage::typeChangeRunsThatWorker_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("denoiseType");
    QTest::newRow("box") << 1 << -1;
    QTest::newRow("lens") << 2 << -1;
    QTest::newRow("median") << 3 << 6;
    QTest::newRow("bilateral") << 4 << 1;
    QTest::newRow("fast bilateral, its button hidden") << 5 << 8;
}

void TestBlurPage::typeChangeRunsThatWorker()
{
    QFETCH(int, type);
    QFETCH(int, denoiseType);
    const QImage photo = halves(120, 80);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyBlur>(editor, "Blur");
    // The opening preview has to be over before the spy is attached, so that the counts below
    // start from zero and hold only the requests caused by the clicks and the slider.
    QVERIFY(pageSettled(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // click works on a hidden button as well, which is how the row for type 5 reaches a type the
    // user cannot pick.
    page->typeButton(type)->click();
    QCOMPARE(page->currentType(), type);
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("index").toInt(), type);
    QCOMPARE(sent.value("amount").toDouble(), page->radiusBox(type)->value());
    QCOMPARE(sent.contains("type"), denoiseType >= 0);
    if (denoiseType >= 0)
        QCOMPARE(sent.value("type").toInt(), denoiseType);
    QVERIFY(page->radiusBox(type)->isVisibleTo(page.get()));
    QVERIFY(!page->radiusBox(0)->isVisibleTo(page.get()));
    // The same type again submits nothing.
    page->typeButton(type)->click();
    QCOMPARE(requests.count(), 1);
    QVERIFY(pageSettled(page.get()));
    // The expected picture is computed outside the page, with the worker the page names for this
    // type and the very parameters it sent. Equality shows that the preview used that worker and
    // left no parameter out.
    const QImage expected = runWorker(*page->worker(type), 2, photo, sent.parameters(), true);
    QCOMPARE(page->previewResultImage(), expected);
    // A macro step or the basic mode replaying the recorded action draws the same type.
    QCOMPARE(sent.name(), QString("Blur"));
    // The lookup uses the one name Blur for all five types, so the worker found there has to
    // choose the kind of blur from the recorded parameters alone.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(sent.name());
    QVERIFY(replay);
    QCOMPARE(runWorker(*replay, 2, photo, sent.parameters(), true), expected);
    // The box and lens blurs soften the edge (a median keeps a straight one).
    if (type <= 2)
        QVERIFY(qRed(page->previewResultImage().pixel(59, 40)) > 20);

    // A committed slider change runs again with the new radius.
    page->radiusBox(type)->setValue(page->radiusBox(type)->value() + 2);
    // The count runs on from the click: one request for the type change and one for the slider.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("radius").toDouble(), page->radiusBox(type)->value());
    QVERIFY(pageSettled(page.get()));
}

// The stored numbers come as unsigned, int, float and double on purpose, since a recorded action
// may have passed through JSON, where numbers are doubles. The page must read them all alike.
void TestBlurPage::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("radius");
    QTest::newRow("lens 12") << QVariantMap{{"index", 2u}, {"radius", 12.0f}, {"amount", 12.0}} << 2 << 12.0;
    QTest::newRow("blur 4.5 from JSON") << QVariantMap{{"index", 0.0}, {"radius", 4.5}} << 0 << 4.5;
    // A stored action may select the type whose button is hidden, for example one recorded
    // elsewhere.
    QTest::newRow("hidden fbf") << QVariantMap{{"index", 5}, {"radius", 40}, {"type", 8}} << 5 << 40.0;
    // Text that is no number converts to 0 in QVariant, and the box slider then holds it at its
    // minimum of 1.
    QTest::newRow("bad radius") << QVariantMap{{"index", 1}, {"radius", "wide"}} << 1 << 1.0;
    // Without an index, or with one outside 0 to 5, the page falls back to type 0 but still takes
    // the stored radius: index 9 with radius 3 opens the plain blur at 3.
    QTest::newRow("no index") << QVariantMap{{"radius", 3}} << 0 << 3.0;
    QTest::newRow("index 9") << QVariantMap{{"index", 9}, {"radius", 3}} << 0 << 3.0;
    QTest::newRow("index -1") << QVariantMap{{"index", -1}, {"radius", 2}} << 0 << 2.0;
}

void TestBlurPage::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, type);
    QFETCH(double, radius);
    PageEditor editor(halves(90, 60));
    auto page = openShownPage<EditorPropertyBlur>(editor, "Blur", ActionProperty(QStringLiteral("Blur"), stored));
    QCOMPARE(page->currentType(), type);
    QVERIFY(page->typeButton(type)->isChecked());
    QVERIFY(page->radiusBox(type)->isVisibleTo(page.get()));
    // Opening on type 5 checks its button but must not make it appear.
    QCOMPARE(page->typeButton(5)->isVisibleTo(page.get()), false);
    QCOMPARE(page->radiusBox(type)->value(), radius);
    // The action is rebuilt from the controls, not handed back from the stored map: the rows
    // without an amount still get one here, equal to the slider's value.
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("index").toInt(), type);
    QCOMPARE(built.value("amount").toDouble(), radius);
    QVERIFY(pageSettled(page.get()));
}

void TestBlurPage::cancelPutsControlsBack()
{
    PageEditor editor(halves(90, 60));
    // The very first preview cancelled: nothing to go back to, the page closes.
    {
        // This page lives in a block of its own, so it is destroyed before the second page opens
        // in the same editor.
        std::unique_ptr<EditorPropertyBlur> page(
            qobject_cast<EditorPropertyBlur*>(EditorPropertyFactory::create("Blur", editor.area, editor.area)));
        editor.host.show();
        page->show();
        page->activate();
        // The cancel arrives before any result did.
        page->processFinished(QImage(), page->buildActionProperty(false), 1);
        // With no finished preview to return to, a cancel both deactivates and hides the page. The
        // second half of the test shows the other outcome, where the page stays open.
        QVERIFY(!page->isActive());
        QVERIFY(!page->isVisible());
        QVERIFY(pageSettled(page.get()));
    }
    auto page = openShownPage<EditorPropertyBlur>(editor, "Blur");
    QVERIFY(pageSettled(page.get()));
    // Kept as read from the box, since the opening radius depends on the picture's size. The page
    // must come back to this value after the cancel.
    const double finished = page->radiusBox(0)->value();
    page->typeButton(2)->click();
    page->radiusBox(2)->setValue(30);
    // Both runs cancelled: the controls go back to the last finished preview's.
    page->processFinished(QImage(), page->buildActionProperty(false), 1);
    QVERIFY(page->isActive());
    QCOMPARE(page->currentType(), 0);
    QVERIFY(page->typeButton(0)->isChecked());
    QCOMPARE(page->radiusBox(0)->value(), finished);
    // The lens slider returns to its opening 5, not to the 30 set above: that value never belonged
    // to a finished preview. So a cancel restores the sliders of the other types too, not only the
    // current one.
    QCOMPARE(page->radiusBox(2)->value(), 5.0);
    QVERIFY(page->radiusBox(0)->isVisibleTo(page.get()));
    QVERIFY(!page->radiusBox(2)->isVisibleTo(page.get()));
    QVERIFY(pageSettled(page.get()));
}

void TestBlurPage::presetsFollowTheCurrentType()
{
    PageEditor editor(halves(1200, 960));
    auto page = openShownPage<EditorPropertyBlur>(editor, "Blur");
    QVERIFY(pageSettled(page.get()));
    // The box type is chosen first because its levels are whole numbers at this size: level 3 is 5
    // and level 7 is 12.
    page->typeButton(1)->click();
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 7);
    // The page opens on the third level, index 2, so that one action alone is ticked out of the
    // seven.
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(actions[i]->isChecked(), i == 2);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->choosePreset(actions[6]);
    QCOMPARE(page->radiusBox(1)->value(), 12.0);
    // Choosing a preset moves the slider and must still cost a single request, not one for the
    // slider and another for the preset.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("radius").toDouble(), 12.0);
    // The blur type compares in tenths: level "3" at 960 is 3.0.
    page->typeButton(0)->click();
    // The actions are asked for again after the type change, because the ticks in the first list
    // were set for the box type's radius.
    actions = page->presetMenuActions(&owner);
    QCOMPARE(page->radiusBox(0)->value(), 3.0);
    QVERIFY(actions[2]->isChecked());
    QVERIFY(!actions[3]->isChecked());
    QVERIFY(pageSettled(page.get()));
}

// The expected radii fit a base value per level, 2, 5, 7 and 12 for levels 1, 3, 4 and 7,
// multiplied by shorter side / 960 once that side is larger and then truncated. At 4000 x 3000 the
// factor is 3.125: 5 becomes 15.625 and so 15, 12 becomes 37.5 and so 37. At 1920 x 1080, 5 x
// 1.125 is cut back to 5. Smaller and empty sizes keep the base.
void TestBlurPage::radiusPresets_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("radius");
    QTest::newRow("800x600") << QSize(800, 600) << 2 << 5;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 2 << 5;
    QTest::newRow("4000x3000") << QSize(4000, 3000) << 2 << 15;
    QTest::newRow("4000x3000 level 7") << QSize(4000, 3000) << 6 << 37;
    QTest::newRow("960 kept") << QSize(2000, 960) << 6 << 12;
    QTest::newRow("959 kept") << QSize(2000, 959) << 6 << 12;
    QTest::newRow("level 1") << QSize(100, 100) << 0 << 2;
    QTest::newRow("level 4") << QSize(100, 100) << 3 << 7;
    QTest::newRow("empty size") << QSize() << 0 << 2;
}

void TestBlurPage::radiusPresets()
{
    QFETCH(QSize, size);
    QFETCH(int, level);
    QFETCH(int, radius);
    FilterBoxblurWorker box;
    FilterLensblurWorker lens;
    // The box and lens workers share one set of levels, so each row is run against both.
    for (FilterWorker* worker : {static_cast<FilterWorker*>(&box), static_cast<FilterWorker*>(&lens)}) {
        QCOMPARE(worker->preset()->currentLevel(), 2);
        // The size goes in before the property is read, since the radius is scaled by it. Level
        // indices start at 0 while the names shown start at 1, as the last check states.
        worker->setImageSize(size);
        worker->preset()->setCurrentLevel(level);
        const ActionProperty property = worker->presetProperty();
        QCOMPARE(property.parameters().size(), 1);
        // The preset radius must be a whole number in the map, not merely a real one that happens
        // to be whole.
        QCOMPARE(property.value("radius").type(), QVariant::Int);
        QCOMPARE(property.value("radius").toInt(), radius);
        QCOMPARE(worker->preset()->levelName(level, false), QString::number(level + 1));
    }
}

void TestBlurPage::boxBlurValues()
{
    // Radius 1 on a row 0, 90, 180: the ends repeat their own pixel.
    FilterBoxblurWorker worker;
    // With the ends repeated the sums are (0 + 0 + 90) / 3 = 30, (0 + 90 + 180) / 3 = 90 and (90 +
    // 180 + 180) / 3 = 150.
    const QImage out = runWorkerOnAnyBands(worker, row({grey(0), grey(90), grey(180)}), {{"radius", 1}});
    QCOMPARE(px(out, 0, 0), grey(30));
    QCOMPARE(px(out, 1, 0), grey(90));
    QCOMPARE(px(out, 2, 0), grey(150));
    // Rows then columns: a lone bright pixel spreads over a 3 x 3 square, 255 / 9 truncated.
    QImage dot = solid(5, 5, grey(0));
    dot.setPixel(2, 2, grey(255));
    const QImage spread = runWorkerOnAnyBands(worker, dot, {{"radius", 1}});
    // Written as two divisions because each pass truncates for itself: 255 / 3 = 85, then 85 / 3 =
    // 28. The corner at (0, 0) is two pixels from the dot, outside the square, and stays black.
    QCOMPARE(qRed(spread.pixel(1, 1)), 255 / 3 / 3);
    QCOMPARE(qRed(spread.pixel(3, 3)), 255 / 3 / 3);
    QCOMPARE(qRed(spread.pixel(0, 0)), 0);
}

void TestBlurPage::boxBlurEdgeCases_data()
{
    // A radius that is zero, absent, negative or no number leaves the picture as it was. For the
    // huge row, a window of 2 x 2000000000 + 1 pixels no longer fits an int, yet the worker has to
    // finish and still blur.
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("radius 0") << QVariantMap{{"radius", 0}} << true;
    QTest::newRow("missing") << QVariantMap{} << true;
    QTest::newRow("negative") << QVariantMap{{"radius", -4}} << true;
    QTest::newRow("text") << QVariantMap{{"radius", "big"}} << true;
    QTest::newRow("huge") << QVariantMap{{"radius", 2000000000}} << false;
    QTest::newRow("real") << QVariantMap{{"radius", 2.6}} << false;
}

void TestBlurPage::boxBlurEdgeCases()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, unchanged);
    const QImage src = generatedPicture(23, 17, 5);
    FilterBoxblurWorker worker;
    const QImage out = runWorkerOnAnyBands(worker, src, parameters, true);
    QCOMPARE(out.size(), src.size());
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    // In a premultiplied image no colour may exceed the pixel's alpha; averaging that rounds the
    // channels and the alpha differently would break this.
    QVERIFY(channelsWithinAlpha(out));
    // The source is converted first, because images of different formats do not compare equal even
    // with the same picture. One comparison covers both outcomes: the rows marked false must
    // differ.
    QCOMPARE(out == src.convertToFormat(QImage::Format_ARGB32_Premultiplied), unchanged);
}

void TestBlurPage::lensBlurKeepsOpaqueCorners()
{
    FilterLensblurWorker worker;
    const QImage out = runWorkerOnAnyBands(worker, halves(31, 21), {{"radius", 5}});
    // At the corners most of the disc lies outside the picture. If the missing samples counted as
    // empty, the alpha would fall below 255 there.
    for (const QPoint& p : {QPoint(0, 0), QPoint(30, 0), QPoint(0, 20), QPoint(30, 20), QPoint(15, 10)})
        QCOMPARE(qAlpha(out.pixel(p)), 255);
    // Column 15 is the first light one at width 31. Its red must lie strictly between the two
    // halves, 20 and 220, which shows that both sides were sampled.
    QVERIFY(qRed(out.pixel(15, 10)) > 20 && qRed(out.pixel(15, 10)) < 220);
    // A disc past the picture's width plus height averages the same as one just that wide.
    const QImage wide = runWorker(worker, 3, halves(31, 21), {{"radius", 52}});
    QCOMPARE(runWorker(worker, 3, halves(31, 21), {{"radius", 1e9}}), wide);
    QCOMPARE(runWorker(worker, 3, halves(31, 21), {{"radius", "x"}}), halves(31, 21));
}

// Up to 50 the expected radii fit 0.96 + 0.04 x amount: 5 gives 1.16, 30 gives 2.16 and 50 gives
// 2.96. The amount 100 expects 11.0, where that line would give 4.96, so the mapping is steeper
// further up.
void TestBlurPage::diamondMedian_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<float>("radius");
    QTest::newRow("amount 50") << 8 << QVariantMap{{"amount", 50.0}, {"type", 8}} << 2.96f;
    QTest::newRow("amount 100") << 8 << QVariantMap{{"amount", 100}, {"type", 8}} << 11.0f;
    QTest::newRow("amount 5 as the page's minimum") << 8 << QVariantMap{{"amount", 5.0}, {"type", 8}} << 1.16f;
    QTest::newRow("missing amount") << 8 << QVariantMap{{"type", 8}} << 0.96f;
    // An amount that is not a number has to act like a missing one, as amount 0 with radius 0.96.
    QTest::newRow("not a number") << 8 << QVariantMap{{"amount", std::nan("")}, {"type", 8}} << 0.96f;
    QTest::newRow("mode 7") << 7 << QVariantMap{{"amount", 30}, {"type", 7}} << 2.16f;
    // The worker is built for mode 6 but the map asks for type 8, and the map wins.
    QTest::newRow("type in the map") << 6 << QVariantMap{{"amount", 30}, {"type", 8}} << 2.16f;
}

void TestBlurPage::diamondMedian()
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, parameters);
    QFETCH(float, radius);
    const QImage src = generatedPicture(29, 23, 9);
    FilterDenoiseWorker worker(mode, 0);
    QVERIFY(!worker.isPlaceholder());
    const QImage out = runWorkerOnAnyBands(worker, src, parameters, true);
    // The kernel is run directly with the expected radius. Exact equality ties the worker's amount
    // to that radius, without any picture values written down here.
    QCOMPARE(out, runKernelOnAnyBands("HistogramBilateral", src, {{"radius", radius}}));
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            QCOMPARE(qAlpha(out.pixel(x, y)), qAlpha(src.pixel(x, y)));
}

void TestBlurPage::bilateralGrid_data()
{
    // No expected picture is given: the test checks properties that must hold at any amount,
    // including those that are negative, no number or far too large for an int.
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("amount 20") << QVariantMap{{"amount", 20.0}, {"type", 1}};
    QTest::newRow("amount 300") << QVariantMap{{"amount", 300}, {"type", 1}};
    QTest::newRow("missing amount") << QVariantMap{{"type", 1}};
    QTest::newRow("negative") << QVariantMap{{"amount", -40}, {"type", 1}};
    QTest::newRow("not a number") << QVariantMap{{"amount", std::nan("")}, {"type", 1}};
    QTest::newRow("huge") << QVariantMap{{"amount", 1e30}, {"type", 1}};
}

void TestBlurPage::bilateralGrid()
{
    // Any band count gives one picture, with the source's alpha, and a flat picture stays (a
    // level lower at most, from the re-scaling).
    QFETCH(QVariantMap, parameters);
    const QImage src = generatedPicture(37, 23, 4);
    FilterDenoiseWorker worker(FilterDenoiseWorker::BilateralNoise, 0);
    QVERIFY(!worker.isPlaceholder());
    const QImage out = runWorkerOnAnyBands(worker, src, parameters, true);
    QVERIFY(!out.isNull());
    QCOMPARE(out.size(), src.size());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            QCOMPARE(qAlpha(out.pixel(x, y)), qAlpha(src.pixel(x, y)));
    // Averaging one colour with itself gives that colour whatever the weights, so a larger
    // difference would mean weights that are not divided out properly.
    const QImage flat = solid(19, 13, qRgb(90, 140, 200));
    const QImage kept = runWorker(worker, 3, flat, parameters, true);
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x) {
            const QRgb a = flat.pixel(x, y), b = kept.pixel(x, y);
            // The difference is signed: the result may be one level darker, from truncation, but
            // never brighter.
            QVERIFY(qRed(a) - qRed(b) >= 0 && qRed(a) - qRed(b) <= 1);
            QVERIFY(qBlue(a) - qBlue(b) >= 0 && qBlue(a) - qBlue(b) <= 1);
        }
}

void TestBlurPage::bilateralGridSmoothsAndKeepsEdges()
{
    // Grain on both halves of a hard edge: the grain shrinks, the edge stays.
    QImage src(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The remainder runs from 0 to 4, so the grain is -6, -3, 0, 3 or 6. The left half
            // then spans 44 to 56 and the right 194 to 206, clear of 0 and 255, so nothing is
            // clipped.
            const int grain = ((x * 7 + y * 13) % 5 - 2) * 3;
            const int base = x < 20 ? 50 : 200;
            src.setPixel(x, y, qRgb(base + grain, base + grain, base + grain));
        }
    FilterDenoiseWorker worker(FilterDenoiseWorker::BilateralNoise, 0);
    const QImage out = runWorker(worker, 3, src, {{"amount", 20.0}, {"type", 1}}, true);
    // Measures the grain as the largest minus the smallest red in rows 4 to 25 and columns x0 to
    // x1 - 1, leaving out the picture's border, where fewer neighbours are averaged.
    const auto spread = [](const QImage& image, int x0, int x1) {
        int lo = 255, hi = 0;
        for (int y = 4; y < 26; ++y)
            for (int x = x0; x < x1; ++x) {
                lo = std::min(lo, qRed(image.pixel(x, y)));
                hi = std::max(hi, qRed(image.pixel(x, y)));
            }
        return hi - lo;
    };
    // Columns 4 to 15 stay four or more away from the edge at column 20, so the spread is that of
    // the grain alone: 12 in the source.
    QVERIFY(spread(out, 4, 16) < spread(src, 4, 16));
    // Column 18 is dark, at most 56 before the filter, and column 21 is light, at least 194. A
    // plain blur would draw both towards the middle, 125, and past these limits.
    QVERIFY(qRed(out.pixel(18, 15)) < 80);
    QVERIFY(qRed(out.pixel(21, 15)) > 170);
}

// The test class is declared in a source file and not in a header, so its moc output is included
// below, where the class is already known.
QTEST_MAIN(TestBlurPage)
#include "tst_blurpage.moc"
