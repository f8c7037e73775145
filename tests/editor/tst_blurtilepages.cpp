// The wave, motion blur, radial blur and glass tile pages: their controls, the working image
// (a screen-sized copy or the full photo), the point frame starting the first preview, stored
// actions held inside the controls, the glass tile shapes, and each recorded step replayed
// through the macro table; with what the kernels make of the pages' parameters.
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/basic/EditorPropertyGlassTile.h"
#include "editor/basic/EditorPropertyMotionBlur.h"
#include "editor/basic/EditorPropertyRadialBlur.h"
#include "editor/basic/EditorPropertyWave.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"

#include "common/widgets/CoSlider.h"
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The screen size previews are reduced to in these tests.
const QSize Screen(200, 150);

// Opaque, with detail everywhere, so every filter changes it.
QImage photo(int w, int h)
{
    // The remainders keep each channel within 0 to 255 and make neighbours differ sharply: the
    // pixel at (1, 0) is (13, 1, 0), and at (20, 0) the red has already wrapped from 260 to 4.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 13 + y * 7) % 256, (x * x + y * 3) % 256, (y * 11 + x / 3) % 256));
    return image;
}

// Builds the nested map that the wave and radial blur expect under pointparameters. The position
// is a fraction of the picture and not pixels, so 0.5, 0.5 is its middle at any size, and a
// recorded centre fits both the reduced preview and the full photo.
QVariantMap centreAt(double x, double y)
{
    return {{"centerpos", QPointF(x, y)}};
}

QImage throughWorker(FilterWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    // The controller lives only as long as this call, while the workers passed in belong to the
    // macro table and are used again by later tests. The pointer is therefore taken back after
    // process; left in place it would dangle.
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage out = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return out;
}

// The page's own runs among what a spy on its processor caught: the base's scaling of the
// preview source goes through the same processor.
struct Runs {
    // The three lists run in parallel: index i in each belongs to the same request, in the order
    // the requests were sent.
    QList<ActionProperty> properties;
    QList<QImage> images;
    QList<int> options;
    int count() const { return properties.size(); }
};

// Filters by the action's name, since a request for scaling the preview carries another one.
// Argument 2 of the signal is the image handed to the worker and argument 4 a number of options.
Runs pageRuns(const QSignalSpy& spy, const QString& action)
{
    Runs runs;
    for (int i = 0; i < spy.count(); ++i) {
        const ActionProperty property = sentAt(spy, i);
        if (property.name() != action)
            continue;
        runs.properties.append(property);
        runs.images.append(spy.at(i).at(2).value<QImage>());
        runs.options.append(spy.at(i).at(4).toInt());
    }
    return runs;
}

} // namespace

// The tests down to glassTileShapes open pages; the later ones send maps straight to the workers
// of the macro table. Both must agree, because a recorded step is replayed without the page.
class TestBlurTilePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The override is static and so applies to every page made after it. With it, whether a
        // photo counts as larger than the screen does not depend on the machine running the test.
        EditorPropertyWidget::setScreenSizeOverride(Screen);
    }
    // Puts the setting back to an empty size once the last test has run.
    void cleanupTestCase() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void controls_data();
    void controls();
    void workingImageAndReplay_data();
    void workingImageAndReplay();
    void pointFrameStartsTheFirstPreview_data();
    void pointFrameStartsTheFirstPreview();
    void storedActions_data();
    void storedActions();
    void deactivateResetsThePoint();
    void applyRecordsTheFullSizeRun_data();
    void applyRecordsTheFullSizeRun();
    void glassTileShapes();

    void waveAmplitudeFollowsTheImage_data();
    void waveAmplitudeFollowsTheImage();
    void motionBlurStreaksBehind_data();
    void motionBlurStreaksBehind();
    void radialBlurKeepsItsCentre();
    void glassTileSizes_data();
    void glassTileSizes();
    void glassTileStripsKeepTheOtherAxis();
    void storedValuesOutsideTheRanges_data();
    void storedValuesOutsideTheRanges();
};

void TestBlurTilePages::controls_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("labels");
    // The ranges are one flat list with two numbers per slider: slider i has its minimum at 2 x i
    // and its maximum at 2 x i + 1. For the wave, 1 to 200 belongs to amount and 1 to 100 to the
    // amplitude.
    QTest::addColumn<QList<int>>("ranges");
    QTest::addColumn<QList<int>>("defaults");
    // True for the pages whose two spin boxes are given one common minimum width, so that the
    // sliders beside them line up.
    QTest::addColumn<bool>("aligned");
    QTest::newRow("wave") << "Wave" << QStringList{"amount", "filteroption/amplitude"} << QList<int>{1, 200, 1, 100}
                          << QList<int>{100, 50} << true;
    QTest::newRow("motion blur") << "MotionBlur" << QStringList{"amount", "angle"} << QList<int>{1, 100, 0, 360}
                                 << QList<int>{80, 0} << true;
    QTest::newRow("radial blur") << "RadialBlur" << QStringList{"angle"} << QList<int>{1, 20} << QList<int>{5}
                                 << false;
    QTest::newRow("glass tile") << "GlassTile" << QStringList{"width", "height"} << QList<int>{10, 100, 10, 100}
                                << QList<int>{20, 20} << false;
}

void TestBlurTilePages::controls()
{
    QFETCH(QString, action);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, ranges);
    QFETCH(QList<int>, defaults);
    QFETCH(bool, aligned);
    PageEditor editor(photo(120, 90));
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    QVERIFY(page);
    QCOMPARE(page->actionName(), action);
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->splitToggle() && page->applyButton() && page->cancelButton());
    QVERIFY(!page->presetsButton());
    QVERIFY(page->maskFrame());
    // The boxes are found as children of the content frame and matched to the labels by position,
    // so a change in the order a page creates its sliders fails here.
    const QList<CoSliderBox*> boxes = page->contentFrame()->findChildren<CoSliderBox*>();
    QCOMPARE(boxes.size(), labels.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes[i]->slider()->label(), labels[i]);
        QVERIFY(!boxes[i]->isDecimal());
        QVERIFY(!boxes[i]->hasTracking());
        QCOMPARE(boxes[i]->minimum(), double(ranges[2 * i]));
        QCOMPARE(boxes[i]->maximum(), double(ranges[2 * i + 1]));
        QCOMPARE(boxes[i]->value(), double(defaults[i]));
    }
    // The radial blur has a single slider, so the second box may only be touched when the row says
    // that there are two to compare.
    if (aligned)
        QCOMPARE(boxes[0]->intSpinBox()->minimumWidth(), boxes[1]->intSpinBox()->minimumWidth());
    const QList<EditorPointSelectFrame*> frames = page->contentFrame()->findChildren<EditorPointSelectFrame*>();
    // The conditional binds weaker than the or, so this reads as one frame for the wave and the
    // radial blur, and none for the other two pages.
    QCOMPARE(frames.size(), action == "Wave" || action == "RadialBlur" ? 1 : 0);
    // The sent texts and kinds: each slider a real number.
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), action);
    // The text is formed from the action's name in lower case: MotionBlur becomes
    // filter/motionblur.
    QCOMPARE(built.text(), QStringLiteral("filter/") + action.toLower());
    // The kinds matter as well as the values. The sliders hold whole numbers but are sent as
    // doubles; the glass tile's mode is the one int, and the centre is a map inside the map, at
    // the middle by default.
    for (const QString& key : built.parameters().keys()) {
        if (key == "mode")
            QCOMPARE(built.value(key).type(), QVariant::Int);
        else if (key == "pointparameters")
            QCOMPARE(built.value(key).toMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
        else
            QCOMPARE(built.value(key).type(), QVariant::Double);
    }
}

void TestBlurTilePages::workingImageAndReplay_data()
{
    // scaled tells whether the page previews a reduced copy or the photo itself. The glass tile
    // works on the photo, so its row expects the full size. The keys are those the request has to
    // contain; extra ones are allowed.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("wave") << "Wave" << true << QStringList{"amplitudeAmount", "pointparameters", "wavelength"};
    QTest::newRow("motion blur") << "MotionBlur" << true << QStringList{"amount", "angle"};
    QTest::newRow("radial blur") << "RadialBlur" << true << QStringList{"angle", "pointparameters"};
    QTest::newRow("glass tile") << "GlassTile" << false << QStringList{"heightAmount", "mode", "widthAmount"};
}

void TestBlurTilePages::workingImageAndReplay()
{
    QFETCH(QString, action);
    QFETCH(bool, scaled);
    QFETCH(QStringList, keys);
    // Twice the screen: the first three preview a copy of the screen's size.
    const QImage picture = photo(400, 300);
    PageEditor editor(picture);
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    // Waits for a request under the page's own name. The reduced copy is made first through the
    // same processor, so the first request caught need not be the page's, and a plain count would
    // be satisfied too early.
    QVERIFY(QTest::qWaitFor([&] { return pageRuns(requests, action).count() > 0; }, 30000));
    QVERIFY(pageSettled(page.get()));
    const Runs runs = pageRuns(requests, action);
    // However many scaling requests came before, the page itself asks for one preview on opening.
    QCOMPARE(runs.count(), 1);
    QCOMPARE(page->isPreviewScaled(), scaled);
    const QImage working = runs.images[0];
    // The photo of 400 x 300 is exactly twice the screen of 200 x 150 in both directions, so the
    // reduced copy has the screen's size without a leftover row or column.
    QCOMPARE(working.size(), scaled ? Screen : picture.size());
    QCOMPARE(runs.options[0], 0);
    const ActionProperty sent = runs.properties[0];
    QStringList sentKeys = sent.parameters().keys();
    sentKeys.removeAll(QStringLiteral("_maskSourcePtr"));
    sentKeys.removeAll(QStringLiteral("_stamp"));
    for (const QString& key : keys)
        QVERIFY2(sentKeys.contains(key), qPrintable(key));
    const QImage result = page->previewResultImage();
    QCOMPARE(result.size(), working.size());
    // Guards the comparison that follows: a filter that did nothing on both sides would also give
    // equal pictures.
    QVERIFY(result != working);
    // The macro step of the recorded action draws the same picture from the same image.
    QCOMPARE(replayThroughMacroTable(sent, working), result);
}

void TestBlurTilePages::pointFrameStartsTheFirstPreview_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QSize>("size");
    // The stored values and centres differ from what the pages open with, such as 100 and 50 for
    // the wave and 0.5, 0.5 for the centre. A first run that used the defaults would be noticed.
    const QVariantMap wave{{"wavelength", 30.0}, {"amplitudeAmount", 70.0}, {"pointparameters", centreAt(0.25, 0.75)}};
    const QVariantMap radial{{"angle", 12.0}, {"pointparameters", centreAt(0.8, 0.1)}};
    QTest::newRow("wave") << "Wave" << wave << QSize(160, 120);
    QTest::newRow("radial blur") << "RadialBlur" << radial << QSize(160, 120);
    // Wider than any screen leaves the frame: it reduces its copy on its own processor first.
    QTest::newRow("wave, the frame reduces its view") << "Wave" << wave << QSize(3000, 600);
    QTest::newRow("radial blur, the frame reduces its view") << "RadialBlur" << radial << QSize(3000, 600);
}

void TestBlurTilePages::pointFrameStartsTheFirstPreview()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(QSize, size);
    // Previews of the whole photo here, so the frame is handed the large one.
    EditorPropertyWidget::setScreenSizeOverride(QSize(8000, 8000));
    // A failing QVERIFY returns from the function at once, so the screen size is put back by a
    // guard. Otherwise the remaining tests would run with a screen of 8000 x 8000 and preview
    // nothing reduced.
    const auto restore = qScopeGuard([] { EditorPropertyWidget::setScreenSizeOverride(Screen); });
    PageEditor editor(photo(size.width(), size.height()));
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    EditorPointSelectFrame* frame = page->contentFrame()->findChild<EditorPointSelectFrame*>();
    QVERIFY(frame);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // A spy keeps only the arguments of a signal. The extra connection notes what the frame says
    // at the very moment a request goes out, which could not be learned afterwards.
    QList<bool> readyAtRequest;
    connect(page->processor(), &FilterProcessor::processRequested, this,
            [&] { readyAtRequest.append(frame->isReady()); });
    // Handed over before activate, because that is where the first request may be sent; it has to
    // carry these values already.
    page->setDefinedProperty(ActionProperty(action, stored));
    editor.host.show();
    page->show();
    page->activate();
    // A frame that reduces its copy is not ready yet: no preview has started.
    QCOMPARE(requests.count(), size.width() > 1000 ? 0 : 1);
    QVERIFY(QTest::qWaitFor([&] { return requests.count() > 0; }, 30000));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(requests.count(), 1);
    // One entry, and true: the page held its request back until the frame was ready, then sent it
    // once.
    QCOMPARE(readyAtRequest, QList<bool>{true});
    // The frame reduces the picture only for its own view. The filter still gets the photo at full
    // size, 3000 x 600 in the wide rows.
    QCOMPARE(requests.at(0).at(2).value<QImage>().size(), size);
    // The recorded centre and values are in that first run.
    const ActionProperty sent = sentAt(requests, 0);
    const QPointF expected = stored.value("pointparameters").toMap().value("centerpos").toPointF();
    const QPointF centre = sent.value("pointparameters").toMap().value("centerpos").toPointF();
    // The centre has gone through the frame and back, so it is compared with a small tolerance.
    // The slider values below are whole numbers, which a double holds exactly, and are compared
    // directly.
    QVERIFY(std::abs(centre.x() - expected.x()) < 1e-9 && std::abs(centre.y() - expected.y()) < 1e-9);
    for (const QString& key : stored.keys()) {
        if (key != "pointparameters")
            QCOMPARE(sent.value(key).toDouble(), stored.value(key).toDouble());
    }
    // A slider change runs again, with the same centre.
    CoSliderBox* box = page->contentFrame()->findChild<CoSliderBox*>();
    // One step from the stored value, 30 to 31 for the wave and 12 to 13 for the radial blur,
    // stays inside the ranges, so the value does change and a second request is due.
    box->setValue(box->value() + 1);
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("pointparameters"), sent.value("pointparameters"));
    QVERIFY(pageSettled(page.get()));
}

// What a page sends for a stored action is what its controls could take, not what was stored.
// Fractions are dropped, 150.4 to 150, and values past a range stop at its end, 1e20 at 200 and -5
// at 1.
void TestBlurTilePages::storedActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("wave") << "Wave" << QVariantMap{{"wavelength", 150.4}, {"amplitudeAmount", 7}}
                          << QVariantMap{{"wavelength", 150.0}, {"amplitudeAmount", 7.0}};
    QTest::newRow("wave past the ranges") << "Wave" << QVariantMap{{"wavelength", 1e20}, {"amplitudeAmount", -5}}
                                          << QVariantMap{{"wavelength", 200.0}, {"amplitudeAmount", 1.0}};
    QTest::newRow("motion blur") << "MotionBlur" << QVariantMap{{"amount", 33.0}, {"angle", 270.0}}
                                 << QVariantMap{{"amount", 33.0}, {"angle", 270.0}};
    // Text converts to 0 and is then raised to the minimum length of 1. An angle that is not a
    // number becomes 0, the lowest angle.
    QTest::newRow("motion blur not numbers") << "MotionBlur"
                                             << QVariantMap{{"amount", "long"}, {"angle", std::nan("")}}
                                             << QVariantMap{{"amount", 1.0}, {"angle", 0.0}};
    QTest::newRow("radial blur") << "RadialBlur" << QVariantMap{{"angle", 17}} << QVariantMap{{"angle", 17.0}};
    QTest::newRow("radial blur past the range") << "RadialBlur" << QVariantMap{{"angle", 400.0}}
                                                << QVariantMap{{"angle", 20.0}};
    QTest::newRow("glass tile strips") << "GlassTile"
                                       << QVariantMap{{"mode", 2}, {"widthAmount", 55.0}, {"heightAmount", 90.0}}
                                       << QVariantMap{{"mode", 2}, {"widthAmount", 55.0}, {"heightAmount", 90.0}};
    // A shape outside the three known ones falls back to mode 0, and each size is held in 10 to
    // 100 on its own: 5 becomes 10 and 1e9 becomes 100.
    QTest::newRow("glass tile unknown shape") << "GlassTile"
                                              << QVariantMap{{"mode", 7}, {"widthAmount", 5.0}, {"heightAmount", 1e9}}
                                              << QVariantMap{{"mode", 0}, {"widthAmount", 10.0},
                                                             {"heightAmount", 100.0}};
}

void TestBlurTilePages::storedActions()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, expected);
    PageEditor editor(photo(80, 60));
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->setDefinedProperty(ActionProperty(action, stored));
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(QTest::qWaitFor([&] { return requests.count() > 0; }, 30000));
    QVERIFY(pageSettled(page.get()));
    const ActionProperty sent = sentAt(requests, 0);
    // Only the listed keys are compared, so a row need not name the centre or other entries the
    // page adds.
    for (const QString& key : expected.keys())
        QCOMPARE(sent.value(key), expected.value(key));
    // The cast gives null for the three other pages. For the glass tile, the tab shown must also
    // match the mode that was sent.
    if (auto* glass = qobject_cast<EditorPropertyGlassTile*>(page.get())) {
        QCOMPARE(glass->mode(), expected.value("mode").toInt());
        QCOMPARE(glass->shapeTabs()->currentId(), glass->mode());
    }
}

void TestBlurTilePages::deactivateResetsThePoint()
{
    PageEditor editor(photo(80, 60));
    auto page = openShownPage<EditorPropertyWave>(editor, "Wave",
                                                  ActionProperty("Wave", {{"pointparameters", centreAt(0.1, 0.2)}}));
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->previewResultImage().isNull());
    // Checked before closing, so that the default found later is known to be a reset and not a
    // stored centre that never arrived.
    QVERIFY(std::abs(page->pointFrame()->pointMap().value("centerpos").toPointF().x() - 0.1) < 1e-9);
    page->deactivate();
    // Closing the page also lets go of the finished preview, not only of the window.
    QVERIFY(page->previewResultImage().isNull());
    // Opened again without a stored action: the centre is the frame's default again.
    page->setDefinedProperty(ActionProperty());
    // The same page object is opened a second time, so anything deactivate left behind in the
    // frame would show up in the action built below.
    page->activate();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF(),
             QPointF(0.5, 0.5));
}

void TestBlurTilePages::applyRecordsTheFullSizeRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("wave") << "Wave";
    QTest::newRow("motion blur") << "MotionBlur";
    QTest::newRow("radial blur") << "RadialBlur";
    QTest::newRow("glass tile") << "GlassTile";
}

void TestBlurTilePages::applyRecordsTheFullSizeRun()
{
    QFETCH(QString, action);
    // Previews of a reduced copy; apply runs the whole photo and records that step.
    const QImage picture = photo(400, 300);
    PageEditor editor(picture);
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    editor.host.show();
    page->show();
    page->activate();
    // Apply is pressed only once a preview exists and the page has settled, so the run that
    // follows is the apply's own.
    QVERIFY(QTest::qWaitFor([&] { return !page->previewResultImage().isNull(); }, 30000));
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The wait is needed because the full-size run ends after click has returned. The applied step
    // is the second history entry, behind the one already there, hence index 1 below.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), action);
    const QImage applied = editor.area->currentImage();
    QCOMPARE(applied.size(), picture.size());
    // The current image may have another format than the replayed one, and images of different
    // formats compare unequal, so both are brought to the premultiplied format. Replaying from the
    // photo and not from a reduced copy shows that the record holds for the full size.
    QCOMPARE(applied.convertToFormat(QImage::Format_ARGB32_Premultiplied), replayThroughMacroTable(recorded, picture));
    QVERIFY(pageSettled(page.get()));
}

void TestBlurTilePages::glassTileShapes()
{
    const QImage picture = photo(90, 70);
    PageEditor editor(picture);
    auto page = openShownPage<EditorPropertyGlassTile>(editor, "GlassTile");
    QVERIFY(pageSettled(page.get()));
    CoTabWidget* tabs = page->shapeTabs();
    QCOMPARE(tabs->count(), 3);
    // The tab widget serves only as a row of buttons here: its stack of pages stays hidden, and
    // the two sliders are shown or hidden by the page according to the mode.
    QVERIFY(!tabs->stack()->isVisibleTo(page.get()));
    QCOMPARE(page->mode(), 0);
    QVERIFY(page->widthBox()->isVisibleTo(page.get()) && page->heightBox()->isVisibleTo(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Moved away from the opening 20, so that finding 60 in a later request proves the hidden
    // slider was read and not a default.
    page->heightBox()->setValue(60);
    QCOMPARE(requests.count(), 1);

    // The button's id is the mode: 0 uses both sizes, 1 the width alone and 2 the height alone,
    // and the sliders that are visible follow from that.
    tabs->buttonGroup()->button(1)->click();
    QCOMPARE(page->mode(), 1);
    QVERIFY(page->widthBox()->isVisibleTo(page.get()));
    QVERIFY(!page->heightBox()->isVisibleTo(page.get()));
    QCOMPARE(requests.count(), 2);
    // The hidden slider's value still goes along.
    QCOMPARE(sentAt(requests, 1).value("mode"), QVariant(1));
    QCOMPARE(sentAt(requests, 1).value("heightAmount").toDouble(), 60.0);

    tabs->buttonGroup()->button(2)->click();
    QCOMPARE(page->mode(), 2);
    QVERIFY(!page->widthBox()->isVisibleTo(page.get()));
    QVERIFY(page->heightBox()->isVisibleTo(page.get()));
    QCOMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 2).value("mode"), QVariant(2));

    // The active tab again does nothing.
    tabs->buttonGroup()->button(2)->click();
    // A click on the tab already chosen must not start another run, so the last request, at index
    // 2, is still the one behind the preview compared below.
    QCOMPARE(requests.count(), 3);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(replayThroughMacroTable(sentAt(requests, 2), picture), page->previewResultImage());
}

void TestBlurTilePages::waveAmplitudeFollowsTheImage_data()
{
    // One picture is wider than high and the other higher than wide, so a worker that took always
    // the width or always the height would fail in one of the rows.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("amount");
    QTest::newRow("shorter side 80") << QSize(120, 80) << 50.0;
    QTest::newRow("shorter side 160, amount 100") << QSize(160, 200) << 100.0;
}

void TestBlurTilePages::waveAmplitudeFollowsTheImage()
{
    QFETCH(QSize, size);
    QFETCH(double, amount);
    // amplitudeAmount x min(W, H) / 3264 pixels: the same picture as that amplitude given in pixels.
    const QImage src = photo(size.width(), size.height());
    FilterSimpleWorker* worker = static_cast<FilterSimpleWorker*>(
            MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("Wave")));
    QVERIFY(worker);
    // Both maps share the wavelength and the centre and differ only in how the amplitude is given,
    // so any difference between the pictures comes from that.
    const QVariantMap common{{"wavelength", 40.0}, {"pointparameters", centreAt(0.5, 0.5)}};
    QVariantMap byAmount = common, byPixels = common;
    byAmount.insert("amplitudeAmount", amount);
    // The first row gives 50 x 80 / 3264, about 1.23 pixels, and the second 100 x 160 / 3264,
    // about 4.9.
    byPixels.insert("amplitude", amount * std::min(size.width(), size.height()) / 3264.0);
    const QImage a = throughWorker(*worker, src, byAmount);
    // Without this, two unchanged pictures would pass the comparison below.
    QVERIFY(a != src);
    QCOMPARE(a, throughWorker(*worker, src, byPixels));
    // The centre pixel reads itself.
    const int cx = size.width() / 2, cy = size.height() / 2;
    // The centre at 0.5 falls on a whole pixel for these even sizes, 60 and 40 in the first row,
    // and the wave does not move the point it starts from.
    QCOMPARE(a.pixel(cx, cy), src.pixel(cx, cy));
}

void TestBlurTilePages::motionBlurStreaksBehind_data()
{
    // The two points lie three pixels from the line at 20, one on each side: 23 must have received
    // light, 17 none.
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("lit");
    QTest::addColumn<QPoint>("dark");
    // Samples come from smaller x at angle 0, from smaller y at angle 90: the streak lies after
    // the dot.
    QTest::newRow("0") << 0 << QPoint(23, 20) << QPoint(17, 20);
    QTest::newRow("90") << 90 << QPoint(20, 23) << QPoint(20, 17);
}

void TestBlurTilePages::motionBlurStreaksBehind()
{
    QFETCH(int, angle);
    QFETCH(QPoint, lit);
    QFETCH(QPoint, dark);
    // A white line across the streak's direction (a column at 0, a row at 90).
    QImage src = solid(41, 41, grey(0));
    // The line runs the full length of the picture, so a sample can only miss it by its distance
    // along the blur's direction and not by passing an end.
    for (int i = 0; i < 41; ++i)
        src.setPixel(angle == 0 ? 20 : i, angle == 0 ? i : 20, qRgb(255, 255, 255));
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("MotionBlur"));
    const QImage out = throughWorker(*worker, src, {{"amount", 100.0}, {"angle", double(angle)}});
    QVERIFY(qRed(out.pixel(lit)) > 0);
    // Exactly 0 and not merely dark: a blur reaching both ways would leave some light on this
    // side.
    QCOMPARE(qRed(out.pixel(dark)), 0);
}

void TestBlurTilePages::radialBlurKeepsItsCentre()
{
    // At the centre all 32 rotations coincide; far from it the spin shows.
    const QImage src = photo(41, 31);
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("RadialBlur"));
    const QImage out = throughWorker(*worker, src, {{"angle", 20.0}, {"pointparameters", centreAt(0.5, 0.5)}});
    // For 41 x 31 the middle is 20.5, 15.5, which lies in the pixel (20, 15). It reads itself
    // however far the picture is turned.
    QCOMPARE(out.pixel(20, 15), src.pixel(20, 15));
    QVERIFY(out != src);
    // A centre that is no number reads as the image's edge there; one far outside still gives
    // a picture of the size.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the x is no number while the y stays at 0.5, so the expected picture has its centre at
    // 0.0, 0.5, on the left edge.
    const QVariantMap notANumber{{"angle", 20.0}, {"pointparameters", QVariantMap{{"centerpos", QPointF(nan, 0.5)}}}};
    QCOMPARE(throughWorker(*worker, src, notANumber),
             throughWorker(*worker, src, {{"angle", 20.0}, {"pointparameters", centreAt(0.0, 0.5)}}));
    // 1e30 is far beyond what an int can hold, so it must be limited before it becomes a pixel
    // position. What the picture shows is left open; only its size is fixed.
    const QVariantMap farOut{{"angle", 20.0}, {"pointparameters", QVariantMap{{"centerpos", QPointF(1e30, -1e30)}}}};
    QCOMPARE(throughWorker(*worker, src, farOut).size(), src.size());
}

// The expected sizes fit amount x shorter side / 240: 20 x 960 / 240 is 80, and 100 x 240 / 240 is
// 100. For a shorter side of 20 it is 20 x 20 / 240, about 1.7, and the minimum of 2 holds.
void TestBlurTilePages::glassTileSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("pixels");
    QTest::newRow("960 shorter side, 20: 80 px") << QSize(1000, 960) << 20 << 80;
    QTest::newRow("20 shorter side: the minimum 2") << QSize(30, 20) << 20 << 2;
    QTest::newRow("240, 100: 100 px") << QSize(240, 300) << 100 << 100;
}

void TestBlurTilePages::glassTileSizes()
{
    QFETCH(QSize, size);
    QFETCH(int, amount);
    QFETCH(int, pixels);
    const QImage src = photo(size.width(), size.height());
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("GlassTile"));
    const QImage byAmount =
            throughWorker(*worker, src,
                          {{"mode", 0}, {"widthAmount", double(amount)}, {"heightAmount", double(amount)}});
    QVERIFY(byAmount != src);
    // The worker also takes a size in pixels, under width and height, when the amounts are absent.
    // That gives a reference picture for the conversion without naming any pixel values.
    QCOMPARE(byAmount, throughWorker(*worker, src, {{"mode", 0}, {"width", pixels}, {"height", pixels}}));
}

void TestBlurTilePages::glassTileStripsKeepTheOtherAxis()
{
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("GlassTile"));
    // Rows of one colour each: vertical strips move pixels only along the rows.
    QImage rows(60, 40, QImage::Format_ARGB32_Premultiplied);
    QImage columns(60, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // The factors keep the colours in range without wrapping: 39 x 6 = 234 and 59 x 4 =
            // 236. So no two rows, or columns, share a colour, and a pixel taken from a wrong one
            // is sure to show.
            rows.setPixel(x, y, qRgb(y * 6, 255 - y * 6, 90));
            columns.setPixel(x, y, qRgb(x * 4, 30, 255 - x * 4));
        }
    const QVariantMap sizes{{"widthAmount", 20.0}, {"heightAmount", 20.0}};
    QVariantMap vertical = sizes, horizontal = sizes;
    // Mode 1 makes vertical strips and mode 2 horizontal ones. The sizes are the same in both
    // maps, so the mode alone decides the direction.
    vertical.insert("mode", 1);
    horizontal.insert("mode", 2);
    // Each mode gets both pictures: the one constant along its direction of movement must come out
    // unchanged, and the other must not, so a filter that does nothing fails as well.
    QCOMPARE(throughWorker(*worker, rows, vertical), rows);
    QVERIFY(throughWorker(*worker, columns, vertical) != columns);
    QCOMPARE(throughWorker(*worker, columns, horizontal), columns);
    QVERIFY(throughWorker(*worker, rows, horizontal) != rows);
}

// The worker has to hold these limits itself, because a recorded step goes from the macro table
// straight to it and never passes the page's sliders. Each kept map has the stored values moved to
// the nearest end of the page's range.
void TestBlurTilePages::storedValuesOutsideTheRanges_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("kept");
    // A motion blur of a billion would sample for hours; the step runs as the page's longest.
    QTest::newRow("motion blur") << "MotionBlur" << QVariantMap{{"amount", 1.0e9}, {"angle", 30.0}}
                                 << QVariantMap{{"amount", 100.0}, {"angle", 30.0}};
    // The angle is limited, not wrapped around the circle: a large negative one runs as 0.
    QTest::newRow("motion blur angle") << "MotionBlur" << QVariantMap{{"amount", 50.0}, {"angle", -1.0e12}}
                                       << QVariantMap{{"amount", 50.0}, {"angle", 0.0}};
    QTest::newRow("wave") << "Wave"
                          << QVariantMap{{"wavelength", 1.0e12}, {"amplitudeAmount", 1.0e12},
                                         {"pointparameters", centreAt(0.3, 0.3)}}
                          << QVariantMap{{"wavelength", 200.0}, {"amplitudeAmount", 100.0},
                                         {"pointparameters", centreAt(0.3, 0.3)}};
    QTest::newRow("radial blur") << "RadialBlur"
                                 << QVariantMap{{"angle", 1.0e9}, {"pointparameters", centreAt(0.5, 0.5)}}
                                 << QVariantMap{{"angle", 20.0}, {"pointparameters", centreAt(0.5, 0.5)}};
    // Both ends in one row: the width comes down to 100, and the height of 0 is raised to 10.
    QTest::newRow("glass tile") << "GlassTile"
                                << QVariantMap{{"mode", 0}, {"widthAmount", 1.0e9}, {"heightAmount", 0.0}}
                                << QVariantMap{{"mode", 0}, {"widthAmount", 100.0}, {"heightAmount", 10.0}};
}

void TestBlurTilePages::storedValuesOutsideTheRanges()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, kept);
    const QImage src = photo(64, 48);
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(action);
    // The null check comes first, so the second call is made only on a worker that exists. A
    // placeholder has to be ruled out, since equal pictures from it would say nothing about the
    // limits.
    QVERIFY(worker && !worker->isPlaceholder());
    QCOMPARE(throughWorker(*worker, src, stored), throughWorker(*worker, src, kept));
}

// QTEST_MAIN also creates the application object, which has to exist before the first widget is
// made.
QTEST_MAIN(TestBlurTilePages)
#include "tst_blurtilepages.moc"
