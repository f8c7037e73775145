// The zoom blur, swirl, fisheye, kaleidoscope and underwater pages: their controls, the working
// image (a screen-sized copy or the full photo), stored actions held inside the controls, apply
// recording the full-size step and each step replayed through the macro table; with what the
// kernels make of the pages' parameters.
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/distort/EditorPropertyFisheye.h"
#include "editor/distort/EditorPropertyKaleidoscope.h"
#include "editor/distort/EditorPropertySwim.h"
#include "editor/distort/EditorPropertySwirl.h"
#include "editor/distort/EditorPropertyZoomBlur.h"
#include "editor/kernels/FilterPerlinNoiseEngine.h"
#include "editor/pagebase/EditorPointSelectFrame.h"

#include <QCheckBox>
#include <QSignalSpy>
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
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 13 + y * 7) % 256, (x * x + y * 3) % 256, (y * 11 + x / 3) % 256));
    return image;
}

// Red follows x and green y, smoothly, so a sample tells where it was taken.
QImage ramp(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 3, y * 3, 0));
    return image;
}

// The point is a fraction of the image's width and height, not a pixel: (0.5, 0.5) is the middle.
// The returned map is the value that goes under the "pointparameters" key, so the point sits one
// map deeper than the other parameters.
QVariantMap centreAt(double x, double y)
{
    return {{"centerpos", QPointF(x, y)}};
}

// Brings a page up in one go, with an empty stored action standing for "use the defaults". The
// first preview may start inside this call, so a test that has to spy on that preview creates its
// page by hand. Callers declare the result after their editor, so the page is destroyed while the
// area it was created with still exists.
std::unique_ptr<EditorPropertyWidget> openPage(PageEditor& editor, const QString& action,
                                               const ActionProperty& stored = ActionProperty())
{
    // The result can be null, which is passed on unchanged; callers check it before they use it.
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    if (page) {
        // The stored action has to reach the controls before activate(), because the first preview
        // is built from what the controls hold then.
        page->setDefinedProperty(stored);
        editor.host.show();
        page->show();
        page->activate();
    }
    return page;
}

// The page's own runs among what a spy on its processor caught: the base's scaling of the
// preview source goes through the same processor.
QList<int> pageRunIndexes(const QSignalSpy& spy, const QString& action)
{
    // Positions in the spy are returned, not the actions, so a caller can go on to read the other
    // arguments of the same signal, such as the image that was sent.
    QList<int> runs;
    for (int i = 0; i < spy.count(); ++i) {
        if (sentAt(spy, i).name() == action)
            runs.append(i);
    }
    return runs;
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and once only when it has no
// such partner. Every row builds its own images, editor and page, so the only state the rows share
// is the screen size override set in initTestCase.
class TestDistortionPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Signal spies keep arguments as QVariant, which works only for types known to the
        // meta-type system, and the tests read the actions back out of such spies.
        ActionProperty::registerMetaType();
        // The override is static and so holds for every page in the process. With it, what counts
        // as a reduced preview does not depend on the monitor the tests run on.
        EditorPropertyWidget::setScreenSizeOverride(Screen);
    }
    // Handing over a default QSize, which is invalid, ends the override.
    void cleanupTestCase() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void controls_data();
    void controls();
    void workingImageAndReplay_data();
    void workingImageAndReplay();
    void storedActions_data();
    void storedActions();
    void deactivateResetsThePoint_data();
    void deactivateResetsThePoint();
    void applyRecordsTheFullSizeRun_data();
    void applyRecordsTheFullSizeRun();

    void fisheyeApplyNeedsAnAmount_data();
    void fisheyeApplyNeedsAnAmount();
    void underwaterDeactivationKeepsNoResult();
    void underwaterRepeatsItsWater_data();
    void underwaterRepeatsItsWater();
    void swirlTurnsByTheAmountAtAQuarterSide_data();
    void swirlTurnsByTheAmountAtAQuarterSide();
    void storedValuesOutsideTheRanges_data();
    void storedValuesOutsideTheRanges();
};

void TestDistortionPages::controls_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("labels");
    // Ranges are flat pairs, low then high, for each label in turn: slider i has its limits at 2 *
    // i and 2 * i + 1. For the kaleidoscope, {0, 100, -180, 180} gives the angle, slider 1, the
    // entries 2 and 3.
    QTest::addColumn<QList<int>>("ranges");
    QTest::addColumn<QList<int>>("defaults");
    QTest::addColumn<int>("checkBoxes");
    QTest::addColumn<bool>("pointFrame");
    // Parameters the page sends without a slider behind them, each with the value expected before
    // the user touches anything.
    QTest::addColumn<QVariantMap>("fixed");
    // How many stops a slider has besides its two ends; a 1 also asks the test to check that this
    // stop is 0 and lies mid-groove.
    QTest::addColumn<QList<int>>("stops");
    QTest::newRow("zoom blur") << "ZoomBlur" << "filter/zoomblur" << QStringList{"amount"} << QList<int>{1, 100}
                               << QList<int>{50} << 0 << true << QVariantMap() << QList<int>{0};
    QTest::newRow("swirl") << "Swirl" << "filter/swirl" << QStringList{"amount"} << QList<int>{1, 200}
                           << QList<int>{100} << 1 << true << QVariantMap{{"reverse", false}} << QList<int>{0};
    // The stop puts 0 at the slider's middle.
    QTest::newRow("fisheye") << "Fisheye" << "filter/fisheye" << QStringList{"amount"} << QList<int>{-100, 100}
                             << QList<int>{50} << 0 << true << QVariantMap{{"type", QStringLiteral("fisheye")}}
                             << QList<int>{1};
    // Only the angle gets a stop at 0. The amount starts at 0, so a middle stop would have nothing
    // to mark.
    QTest::newRow("kaleidoscope") << "Kaleidoscope" << "filter/kaleidoscope" << QStringList{"amount", "angle"}
                                  << QList<int>{0, 100, -180, 180} << QList<int>{50, 0} << 0 << true
                                  << QVariantMap() << QList<int>{0, 1};
    QTest::newRow("underwater") << "Swim" << "filter/underwater" << QStringList{"amount", "filter/turbulence"}
                                << QList<int>{1, 100, 1, 100} << QList<int>{50, 50} << 0 << false
                                << QVariantMap{{"type", 1}} << QList<int>{0, 0};
}

void TestDistortionPages::controls()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, ranges);
    QFETCH(QList<int>, defaults);
    QFETCH(int, checkBoxes);
    QFETCH(bool, pointFrame);
    QFETCH(QVariantMap, fixed);
    QFETCH(QList<int>, stops);
    PageEditor editor(photo(120, 90));
    auto page = openPage(editor, action);
    QVERIFY(page);
    QCOMPARE(page->actionName(), action);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->splitToggle() && page->applyButton() && page->cancelButton() && page->compareButton());
    QVERIFY(!page->presetsButton());
    QVERIFY(page->maskFrame());
    // findChildren lists children in the order they stand under their parent, so labels, ranges
    // and defaults have to follow the order in which the page adds its sliders.
    const QList<CoSliderBox*> boxes = page->contentFrame()->findChildren<CoSliderBox*>();
    QCOMPARE(boxes.size(), labels.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes[i]->slider()->label(), labels[i]);
        QCOMPARE(boxes[i]->slider()->sliderType(), int(CoSlider::Bar));
        QVERIFY(!boxes[i]->isDecimal());
        QVERIFY(!boxes[i]->hasTracking());
        QCOMPARE(boxes[i]->minimum(), double(ranges[2 * i]));
        QCOMPARE(boxes[i]->maximum(), double(ranges[2 * i + 1]));
        QCOMPARE(boxes[i]->value(), double(defaults[i]));
        // Two stops are the ends of the range, so a plain slider has 2 and one with a middle stop
        // has 3. The cast is there because QCOMPARE wants the same type on both sides.
        QCOMPARE(boxes[i]->slider()->stops().size(), size_t(2 + stops[i]));
        if (stops[i]) {
            // 0 sits at the middle of the groove, so dragging there gives 0.
            const CoSlider* slider = boxes[i]->slider();
            QCOMPARE(slider->stops()[1], 0);
            const int low = slider->valueToPosition(ranges[2 * i]), high = slider->valueToPosition(ranges[2 * i + 1]);
            // Doubling the position avoids a division, and the slack of 1 allows for a middle that
            // falls between two pixels. With ends at 10 and 111 the sum is 121, so 0 may lie at 60
            // or at 61: doubled, 120 or 122.
            QVERIFY(std::abs(2 * slider->valueToPosition(0) - (low + high)) <= 1);
        }
    }
    // Equal minimum widths for the number fields keep two stacked sliders in line, whatever the
    // digits of their ranges need.
    if (boxes.size() == 2)
        QCOMPARE(boxes[0]->intSpinBox()->minimumWidth(), boxes[1]->intSpinBox()->minimumWidth());
    const QList<QCheckBox*> checks = page->contentFrame()->findChildren<QCheckBox*>();
    QCOMPARE(checks.size(), checkBoxes);
    if (checkBoxes)
        QCOMPARE(checks[0]->text(), QStringLiteral("filteroption/reverse"));
    QCOMPARE(page->contentFrame()->findChildren<EditorPointSelectFrame*>().size(), pointFrame ? 1 : 0);

    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), action);
    QCOMPARE(built.text(), text);
    // The key list is whittled down: the point and the fixed parameters are removed, and what
    // remains must be exactly one key for each slider. An extra or forgotten parameter therefore
    // shows up in the count.
    QStringList keys = built.parameters().keys();
    // A page without a point frame has no such entry. The missing value turns into an empty map
    // and then a null point, which is what QPointF() stands for here.
    QCOMPARE(built.value("pointparameters").toMap().value("centerpos").toPointF(),
             pointFrame ? QPointF(0.5, 0.5) : QPointF());
    keys.removeAll("pointparameters");
    for (const QString& key : fixed.keys()) {
        QCOMPARE(built.value(key), fixed.value(key));
        // Comparing two variants may convert one to the other's type, so an equal value does not
        // prove an equal type; that is checked on its own.
        QCOMPARE(built.value(key).type(), fixed.value(key).type());
        keys.removeAll(key);
    }
    // Every slider a real number.
    QCOMPARE(keys.size(), boxes.size());
    // The boxes are not decimal, yet their values must be sent as doubles, so that recorded steps
    // hold one number type.
    for (const QString& key : keys)
        QCOMPARE(built.value(key).type(), QVariant::Double);
}

void TestDistortionPages::workingImageAndReplay_data()
{
    QTest::addColumn<QString>("action");
    // True when the page previews a screen-sized copy, false when it works on the photo at its
    // full size even for the preview.
    QTest::addColumn<bool>("scaled");
    // Keys that have to be present in the sent action; others are allowed and do not fail the
    // test.
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("zoom blur") << "ZoomBlur" << true << QStringList{"amount", "pointparameters"};
    QTest::newRow("swirl") << "Swirl" << true << QStringList{"amount", "pointparameters", "reverse"};
    QTest::newRow("fisheye") << "Fisheye" << true << QStringList{"amount", "pointparameters", "type"};
    QTest::newRow("kaleidoscope") << "Kaleidoscope" << false << QStringList{"amount", "angle", "pointparameters"};
    QTest::newRow("underwater") << "Swim" << false << QStringList{"amount", "turbulence", "type"};
}

void TestDistortionPages::workingImageAndReplay()
{
    QFETCH(QString, action);
    QFETCH(bool, scaled);
    QFETCH(QStringList, keys);
    // Twice the screen: a page on a reduced copy previews a copy of the screen's size.
    const QImage picture = photo(400, 300);
    PageEditor editor(picture);
    // Made by hand instead of through openPage, since the spy has to be connected before
    // activate() can send the first request.
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    // The page's run may come after a scaling request or after a return to the event loop, so its
    // arrival is awaited first. Only then does it make sense to ask whether the page has settled.
    QVERIFY(QTest::qWaitFor([&] { return !pageRunIndexes(requests, action).isEmpty(); }, 30000));
    QVERIFY(pageSettled(page.get()));
    // Collected again after the page has settled, so that a needless second preview would be
    // counted too.
    const QList<int> runs = pageRunIndexes(requests, action);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(page->isPreviewScaled(), scaled);
    // Argument 2 of the signal is the image the filter is run on, which is the working image
    // itself and not the editor's photo.
    const QImage working = requests.at(runs[0]).at(2).value<QImage>();
    // Photo and screen are both 4:3, so fitting 400 x 300 into 200 x 150 gives exactly the
    // screen's size, with no side cut shorter.
    QCOMPARE(working.size(), scaled ? Screen : picture.size());
    QCOMPARE(requests.at(runs[0]).at(4).toInt(), 0);
    const ActionProperty sent = sentAt(requests, runs[0]);
    const QStringList sentKeys = sent.parameters().keys();
    for (const QString& key : keys)
        QVERIFY2(sentKeys.contains(key), qPrintable(key));
    const QImage result = page->previewResultImage();
    QCOMPARE(result.size(), working.size());
    // Without this, a filter that returned its input untouched would pass the replay comparison
    // below as well.
    QVERIFY(result != working);
    // The macro step of the recorded action draws the same picture from the same image.
    QCOMPARE(replayThroughMacroTable(sent, working), result);
}

void TestDistortionPages::storedActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    // Only the keys listed here are compared, so a row can leave out what it is not about, as the
    // kaleidoscope rows without a point do.
    QTest::addColumn<QVariantMap>("expected");
    // The amount is stored as an integer and comes back as a real number, because it passes
    // through the slider on its way.
    QTest::newRow("zoom blur") << "ZoomBlur" << QVariantMap{{"amount", 12}, {"pointparameters", centreAt(0.9, 0.1)}}
                               << QVariantMap{{"amount", 12.0}, {"pointparameters", centreAt(0.9, 0.1)}};
    QTest::newRow("zoom blur past the range") << "ZoomBlur" << QVariantMap{{"amount", 500.0}}
                                              << QVariantMap{{"amount", 100.0},
                                                             {"pointparameters", centreAt(0.5, 0.5)}};
    QTest::newRow("zoom blur without parameters") << "ZoomBlur" << QVariantMap()
                                                  << QVariantMap{{"amount", 50.0},
                                                                 {"pointparameters", centreAt(0.5, 0.5)}};
    QTest::newRow("fisheye pinch") << "Fisheye" << QVariantMap{{"amount", -40.0}, {"pointparameters", centreAt(0.3, 0.4)}}
                                   << QVariantMap{{"amount", -40.0}, {"type", QStringLiteral("fisheye")},
                                                  {"pointparameters", centreAt(0.3, 0.4)}};
    QTest::newRow("fisheye past the range") << "Fisheye" << QVariantMap{{"amount", -1e9}}
                                            << QVariantMap{{"amount", -100.0}, {"pointparameters", centreAt(0.5, 0.5)}};
    QTest::newRow("kaleidoscope") << "Kaleidoscope"
                                  << QVariantMap{{"amount", 0.0}, {"angle", -90.0}, {"pointparameters", centreAt(0.6, 0.6)}}
                                  << QVariantMap{{"amount", 0.0}, {"angle", -90.0}, {"pointparameters", centreAt(0.6, 0.6)}};
    // An angle past the range is held at the end and not wrapped round: 720 becomes 180, although
    // two full turns would equal 0.
    QTest::newRow("kaleidoscope past the ranges") << "Kaleidoscope" << QVariantMap{{"amount", -3.0}, {"angle", 720.0}}
                                                  << QVariantMap{{"amount", 0.0}, {"angle", 180.0}};
    QTest::newRow("kaleidoscope without parameters") << "Kaleidoscope" << QVariantMap()
                                                     << QVariantMap{{"amount", 50.0}, {"angle", 0.0}};
    // The stored type 0 is not taken over. The page has no control for it and sends its own type,
    // 1.
    QTest::newRow("underwater") << "Swim" << QVariantMap{{"amount", 20.0}, {"turbulence", 80.0}, {"type", 0}}
                                << QVariantMap{{"amount", 20.0}, {"turbulence", 80.0}, {"type", 1}};
    // Text that is no number ends at the low end of the range, 1, and not at the default of 50,
    // which is kept for an amount that is missing altogether.
    QTest::newRow("underwater not numbers") << "Swim" << QVariantMap{{"amount", "deep"}, {"turbulence", 1e30}}
                                            << QVariantMap{{"amount", 1.0}, {"turbulence", 100.0}};
    QTest::newRow("underwater without parameters") << "Swim" << QVariantMap()
                                                   << QVariantMap{{"amount", 50.0}, {"turbulence", 50.0}};
    // The slider holds whole numbers, so 150.4 is sent as 150.
    QTest::newRow("swirl") << "Swirl"
                           << QVariantMap{{"amount", 150.4}, {"reverse", true}, {"pointparameters", centreAt(0.2, 0.7)}}
                           << QVariantMap{{"amount", 150.0}, {"reverse", true}, {"pointparameters", centreAt(0.2, 0.7)}};
    QTest::newRow("swirl past the range") << "Swirl" << QVariantMap{{"amount", 1e20}, {"reverse", false}}
                                          << QVariantMap{{"amount", 200.0}, {"reverse", false},
                                                         {"pointparameters", centreAt(0.5, 0.5)}};
    // A stored NaN gives the lowest amount, 1, while a point with one NaN coordinate is dropped as
    // a whole and the centre goes back to the middle.
    QTest::newRow("swirl not numbers") << "Swirl"
                                       << QVariantMap{{"amount", std::nan("")},
                                                      {"pointparameters", centreAt(std::nan(""), 0.5)}}
                                       << QVariantMap{{"amount", 1.0}, {"reverse", false},
                                                      {"pointparameters", centreAt(0.5, 0.5)}};
    QTest::newRow("swirl without parameters") << "Swirl" << QVariantMap()
                                              << QVariantMap{{"amount", 100.0}, {"reverse", false},
                                                             {"pointparameters", centreAt(0.5, 0.5)}};
}

void TestDistortionPages::storedActions()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, expected);
    PageEditor editor(photo(80, 60));
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    // Connected before the stored action is set, so a preview started by the restoring itself
    // would be caught as well.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->setDefinedProperty(ActionProperty(action, stored));
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(QTest::qWaitFor([&] { return !pageRunIndexes(requests, action).isEmpty(); }, 30000));
    QVERIFY(pageSettled(page.get()));
    // One first preview, with the restored controls.
    const QList<int> runs = pageRunIndexes(requests, action);
    // Filling several controls must not start a run for each of them: a second request here would
    // mean that a preview had gone out with the controls half restored.
    QCOMPARE(runs.size(), 1);
    const ActionProperty sent = sentAt(requests, runs[0]);
    for (const QString& key : expected.keys()) {
        if (key != "pointparameters") {
            QCOMPARE(sent.value(key), expected.value(key));
            continue;
        }
        // The point is compared within a tiny tolerance, since it passes through the frame and its
        // fractions may pick up rounding there. The sliders' whole values are compared exactly.
        const QPointF want = expected.value(key).toMap().value("centerpos").toPointF();
        const QPointF got = sent.value(key).toMap().value("centerpos").toPointF();
        QVERIFY2(std::abs(got.x() - want.x()) < 1e-9 && std::abs(got.y() - want.y()) < 1e-9,
                 qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
    }
}

// The underwater page has no point frame and is left out; its own test covers what deactivation
// does to the result.
void TestDistortionPages::deactivateResetsThePoint_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("zoom blur") << "ZoomBlur";
    QTest::newRow("swirl") << "Swirl";
    QTest::newRow("fisheye") << "Fisheye";
    QTest::newRow("kaleidoscope") << "Kaleidoscope";
}

void TestDistortionPages::deactivateResetsThePoint()
{
    QFETCH(QString, action);
    PageEditor editor(photo(80, 60));
    auto page = openPage(editor, action, ActionProperty(action, {{"pointparameters", centreAt(0.1, 0.2)}}));
    QVERIFY(pageSettled(page.get()));
    // A result has to exist first, or finding none after deactivate() would prove nothing.
    QVERIFY(QTest::qWaitFor([&] { return !page->previewResultImage().isNull(); }, 30000));
    auto* frame = page->contentFrame()->findChild<EditorPointSelectFrame*>();
    QVERIFY(frame);
    // Shows that the stored point did arrive in the frame. If it had been ignored, the frame would
    // hold its default from the start and the last check would pass for the wrong reason.
    QVERIFY(std::abs(frame->pointMap().value("centerpos").toPointF().x() - 0.1) < 1e-9);
    page->deactivate();
    QVERIFY(page->previewResultImage().isNull());
    // Opened again without a stored action: the centre is the frame's default again.
    page->setDefinedProperty(ActionProperty());
    page->activate();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF(),
             QPointF(0.5, 0.5));
}

void TestDistortionPages::applyRecordsTheFullSizeRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    // Every stored value is a whole number inside its range and differs from the page's default.
    // It therefore passes the slider unchanged, and finding it in the recorded step shows that the
    // step came from these controls.
    QTest::newRow("zoom blur") << "ZoomBlur" << QVariantMap{{"amount", 30.0}};
    QTest::newRow("swirl reversed") << "Swirl" << QVariantMap{{"amount", 60.0}, {"reverse", true}};
    QTest::newRow("fisheye pinch") << "Fisheye" << QVariantMap{{"amount", -70.0}};
    QTest::newRow("kaleidoscope") << "Kaleidoscope" << QVariantMap{{"amount", 20.0}, {"angle", 45.0}};
    QTest::newRow("underwater") << "Swim" << QVariantMap{{"amount", 70.0}, {"turbulence", 10.0}};
}

void TestDistortionPages::applyRecordsTheFullSizeRun()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    // Previews of a reduced copy where the page asks for one; apply runs the whole photo and
    // records that step.
    const QImage picture = photo(400, 300);
    PageEditor editor(picture);
    auto page = openPage(editor, action, ActionProperty(action, stored));
    QVERIFY(QTest::qWaitFor([&] { return !page->previewResultImage().isNull(); }, 30000));
    QVERIFY(pageSettled(page.get()));
    // A click on a disabled button does nothing, so without this check the wait for the history
    // entry would simply run out, with no hint of the cause.
    QVERIFY(page->applyButton()->isEnabled());
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying finishes after click() has returned, so the count is polled. Once it is 2, the
    // entry at index 1 is the step just applied.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), action);
    for (const QString& key : stored.keys())
        QCOMPARE(recorded.value(key), stored.value(key));
    const QImage applied = editor.area->currentImage();
    QCOMPARE(applied.size(), picture.size());
    // Images of different formats never compare equal, so the applied one is converted first.
    // Replaying the recorded step on the untouched photo must then give the same pixels, which
    // would fail if the reduced preview had been used.
    QCOMPARE(applied.convertToFormat(QImage::Format_ARGB32_Premultiplied), replayThroughMacroTable(recorded, picture));
    QVERIFY(pageSettled(page.get()));
}

void TestDistortionPages::swirlTurnsByTheAmountAtAQuarterSide_data()
{
    QTest::addColumn<bool>("reverse");
    // The source pixel that should turn up at (60, 40). On the ramp, (40, 60) has red 120 and
    // green 180, while (40, 20) has red 120 and green 60, so green alone tells the two directions
    // apart.
    QTest::addColumn<QPoint>("from");
    // 81 x 81 about (40, 40): a quarter side is 20 pixels, so the pixel 20 to the right of the
    // centre shows what lay a quarter turn away.
    QTest::newRow("90 degrees") << false << QPoint(40, 60);
    QTest::newRow("90 degrees reversed") << true << QPoint(40, 20);
}

void TestDistortionPages::swirlTurnsByTheAmountAtAQuarterSide()
{
    QFETCH(bool, reverse);
    QFETCH(QPoint, from);
    // 81 pixels have a true middle pixel, 40, and keep the ramp below its limit: 80 * 3 is 240,
    // while from coordinate 86 on the colour would pass 255 and wrap.
    const QImage source = ramp(81, 81);
    const QImage out = replayThroughMacroTable(
        ActionProperty("Swirl", {{"amount", 90.0}, {"reverse", reverse}, {"pointparameters", centreAt(0.5, 0.5)}}),
        source);
    QCOMPARE(out.size(), source.size());
    const QRgb got = out.pixel(60, 40), want = source.pixel(from);
    // One pixel along the ramp changes a channel by 3, so a tolerance of 2 accepts rounding in the
    // interpolation but not a sample taken a whole pixel away.
    QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2,
             qPrintable(QString("%1 %2").arg(qRed(got)).arg(qGreen(got))));
    // The centre stays where it is.
    QCOMPARE(out.pixel(40, 40), source.pixel(40, 40));
}

void TestDistortionPages::storedValuesOutsideTheRanges_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("within");
    // Off the middle on purpose, and the same on both sides of a row, so that only the amounts,
    // angles and turbulence can make the two replays differ.
    const QVariantMap centre{{"pointparameters", centreAt(0.3, 0.6)}};
    // Adds the shared centre to a row's own parameters. The underwater rows go without it, as that
    // filter takes no point.
    auto with = [&](QVariantMap map) {
        map.insert(centre);
        return map;
    };
    QTest::newRow("zoom blur huge") << "ZoomBlur" << with({{"amount", 1e15}}) << with({{"amount", 100.0}});
    QTest::newRow("fisheye huge") << "Fisheye" << with({{"amount", 1e15}, {"type", "fisheye"}})
                                  << with({{"amount", 100.0}, {"type", "fisheye"}});
    QTest::newRow("fisheye below") << "Fisheye" << with({{"amount", -1e15}, {"type", "fisheye"}})
                                   << with({{"amount", -100.0}, {"type", "fisheye"}});
    // For the fisheye, NaN has to draw the same as an amount of 0, which the range of -100 to 100
    // includes.
    QTest::newRow("fisheye not a number") << "Fisheye" << with({{"amount", std::nan("")}, {"type", "fisheye"}})
                                          << with({{"amount", 0.0}, {"type", "fisheye"}});
    QTest::newRow("kaleidoscope huge") << "Kaleidoscope" << with({{"amount", 1e12}, {"angle", -1e12}})
                                       << with({{"amount", 100.0}, {"angle", -180.0}});
    QTest::newRow("underwater huge") << "Swim" << QVariantMap{{"amount", 1e12}, {"turbulence", 1e12}, {"type", 1}}
                                     << QVariantMap{{"amount", 100.0}, {"turbulence", 100.0}, {"type", 1}};
    // With type 0 the lower limit is 0, not the 1 at which the page's slider begins, so -1e12 is
    // expected to replay as 0.
    QTest::newRow("underwater perlin huge") << "Swim"
                                            << QVariantMap{{"amount", -1e12}, {"turbulence", 1e12}, {"type", 0}}
                                            << QVariantMap{{"amount", 0.0}, {"turbulence", 100.0}, {"type", 0}};
    QTest::newRow("swirl huge") << "Swirl" << with({{"amount", 1e300}}) << with({{"amount", 200.0}});
    QTest::newRow("swirl below") << "Swirl" << with({{"amount", -1e12}}) << with({{"amount", 1.0}});
    // What is no finite number is left out: the kernel reads no amount.
    QTest::newRow("swirl infinite") << "Swirl" << with({{"amount", std::numeric_limits<double>::infinity()}})
                                    << centre;
}

void TestDistortionPages::storedValuesOutsideTheRanges()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, within);
    // A stored step far outside the page's ranges replays as the page's nearest value would.
    const QImage source = photo(64, 48);
    // No page is involved: the parameters go straight to the macro step, as they would from a
    // saved macro, so the sliders cannot have limited them beforehand.
    const QImage out = replayThroughMacroTable(action, source, stored);
    QCOMPARE(out.size(), source.size());
    QCOMPARE(out, replayThroughMacroTable(action, source, within));
}

void TestDistortionPages::fisheyeApplyNeedsAnAmount_data()
{
    // None of the amounts is the page's default of 50, so setting one is a real change and leads
    // to the single request the test counts.
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("-1") << -1 << true;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("100") << 100 << true;
}

void TestDistortionPages::fisheyeApplyNeedsAnAmount()
{
    QFETCH(int, amount);
    QFETCH(bool, enabled);
    PageEditor editor(photo(80, 60));
    auto page = openShownPage<EditorPropertyFisheye>(editor, "Fisheye");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->applyButton()->isEnabled());
    // Connected only after the opening preview is done, so what it counts comes from the change of
    // amount alone.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->amountBox()->setValue(amount);
    // Read straight after setValue(), with no wait in between: the request has to go out during
    // the call.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("amount").toInt(), amount);
    QCOMPARE(page->applyButton()->isEnabled(), enabled);
    QVERIFY(pageSettled(page.get()));
    // Asked again after the preview has finished, because a finished run must not switch the
    // button back on while the amount is 0.
    QCOMPARE(page->applyButton()->isEnabled(), enabled);
}

void TestDistortionPages::underwaterDeactivationKeepsNoResult()
{
    PageEditor editor(photo(80, 60));
    auto page = openShownPage<EditorPropertySwim>(editor, "Swim");
    QVERIFY(page);
    // Waits for a finished preview, so that the null image after deactivate() is known to be a
    // result that was dropped.
    QVERIFY(QTest::qWaitFor([&] { return !page->previewResultImage().isNull(); }, 30000));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QVERIFY(page->previewResultImage().isNull());
}

void TestDistortionPages::underwaterRepeatsItsWater_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("kernel");
    // How often the noise engine has to be initialised after seeding to hold the tables this
    // kernel draws with: once for Underwater, twice for Swim.
    QTest::addColumn<int>("tables");
    // Narrow strips reach a large rate with few pixels. The last row is tall, 40 x 3840, and so
    // shows that the longer side counts and not the width: 3840 / 960 is 4.
    QTest::addColumn<QSize>("size");
    // Qt Test checks the type of each cell against its column, so the values have to be written as
    // floats; a plain 1.0 would be a double.
    QTest::addColumn<float>("rate");
    QTest::newRow("underwater") << QVariant(1) << "Underwater" << 1 << QSize(960, 6) << 1.0f;
    QTest::newRow("any type but 0") << QVariant(5) << "Underwater" << 1 << QSize(200, 30) << 200.0f / 960.0f;
    // The Perlin water takes the second tables of the seeded sequence.
    QTest::newRow("perlin") << QVariant(0) << "Swim" << 2 << QSize(1920, 5) << 2.0f;
    QTest::newRow("no type") << QVariant() << "Swim" << 2 << QSize(40, 3840) << 4.0f;
}

void TestDistortionPages::underwaterRepeatsItsWater()
{
    QFETCH(QVariant, type);
    QFETCH(QString, kernel);
    QFETCH(int, tables);
    QFETCH(QSize, size);
    QFETCH(float, rate);
    const QImage source = photo(size.width(), size.height());
    QVariantMap parameters{{"amount", 60.0}, {"turbulence", 30.0}};
    // An invalid variant means the key is left out entirely, which is the case of a step stored
    // without a type; it must fall to the same kernel as type 0.
    if (type.isValid())
        parameters.insert("type", type);
    const QImage first = replayThroughMacroTable("Swim", source, parameters);
    QCOMPARE(first.size(), source.size());
    // Converted to the result's format first, since a mere difference in format would already make
    // the images unequal.
    QVERIFY(first != source.convertToFormat(first.format()));
    // The fixed seed: the same water every time, whatever ran in between.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(7);
    // The global generator has just been given another seed, so an equal picture shows that the
    // step sets its own seed and does not carry on from the caller's.
    QCOMPARE(replayThroughMacroTable("Swim", source, parameters), first);
    // The engine fills its tables from the generator's sequence, so this seed has to match the one
    // the macro step uses, and nothing may draw a random number between here and the calls to
    // init().
    qsrand(345);
    QT_WARNING_POP
    FilterPerlinNoiseEngine engine;
    // Each init() replaces the tables with the next ones in the sequence; after two calls the
    // engine holds the second set, as the Perlin rows need.
    for (int i = 0; i < tables; ++i)
        engine.init();
    // The rate follows the longer side over 960.
    const QImage expected = runKernel(3, kernel, source,
                                      {{"amount", 60.0}, {"turbulence", 30.0}, {"engine", ptr(&engine)},
                                       {"rate", rate}});
    // Compared exactly: kernel, tables and rate must all agree with what the macro step chose, and
    // one that did not would generally shift the waves.
    QCOMPARE(first, expected);
}

// The test class is declared in a source file and not in a header, so its generated meta-object
// code has to be included at the end, after the class.
QTEST_MAIN(TestDistortionPages)
#include "tst_distortionpages.moc"
