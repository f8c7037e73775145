/*
 * Drives the artistic filter pages that have a single slider from opening to history entry.
 * PageEditor supplies the editor, openPage shows the page for an action name, and settled tells
 * when its filter runs are over. The tables hold each action's range, parameter name and stored
 * type, so one test body serves the whole family. A further test starts a child process that opens
 * the Newsprint page on a virtual screen and saves what is really painted there.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/EditorPropertyNewsprint.h"
#include "editor/artistic/EditorPropertyOneSlider.h"
#include "editor/artistic/OneSliderFilters.h"
#include "editor/workers/FilterNewsprintWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// The same switch goes to runScreenshotChild and to mainWithScreenshotChild, so that the started
// process runs runChild and not the tests.
const char* const ChildSwitch = "--under-xvfb";

// A photo with a soft gradient and a few hard edges, so every filter of the family changes it.
QImage photo(const QSize& size = QSize(360, 240))
{
    // Red climbs by 4 per column and falls from 252 back to 0 at x = 64, and green wraps in the
    // same way down the rows. Blue alternates between 30 and 220 in 8-pixel squares.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 4) % 256, (y * 5) % 256, (x / 8 + y / 8) % 2 ? 220 : 30));
    return image;
}

// Sends the event directly, so the widget has handled it when this returns and the caller can
// check the effect at once.
void mouse(QWidget* w, QEvent::Type type, int x)
{
    const QPointF pos(x, w->height() / 2);
    // As in real input, a move names no button as its cause but has the left one held, and a
    // release names the left one with none held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

EditorPropertyOneSlider* openPage(PageEditor& editor, const QString& action, const ActionProperty& stored)
{
    EditorPropertyBox* box = editor.area->propertyBox();
    // The cast gives null when the action has no page or a page of another class, and callers
    // check for that before using the result.
    auto* page = qobject_cast<EditorPropertyOneSlider*>(box->page(action));
    if (!page)
        return nullptr;
    box->showPropertyWidget(action, stored);
    return page;
}

bool settled(EditorPropertyOneSlider* page)
{
    // All three conditions are needed, since a result being there does not tell whether another
    // run is still on its way.
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

bool useSourceTheme()
{
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    return selectTheme("basic");
}

// The newsprint page open on a purple photo too small for more than the smallest screen, whose
// four thresholds all lie below 200: the dots light fully, so the photo shows (255, 0, 255).
int runChild(const QString& output)
{
    useSourceTheme();
    // Matches the 1000x800x24 virtual screen that newsprintScreenshot asks for, so change both
    // together.
    EditorPropertyWidget::setScreenSizeOverride(QSize(1000, 800));
    PageEditor editor(filledPhoto(QSize(200, 100), qRgb(200, 0, 200)));
    editor.host.show();
    // The exit codes tell the failures apart: 1 the picture was not saved, 2 no page, 3 the window
    // never appeared, 4 the filter did not finish, 5 the filter gave another colour.
    if (!QTest::qWaitForWindowExposed(&editor.host))
        return 3;
    EditorPropertyOneSlider* page = openPage(editor, QStringLiteral("Newsprint"), ActionProperty());
    if (!page)
        return 2;
    if (!QTest::qWaitFor([&]() { return settled(page); }, 20000))
        return 4;
    QWidget* viewport = editor.area->view()->viewport();
    const QPoint centre = viewport->mapToGlobal(viewport->rect().center());
    // An 80 x 40 rectangle in screen coordinates around the middle of the view, where the photo is
    // expected.
    const QRect cell(centre - QPoint(40, 20), QSize(80, 40));
    const QColor lit(255, 0, 255);
    // Tests the filter's own output at the middle of the 200 x 100 photo first, so a wrong filter
    // result is not mistaken for a painting problem.
    if (page->resultImage().pixel(100, 50) != lit.rgb())
        return 5;
    TestSupport::writeCellNote(output, cell, lit);
    // The last argument comes to 80 * 40 / 2 + 1 = 1601, one more than half of the cell's 3200
    // pixels.
    QImage shot = TestSupport::grabScreenUntil(cell, lit, 12, cell.width() * cell.height() / 2 + 1);
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

class TestArtisticPages : public QObject {
    Q_OBJECT
private:
    // Receives the screenshot, and is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The language base has to be set before the language is loaded. The tests compare English
        // captions such as "Amount" and "Watercolor Pencil".
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Qt Test calls init and cleanup around each data row, so the pages see a 1920 x 1080 screen
    // whatever the machine has.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void pageFromTheBox_data();
    void pageFromTheBox();
    void storedValueReopens_data();
    void storedValueReopens();
    void badStoredValues_data();
    void badStoredValues();
    void newsprintScreenshot();
};

void TestArtisticPages::pageFromTheBox_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("key");
    // The QMetaType id of the stored parameter, either Double or Int.
    QTest::addColumn<int>("type");
    // The parameter value expected once the slider stands at 70, or at 7 for Illusion, whose range
    // ends at 12.
    QTest::addColumn<double>("atSeventy");
    const int d = QMetaType::Double, i = QMetaType::Int;
    QTest::newRow("jitter") << "Jitter" << "Jitter" << 0 << 100 << 50 << "radiusAmount" << d << 70.0;
    QTest::newRow("crystallize") << "Crystallize" << "Crystallize" << 0 << 100 << 50 << "cellSizeAmount" << d << 70.0;
    QTest::newRow("cellophane") << "Cellophane" << "Cellophane" << 0 << 100 << 50 << "amount" << d << 70.0;
    QTest::newRow("watercolor pencil") << "WatercolorPencil" << "Watercolor Pencil" << 0 << 100 << 100 << "amount" << i << 70.0;
    QTest::newRow("newsprint") << "Newsprint" << "Newsprint" << 0 << 100 << 80 << "cellWidthAmount" << d << 70.0;
    QTest::newRow("color pencil") << "ColorPencil" << "Color Pencil" << 10 << 100 << 30 << "amount" << i << 70.0;
    QTest::newRow("illusion") << "Illusion" << "Illusion" << 0 << 12 << 3 << "amount" << i << 7.0;
    // Dilate and Erode do not store the slider value itself but 1 + value / 10, so 70 becomes 8.0.
    QTest::newRow("dilate") << "Dilate" << "Dilate" << 0 << 100 << 50 << "kernelSize" << d << 8.0;
    QTest::newRow("erode") << "Erode" << "Erode" << 0 << 100 << 50 << "kernelSize" << d << 8.0;
    QTest::newRow("crayon") << "Crayon" << "Crayon" << 0 << 100 << 50 << "amount" << i << 70.0;
}

void TestArtisticPages::pageFromTheBox()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, initial);
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(double, atSeventy);
    const QImage original = photo();
    PageEditor editor(original);
    editor.host.show();
    EditorPropertyOneSlider* page = openPage(editor, action, ActionProperty());
    QVERIFY(page);
    CoSliderBox* box = page->sliderBox();
    QCOMPARE(box->minimum(), double(minimum));
    QCOMPARE(box->maximum(), double(maximum));
    QVERIFY(!box->isDecimal());
    QVERIFY(!box->hasTracking());
    QCOMPARE(box->slider()->sliderType(), int(CoSlider::Bar));
    QCOMPARE(box->slider()->label(), QStringLiteral("Amount"));
    QVERIFY(page->maskFrame());
    // The spy has to be in place before the opening run finishes, or the count of 1 below would
    // miss it.
    QSignalSpy finished(page->processor(), &FilterProcessor::processFinished);

    // Opening runs once, at the initial value, on the full-size photo.
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(box->value(), double(initial));
    QCOMPARE(page->resultImage().size(), original.size());
    QVERIFY(page->resultImage() != original);

    // A drag runs nothing until the release, which runs once.
    CoSlider* slider = box->slider();
    // A width of 200 keeps the drag from x = 40 to x = 150 inside the slider.
    slider->resize(200, slider->height());
    mouse(slider, QEvent::MouseButtonPress, 40);
    for (int x = 50; x <= 150; x += 10)
        mouse(slider, QEvent::MouseMove, x);
    QCOMPARE(page->runsInFlight(), 0);
    QCOMPARE(finished.count(), 1);
    mouse(slider, QEvent::MouseButtonRelease, 150);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    // The wait above ends as soon as the count reaches 2. Asking again after the page has settled
    // catches an unwanted third run.
    QCOMPARE(finished.count(), 2);

    // The property carries one parameter of the stored type.
    const int seventy = maximum == 12 ? 7 : 70;
    box->setValue(seventy);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), action);
    QCOMPARE(built.text(), title);
    QCOMPARE(built.parameters().size(), 1);
    QCOMPARE(int(built.value(key).userType()), type);
    QCOMPARE(built.value(key).toDouble(), atSeventy);

    // Apply records one entry with that parameter and shows the stored result.
    const QImage result = page->resultImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    // Entry 0 was there before Apply, so the new action is entry 1.
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), action);
    // Beside the parameter only the run's own "_" entries may travel.
    for (const QString& stored : recorded.parameters().keys())
        QVERIFY2(stored == key || stored.startsWith(QLatin1Char('_')), qPrintable(stored));
    QCOMPARE(int(recorded.value(key).userType()), type);
    QCOMPARE(recorded.value(key).toDouble(), atSeventy);
    QCOMPARE(editor.area->currentImage(), result);
}

void TestArtisticPages::storedValueReopens_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("slider");
    // The way back from kernel size to slider is (size - 1) * 10: 3.5 gives 25, 11 gives 100 and 1
    // gives 0.
    QTest::newRow("dilate kernelSize 3.5 shows 25") << "Dilate" << QVariantMap{{"kernelSize", 3.5}} << 25.0;
    QTest::newRow("erode kernelSize 11 shows 100") << "Erode" << QVariantMap{{"kernelSize", 11.0}} << 100.0;
    QTest::newRow("erode kernelSize 1 shows 0") << "Erode" << QVariantMap{{"kernelSize", 1.0}} << 0.0;
    // The slider moves in whole steps, and a stored fraction is cut off, not rounded up to 13.
    QTest::newRow("jitter 12.7 shows 12") << "Jitter" << QVariantMap{{"radiusAmount", 12.7}} << 12.0;
    QTest::newRow("watercolor 20") << "WatercolorPencil" << QVariantMap{{"amount", 20}} << 20.0;
    QTest::newRow("illusion 9") << "Illusion" << QVariantMap{{"amount", 9}} << 9.0;
    QTest::newRow("newsprint 5") << "Newsprint" << QVariantMap{{"cellWidthAmount", 5.0}} << 5.0;
    // Crayon ignores the stored 90 and opens at its initial value.
    QTest::newRow("crayon always opens at 50") << "Crayon" << QVariantMap{{"amount", 90}} << 50.0;
    QTest::newRow("no parameters keep the initial value") << "ColorPencil" << QVariantMap() << 30.0;
}

void TestArtisticPages::storedValueReopens()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(double, slider);
    PageEditor editor(photo());
    editor.host.show();
    EditorPropertyOneSlider* page = openPage(editor, action, ActionProperty(action, stored));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->sliderBox()->value(), slider);
}

void TestArtisticPages::badStoredValues_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("slider");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The size maps to about 1e10, which fits no 32-bit int, so this row also covers a value that
    // must be limited before any conversion to int.
    QTest::newRow("dilate 1e9") << "Dilate" << QVariant(1e9) << 100.0;
    QTest::newRow("dilate negative") << "Dilate" << QVariant(-3.0) << 0.0;
    // NaN compares false with both limits and cannot be clamped by comparison, so the initial
    // value has to stand.
    QTest::newRow("dilate NaN keeps 50") << "Dilate" << QVariant(nan) << 50.0;
    QTest::newRow("newsprint 1e9") << "Newsprint" << QVariant(1e9) << 100.0;
    QTest::newRow("crystallize negative") << "Crystallize" << QVariant(-20.0) << 0.0;
    // The lower limit is the filter's own minimum of 10, not 0.
    QTest::newRow("color pencil below its floor") << "ColorPencil" << QVariant(-5) << 10.0;
    QTest::newRow("illusion 1e9") << "Illusion" << QVariant(1e9) << 12.0;
    // Text that is no number counts as no value and leaves the slider at its initial position.
    QTest::newRow("cellophane text keeps 50") << "Cellophane" << QVariant(QStringLiteral("lots")) << 50.0;
}

void TestArtisticPages::badStoredValues()
{
    QFETCH(QString, action);
    QFETCH(QVariant, stored);
    QFETCH(double, slider);
    // The filter table supplies the parameter name, so the rows need just the action and the bad
    // value.
    const OneSliderFilters::Filter* filter = OneSliderFilters::find(action);
    QVERIFY(filter);
    PageEditor editor(photo());
    editor.host.show();
    EditorPropertyOneSlider* page =
            openPage(editor, action, ActionProperty(action, {{QString::fromLatin1(filter->parameter), stored}}));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->sliderBox()->value(), slider);
    QCOMPARE(page->resultImage().size(), photo().size());
}

void TestArtisticPages::newsprintScreenshot()
{
    DMX_REQUIRE_XVFB();
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("newsprint-page.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    // An empty string means success, and any other text is the reason for the failure.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // runChild opens a page without going through the test class, so the lambda repeats the set-up
    // done in initTestCase.
    return TestSupport::mainWithScreenshotChild<TestArtisticPages>(argc, argv, ChildSwitch, runChild, [] {
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    });
}

#include "tst_artisticpages.moc"
