/*
 * Checks ZoomSlider's range arithmetic, its menu, buttons, shortcuts and action filter, and its
 * two-way link with GraphicsView. The inner slider holds whole numbers, zoom times 10000, so 0.19
 * is 1900 and actual size is 10000, while setValue and valueChanged use the plain factor. Most
 * tests first call updateRange with the view size, the pixel ratio and the image size, which fixes
 * the fit value and both limits, and then drive the control and compare the slider's number. The
 * actual pixel setting lives in the shared CoConfigStore, so it is reset after each test.
 */
#include <QtTest>

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/ZoomSlider.h"

namespace {

// Records the number of each action it is asked about and, with block set, refuses it by returning
// true.
struct BlockAll : ZoomSliderEventFilter {
    QList<int> asked;
    bool block = true;
    bool filter(int action) override
    {
        asked << action;
        return block;
    }
};

} // namespace

class TestZoomSlider : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, also after a failed one, so a test that stops halfway cannot
    // leave the scale switched on for the next.
    void cleanup() { CoConfigStore::setValue("Common/ActualPixelScale", false); }

    void initialState()
    {
        ZoomSlider slider;
        QCOMPARE(slider.minimumZoom(), 0.01);
        QCOMPARE(slider.maximumZoom(), 2.0);
        QCOMPARE(slider.sliderZoom(), 2.0);
        QCOMPARE(slider.fitZoom(), 2.0);
        // Before any updateRange the zoom and the fit both stand at 2.0, and a zoom equal to the
        // fit shows as a checked fit button.
        QVERIFY(slider.fitButton()->isChecked());
        QCOMPARE(slider.fitButton()->objectName(), QString("fitButton"));
        QCOMPARE(slider.zoomButton()->objectName(), QString("zoomButton"));
        QVERIFY(slider.zoomInButton()->autoRepeat());
        // No language is loaded in this test, so texts show up as their keys.
        QVERIFY(slider.fitButton()->toolTip().startsWith("zoom/zoom ("));
        QVERIFY(slider.zoomOutButton()->toolTip().startsWith("zoom/zoomout ("));
        QVERIFY(slider.zoomInButton()->toolTip().startsWith("zoom/zoomin ("));
    }

    void ranges_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("fit");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // The view is 800x600. The fit is the smaller side ratio times 0.95: 800 / 4000 = 0.2,
        // times 0.95 = 0.19, so 1900. The minimum is half the fit, 950.
        QTest::newRow("4000x3000") << QSize(4000, 3000) << 1900 << 950 << 20000;
        // 800 / 640 times 0.95 would be 1.1875, but the fit is capped at actual size, 10000, so a
        // small picture is not enlarged to fill the view.
        QTest::newRow("640x480") << QSize(640, 480) << 10000 << 5000 << 40000;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 3958 << 1979 << 30000;
        // One pixel row more than 1920x1080 leaves the fit alone, as the width decides it, but
        // lowers the maximum from 30000 to 20000. This pins the boundary as inclusive.
        QTest::newRow("1920x1081") << QSize(1920, 1081) << 3958 << 1979 << 20000;
        // 0.625 times 0.95 gives 5937.5 and half of that 2968.75; both are cut off, not rounded.
        QTest::newRow("1280x720") << QSize(1280, 720) << 5937 << 2968 << 40000;
        // An empty picture must not lead to a division by zero; it gets the same range as a small
        // one.
        QTest::newRow("empty") << QSize(0, 0) << 10000 << 5000 << 40000;
    }
    void ranges()
    {
        QFETCH(QSize, image);
        QFETCH(int, fit);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        ZoomSlider slider;
        QSignalSpy changed(&slider, &ZoomSlider::valueChanged);
        slider.updateRange(QSize(800, 600), 1.0, image);
        QCOMPARE(slider.fitValue(), fit);
        QCOMPARE(slider.slider()->minimum(), minimum);
        QCOMPARE(slider.slider()->maximum(), maximum);
        QCOMPARE(slider.actualValue(), 10000);
        // The range neither sets the value nor reports one.
        QCOMPARE(changed.count(), 0);
    }

    void menuOfLargePicture()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(4000, 3000));
        // The fit value 1900 is sorted in among the presets. The minimum, 950, is no entry of its
        // own, while the maximum, 20000, is included.
        QCOMPARE(slider.menuValues(),
                 QList<int>({1000, 1900, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 15000, 20000}));
        QCOMPARE(slider.menuText(1900), QString("19% - zoom/windowfit"));
        QCOMPARE(slider.menuText(2000), QString("20%"));
    }

    void menuFitReplacesPreset()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(640, 480));
        const QList<int> values = slider.menuValues();
        // Here the fit equals the 100% preset, so the two must merge into one entry, which carries
        // the fit label.
        QCOMPARE(values.count(10000), 1);
        QCOMPARE(values.first(), 5000);
        QCOMPARE(values.last(), 40000);
        QCOMPARE(slider.menuText(10000), QString("100% - zoom/windowfit"));
    }

    void menuChoiceSetsSlider()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(4000, 3000));
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QSignalSpy changed(&slider, &ZoomSlider::valueChanged);
        // The timer is set before the click because the click returns only after the menu has
        // closed. The lambda runs while the menu is open, highlights the entry whose data is 3000
        // and confirms it with Return.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == 3000)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        slider.zoomButton()->click();
        QCOMPARE(slider.slider()->value(), 3000);
        QCOMPARE(changed.last().at(0).toDouble(), 0.3);
        QCOMPARE(slider.zoomButton()->text(), QString("30%"));
    }

    void actualPixelScale()
    {
        ZoomSlider slider;
        CoConfigStore::setValue("Common/ActualPixelScale", true);
        slider.updateRange(QSize(800, 600), 2.0, QSize(640, 480));
        // The listener is called later; it recomputes the range at once.
        QTRY_COMPARE(slider.actualValue(), 5000);
        // With a pixel ratio of 2.0 and the setting on, actual size is 10000 / 2 = 5000, so a zoom
        // of 0.5 reads as 100%. Switching it off changes the label to 50% without a new setValue.
        slider.setValue(0.5);
        QCOMPARE(slider.zoomButton()->text(), QString("100%"));
        CoConfigStore::setValue("Common/ActualPixelScale", false);
        QTRY_COMPARE(slider.actualValue(), 10000);
        QCOMPARE(slider.zoomButton()->text(), QString("50%"));
    }

    void setValueRounds()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(100, 100));
        slider.setValue(0.333333);
        QCOMPARE(slider.slider()->value(), 5000); // clamped to the minimum of 0.95 x 0.5
        slider.updateRange(QSize(800, 600), 1.0, QSize(40000, 30000));
        slider.setValue(0.333333);
        // 0.333333 times 10000 is 3333.33, stored as 3333. The larger picture lowers the minimum
        // far enough for this value to pass unclamped.
        QCOMPARE(slider.slider()->value(), 3333);
        slider.setValue(0.00005);
        QCOMPARE(slider.slider()->value(), slider.slider()->minimum());
    }

    void fitButtonToggles()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(4000, 3000));
        slider.setValue(0.19);
        QVERIFY(slider.fitButton()->isChecked());
        // The button toggles: from the fit it goes to actual size, 10000, and from there back to
        // 1900.
        slider.fitButton()->click();
        QCOMPARE(slider.slider()->value(), 10000);
        QVERIFY(!slider.fitButton()->isChecked());
        slider.fitButton()->click();
        QCOMPARE(slider.slider()->value(), 1900);
        QVERIFY(slider.fitButton()->isChecked());

        // Actual size within 10 % of the fit: the check comes back.
        slider.updateRange(QSize(800, 600), 1.0, QSize(800, 600));
        // The fit is now 0.95, or 9500. Actual size lies only 500 above it, so the click moves the
        // slider to 10000 and the button still ends up checked.
        slider.setValue(0.95);
        QVERIFY(slider.fitButton()->isChecked());
        slider.fitButton()->click();
        QCOMPARE(slider.slider()->value(), 10000);
        QVERIFY(slider.fitButton()->isChecked());
    }

    void stepButtons()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(4000, 3000));
        slider.setValue(0.5);
        slider.zoomInButton()->click();
        // One step is 100, that is one percentage point of zoom.
        QCOMPARE(slider.slider()->value(), 5100);
        slider.zoomOutButton()->click();
        slider.zoomOutButton()->click();
        QCOMPARE(slider.slider()->value(), 4900);
        slider.setValue(2.0);
        slider.zoomInButton()->click();
        // A step beyond the maximum is clamped, so the value stays at 20000.
        QCOMPARE(slider.slider()->value(), 20000);
    }

    void shortcuts()
    {
        QWidget window;
        auto* slider = new ZoomSlider(&window);
        slider->updateRange(QSize(800, 600), 1.0, QSize(4000, 3000));
        slider->setValue(0.5);
        window.show();
        // Shortcuts are delivered only in an active window; without this wait the key presses
        // could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(slider->slider()->value(), 5100);
        QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(slider->slider()->value(), 4900);
    }

    void filterBlocks()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(800, 600), 1.0, QSize(4000, 3000));
        slider.setValue(0.5);
        BlockAll filter;
        slider.setActionFilter(&filter);
        QSignalSpy changed(&slider, &ZoomSlider::valueChanged);
        slider.zoomInButton()->click();
        slider.zoomOutButton()->click();
        slider.fitButton()->click();
        slider.zoomButton()->click();
        // The numbers follow the click order: zoom in is 2, zoom out 3, fit 4 and the menu button
        // 5. A blocked menu button opens no menu, otherwise its click would wait here for a
        // choice.
        QCOMPARE(filter.asked, QList<int>({2, 3, 4, 5}));
        QCOMPARE(slider.slider()->value(), 5000);
        // A moved slider keeps its value, but nothing is reported.
        slider.setValue(0.6);
        QCOMPARE(slider.slider()->value(), 6000);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(filter.asked.last(), 1);
        // The filter is declared after the slider and so destroyed before it; clearing the pointer
        // keeps the slider from holding a dead filter.
        slider.setActionFilter(nullptr);
    }

    // The owner's wiring: the slider drives the canvas and follows it.
    void drivesCanvas()
    {
        QWidget window;
        auto* view = new GraphicsView(&window);
        view->resize(800, 600);
        auto* slider = new ZoomSlider(&window);
        view->setSceneRect(0, 0, 4000, 3000);
        slider->updateRange(view->size(), 1.0, QSize(4000, 3000));
        // The canvas needs the slider's limits, otherwise the two could settle on different zooms.
        // The last check depends on it: 5.0 is cut to 2.0 on both sides.
        view->setZoomRange(slider->minimumZoom(), slider->maximumZoom());
        connect(slider, &ZoomSlider::valueChanged, view, &GraphicsView::setZoom);
        connect(view, &GraphicsView::zoomChanged, slider, &ZoomSlider::setValue);
        // Checked first, so that the click below unchecks the button and asks for actual size.
        slider->fitButton()->setChecked(true);
        slider->fitButton()->click(); // to actual size
        QCOMPARE(view->zoom(), 1.0);
        slider->fitButton()->click(); // back to fit
        QCOMPARE(view->zoom(), view->fitZoom(QSizeF(4000, 3000), false));
        view->setZoom(0.5);
        QCOMPARE(slider->slider()->value(), 5000);
        view->setZoom(5.0);
        QCOMPARE(view->zoom(), 2.0);
        QCOMPARE(slider->sliderZoom(), 2.0);
    }
};

QTEST_MAIN(TestZoomSlider)
#include "tst_zoomslider.moc"
