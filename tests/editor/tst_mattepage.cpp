/*
 * Checks the matte filter on two levels: the worker is called directly on small flat photos, and
 * the property page is driven inside an editor through its sliders, buttons and dialogs. The
 * expected pixels and sizes follow from simple arithmetic on margins, opacity and picture scaling.
 * Previews arrive asynchronously, so page tests wait on caughtUp() before they read the result or
 * start counting requests. The later tests follow the page's side effects: objects shifted on the
 * canvas, the fill and folder kept in the settings, pictures loaded off the GUI thread, and the
 * history entry that Apply records.
 */
#include "PropertyPageSupport.h"
#include "editor/area/EditorArea.h"
#include "TestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/distort/EditorPropertyMatte.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/distort/FilterMatteWorker.h"
#include "editor/pageparts/PagePictureLoader.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Settings that the tests write and that outlast a single test; init() empties both before each
// one.
const QString kBackKey = QStringLiteral("Editor/Filter.MatteBack");
const QString kImagePathKey = QStringLiteral("Common/Object.ImagePath");
const QRgb Red = qRgb(230, 20, 20);
const QRgb Blue = qRgb(20, 40, 220);
const QRgb Green = qRgb(20, 200, 40);
const QRgb Yellow = qRgb(240, 220, 10);

// Gives a plain colour as the brush string that the parameters and the settings hold. Tests
// compare the parsed colour, not this text.
QString solid(QRgb colour, int opacity = 255)
{
    return CoBrush(QColor(colour), QString(), opacity).toString();
}

// Builds a full parameter set with pixel margins, a blue fill, no picture and full opacity, so a
// test states just what differs.
QVariantMap matte(double left, double top, double right, double bottom, const QVariantMap& more = QVariantMap())
{
    QVariantMap map{{"inside", false},          {"marginPercent", false}, {"marginLeft", left},
                    {"marginTop", top},         {"marginRight", right},   {"marginBottom", bottom},
                    {"roundPercent", false},    {"round", 0},             {"backgroundBrush", solid(Blue)},
                    {"backgroundImage", QImage()}, {"opacity", 100.0}};
    // QVariantMap::insert() replaces the value of an existing key, so entries in more win over the
    // defaults above.
    for (auto it = more.begin(); it != more.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Four bands of rows: red, yellow, green, blue from the top.
QImage bandedPicture(int w, int h)
{
    // Integer division picks the band: with h = 100, rows 0 to 24 give 0 and rows 75 to 99 give 3.
    // The last row stays below 4, so the index is within the array.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb bands[4] = {Red, Yellow, Green, Blue};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, bands[y * 4 / h]);
    return image;
}

// Runs the worker without any page. The controller is declared first and so outlives the worker
// that points to it. QImage's equality also compares formats, so the result is brought to the
// premultiplied format before tests compare whole images.
QImage runMatte(const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(2);
    FilterMatteWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Compares channel by channel, alpha included. Tests pass a tolerance of 8 where a scaled picture
// is sampled, because smoothing shifts colours slightly; plain fills are compared exactly.
bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Opens the matte page in the editor. An empty map opens it with a default ActionProperty, as for
// a new edit; a filled map opens it as a stored matte step. Returns null if the box has no page of
// this type, so callers check the pointer before using it.
EditorPropertyMatte* openPage(PageEditor& editor, const QVariantMap& stored = QVariantMap())
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyMatte*>(box->page(QStringLiteral("Matte")));
    if (page) {
        editor.host.show();
        box->showPropertyWidget(QStringLiteral("Matte"),
                                stored.isEmpty() ? ActionProperty() : ActionProperty(QStringLiteral("Matte"), stored));
    }
    return page;
}

// The last preview is of what the controls show now, and nothing is pending.
bool caughtUp(EditorPropertyMatte* page)
{
    // A null result means that no preview has arrived yet, and a run still in flight could replace
    // the one that is there.
    if (page->resultImage().isNull() || page->isProcessing() || page->runsInFlight() != 0)
        return false;
    // The comparison goes one way: every parameter the controls give now must be in the last
    // processed property with the same value. A key missing there yields an invalid QVariant and
    // counts as not caught up, while extra keys there are ignored.
    const QVariantMap shown = page->buildActionProperty(false).parameters();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (page->lastProperty().value(it.key()) != it.value())
            return false;
    }
    return true;
}

// The rectangle is centred on the shape's own origin, so pos() is the centre of the square and a
// shift of the canvas can be read straight from it.
EditorObjectShapeItem* addSquare(EditorArea* area, const QSizeF& canvas, const QPointF& at)
{
    auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
    shape->setRefSize(canvas);
    shape->setRect(QRectF(-10, -10, 20, 20));
    shape->setPos(at);
    area->objectItem()->addObject(shape);
    return shape;
}

// Sends the event synchronously, so the widget has reacted by the time this returns. The position
// is a fraction of the width at half height. The buttons argument is the state after the event:
// the left button for press and move, none for release.
void sendMouse(QWidget* widget, QEvent::Type type, double fraction, Qt::MouseButtons buttons)
{
    const QPointF at(widget->width() * fraction, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs the private slots as tests, calling initTestCase() once at the start and init()
// before every test function.
class TestMattePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    void init()
    {
        // Without this, a fill picked in one test would be the starting fill of the next, and the
        // tests that expect white would depend on their order.
        CoConfigStore::setValue(kBackKey, QString());
        CoConfigStore::setValue(kImagePathKey, QString());
    }

    void noMarginsShowThePhoto()
    {
        const QImage photo = filledPhoto(QSize(120, 80), Red);
        // With no margins and full opacity the photo must come back identical, pixel for pixel.
        QCOMPARE(runMatte(photo, matte(0, 0, 0, 0)), photo);
        // Where the photo is transparent the matte shows through.
        QImage holed = photo;
        // A pixel value of 0 is fully transparent, so the rectangle from x 30 to 59 and y 20 to 39
        // is a hole in the photo.
        for (int y = 20; y < 40; ++y)
            for (int x = 30; x < 60; ++x)
                holed.setPixel(x, y, 0);
        const QImage out = runMatte(holed, matte(0, 0, 0, 0));
        QCOMPARE(out.pixel(10, 10), Red);
        QCOMPARE(out.pixel(40, 30), Blue);
    }

    void fillBehindTheMargins()
    {
        const QImage out = runMatte(filledPhoto(QSize(120, 80), Red), matte(30, 10, 20, 0));
        // Width is 30 + 120 + 20 = 170 and height 10 + 80 + 0 = 90. The photo then covers x 30 to
        // 149 and y 10 to 89, so the probes below hit its first and last pixel and the column just
        // right of it.
        QCOMPARE(out.size(), QSize(170, 90));
        QCOMPARE(out.pixel(5, 50), Blue);
        QCOMPARE(out.pixel(30, 10), Red);
        QCOMPARE(out.pixel(149, 89), Red);
        QCOMPARE(out.pixel(150, 50), Blue);
        QCOMPARE(out.pixel(100, 5), Blue);
    }

    void opacityZeroShowsOnlyTheMatte()
    {
        // Opacity applies to the photo alone: at 0 the canvas still grows to 140 x 100 and is
        // matte all over.
        const QImage out = runMatte(filledPhoto(QSize(120, 80), Red), matte(10, 10, 10, 10, {{"opacity", 0.0}}));
        QCOMPARE(out, filledPhoto(QSize(140, 100), Blue));
        const QImage half = runMatte(filledPhoto(QSize(120, 80), Red), matte(10, 10, 10, 10, {{"opacity", 50.0}}));
        // At 50 percent each channel is the mean of red and blue, which gives (125, 30, 120). The
        // margin, where no photo lies, keeps the pure fill.
        QVERIFY(near(half.pixel(70, 50), qRgb((230 + 20) / 2, (20 + 40) / 2, (20 + 220) / 2)));
        QCOMPARE(half.pixel(2, 2), Blue);
    }

    void pictureCoversTheCanvas()
    {
        // A 100 x 100 picture on a 400 x 200 canvas is scaled by 4: its top and bottom quarters
        // are cut off, so only the two middle bands show.
        const QImage photo = filledPhoto(QSize(300, 100), Red);
        // The canvas is 300 + 100 by 100 + 100. The scaled picture is 400 x 400 and loses 100 rows
        // at the top and bottom, so yellow fills canvas rows 0 to 99 and green rows 100 to 199.
        const QImage out =
                runMatte(photo, matte(50, 50, 50, 50, {{"opacity", 0.0}, {"backgroundImage", bandedPicture(100, 100)}}));
        QCOMPARE(out.size(), QSize(400, 200));
        // The outermost columns show that the picture reaches both sides. Rows 90 and 110 keep ten
        // pixels away from the band edge, where smooth scaling mixes the colours.
        for (int x : {0, 100, 200, 399}) {
            QVERIFY2(near(out.pixel(x, 4), Yellow, 8), qPrintable(QString::number(x)));
            QVERIFY2(near(out.pixel(x, 90), Yellow, 8), qPrintable(QString::number(x)));
            QVERIFY2(near(out.pixel(x, 110), Green, 8), qPrintable(QString::number(x)));
            QVERIFY2(near(out.pixel(x, 195), Green, 8), qPrintable(QString::number(x)));
        }
        // Laid over it, the photo covers the middle.
        const QImage over =
                runMatte(photo, matte(50, 50, 50, 50, {{"backgroundImage", bandedPicture(100, 100)}}));
        // The photo lies at x 50 to 349 and y 50 to 149, so this point is inside it and the next
        // one is in the margin.
        QCOMPARE(over.pixel(200, 100), Red);
        QVERIFY(near(over.pixel(20, 20), Yellow, 8));
    }

    void marginsAreHeldToTheMarginGeometry()
    {
        // Stored margins of 1000 on a 120 x 80 photo are cut to 40 by the margin geometry.
        const QVariantMap stored = matte(1000, 1000, 1000, 1000);
        const QImage out = runMatte(filledPhoto(QSize(120, 80), Red), stored);
        // 120 + 2 * 40 = 200 and 80 + 2 * 40 = 160.
        QCOMPARE(out.size(), QSize(200, 160));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN counts as 0 for both values: no margin leaves the canvas at the photo's size, and no
        // opacity leaves it all blue.
        QCOMPARE(runMatte(filledPhoto(QSize(120, 80), Red), matte(nan, 0, 0, 0, {{"opacity", nan}})),
                 filledPhoto(QSize(120, 80), Blue));
        // A null photo gives a null result, here even on a worker that was given no controller.
        QVERIFY(FilterMatteWorker().process(QImage(), stored, 0, 100).isNull());
    }

    void controlsAndRanges()
    {
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        EditorPropertyMatte* page = openPage(editor);
        QVERIFY(page);
        // The pixel limit never drops below 100.
        for (int side = 0; side < EditorPropertyMatte::SideCount; ++side) {
            // Half the shorter side of this photo is just 40, so the floor of 100 is what decides
            // the maximum here.
            QCOMPARE(page->pixelSlider(side)->maximum(), 100.0);
            QCOMPARE(page->percentSlider(side)->maximum(), 100.0);
        }
        QCOMPARE(page->opacitySlider()->value(), 100.0);
        QVERIFY(page->unitSwitch()->isChecked());
        // A checked unit switch means percent. The two sets of sliders take turns, and
        // isVisibleTo() asks about the page alone, whatever its parents show.
        QVERIFY(page->percentSlider(EditorPropertyMatte::Top)->isVisibleTo(page));
        QVERIFY(!page->pixelSlider(EditorPropertyMatte::Top)->isVisibleTo(page));
        // Without a stored fill the matte is white.
        QCOMPARE(page->fillButton()->brush().color(), QColor(Qt::white));
        QCOMPARE(page->fillButton()->brush().opacity(), 255);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("Matte"));
        QCOMPARE(built.text(), QStringLiteral("Matte"));
        QCOMPARE(built.value("inside").toBool(), false);
        QCOMPARE(built.value("roundPercent").toBool(), false);
        QCOMPARE(built.value("round").toInt(), 0);
        QVERIFY(built.value("backgroundImage").value<QImage>().isNull());
        // The type is checked as well as the value, so that a whole number such as 100 is still
        // recorded as a double.
        QCOMPARE(int(built.value("opacity").userType()), int(QMetaType::Double));
    }

    void allSidesSliderMovesTheSides()
    {
        PageEditor editor(filledPhoto(QSize(300, 200), Red));
        EditorPropertyMatte* page = openPage(editor);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The page opens in percent, so one click switches to pixels and brings up the pixel
        // sliders.
        page->unitSwitch()->click();
        QVERIFY(page->pixelSlider(EditorPropertyMatte::Left)->isVisibleTo(page));
        // Setting the common slider has to reach the four side sliders at once, before any preview
        // runs.
        page->pixelSlider(EditorPropertyMatte::AllSides)->setValue(25);
        for (int side = EditorPropertyMatte::Top; side < EditorPropertyMatte::SideCount; ++side)
            QCOMPARE(page->pixelSlider(side)->value(), 25.0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // 300 + 2 * 25 = 350 and 200 + 2 * 25 = 250. The margin is white because init() left no
        // stored fill.
        QCOMPARE(page->resultImage().size(), QSize(350, 250));
        QCOMPARE(page->resultImage().pixel(5, 5), qRgb(255, 255, 255));
    }

    void draggingAllSidesMovesTheSidesWithoutPreview()
    {
        PageEditor editor(filledPhoto(QSize(300, 200), Red));
        EditorPropertyMatte* page = openPage(editor);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // Gives the slider a real width, since the mouse positions below are fractions of it.
        page->resize(400, page->sizeHint().height());
        CoSliderBox* all = page->percentSlider(EditorPropertyMatte::AllSides);
        // The spy starts after the opening preview has settled, so it counts just the requests
        // caused by the drag.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        sendMouse(all->slider(), QEvent::MouseButtonPress, 0.1, Qt::LeftButton);
        sendMouse(all->slider(), QEvent::MouseMove, 0.3, Qt::LeftButton);
        sendMouse(all->slider(), QEvent::MouseMove, 0.5, Qt::LeftButton);
        // The value reached depends on the slider's geometry, so the test reads it back and
        // derives everything else from it.
        const int held = all->intValue();
        QVERIFY2(held > 0, qPrintable(QString::number(held)));
        for (int side = EditorPropertyMatte::Top; side < EditorPropertyMatte::SideCount; ++side)
            QCOMPARE(page->percentSlider(side)->intValue(), held);
        // The preview delay passes: a held slider starts nothing.
        QTest::qWait(300);
        QCOMPARE(requests.count(), 0);
        sendMouse(all->slider(), QEvent::MouseButtonRelease, 0.5, Qt::NoButton);
        // One release must cause exactly one request. With a second one the count would pass 1 and
        // this wait would time out.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page) && requests.count() == 1, 20000);
        // On this photo 100 percent equals 100 pixels, half of its 200 pixel height, so the held
        // percentage is also the margin in pixels: 50 gives 400 x 300.
        const int m = qRound(held * 100 / 100.0);
        QCOMPARE(page->resultImage().size(), QSize(300 + 2 * m, 200 + 2 * m));
    }

    void keepRedoShiftsTheObjectsOnce()
    {
        // Editing an earlier step: the objects take the stored step's shift on opening and keep
        // it through the previews; cancel takes it off again.
        PageEditor editor(filledPhoto(QSize(300, 200), Red));
        EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
        // Has to be set before the page opens, because the objects are shifted during opening.
        editor.area->historyManager()->setKeepRedoHistory(true);
        EditorPropertyMatte* page = openPage(editor, matte(40, 0, 10, 0));
        QVERIFY(page);
        // The shift is half the difference between opposite margins: (40 - 10) / 2 = 15 to the
        // right.
        QCOMPARE(page->centreShift(), QPoint(15, 0));
        // Read before any preview is awaited, so the shift must come from opening the page.
        QCOMPARE(shape->pos(), QPointF(115, 50));
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The canvas is now 300 + 10 wide. The new margins alone would mean a shift of (0 - 10) /
        // 2 = -5, yet the object has to stay at 115, since previews do not move it in this mode.
        page->pixelSlider(EditorPropertyMatte::Left)->setValue(0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page) && page->resultImage().width() == 310, 20000);
        QCOMPARE(shape->pos(), QPointF(115, 50));
        page->cancelButton()->click();
        QCOMPARE(shape->pos(), QPointF(100, 50));
    }

    void fillIsKeptInTheSettings()
    {
        // Stored before the editor exists, so the page finds it when it opens.
        CoConfigStore::setValue(kBackKey, solid(Blue));
        {
            // The inner scope destroys the editor and its page before the setting is read back
            // below.
            PageEditor editor(filledPhoto(QSize(120, 80), Red));
            EditorPropertyMatte* page = openPage(editor);
            QCOMPARE(page->fillButton()->brush().color(), QColor(Blue));
            QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
            const CoBrush green(QColor(Green), QString(), 255);
            // The button takes the brush before the signal goes out, so a slot that reads the
            // button finds the new fill.
            page->fillButton()->setBrush(green);
            emit page->fillButton()->brushChanged(green);
            QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
            // Cancelling discards the matte but not the chosen fill, which must still be in the
            // settings afterwards.
            page->cancelButton()->click();
            QVERIFY(!page->isActive());
        }
        QCOMPARE(CoBrush(CoConfigStore::stringValue(kBackKey)).color(), QColor(Green));
    }

    void choosingAFillDropsThePicture()
    {
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        EditorPropertyMatte* page =
                openPage(editor, matte(20, 20, 20, 20, {{"backgroundImage", bandedPicture(40, 40)}}));
        QVERIFY(page);
        QVERIFY(!page->matteImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The canvas is 160 x 120, so the 40 x 40 picture is scaled by 4 and loses 20 rows at the
        // top. Canvas row 30 is scaled row 50, inside the yellow band of rows 40 to 79.
        QVERIFY(near(page->resultImage().pixel(5, 30), Yellow, 8));
        // Other changes keep the picture.
        page->opacitySlider()->setValue(90);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QVERIFY(!page->matteImage().isNull());
        const CoBrush green(QColor(Green), QString(), 255);
        page->fillButton()->setBrush(green);
        emit page->fillButton()->brushChanged(green);
        // The picture is gone as soon as the signal returns, ahead of the new preview.
        QVERIFY(page->matteImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().pixel(5, 30), Green);
    }

    void pictureButtonLoadsTheChosenFile()
    {
        QTemporaryDir dir;
        // Real files are needed here because the picture goes through the file dialog and the
        // loader.
        const QString file = dir.filePath("matte.png");
        QVERIFY(bandedPicture(60, 60).save(file, "PNG"));
        // The stored folder decides where the dialog opens; startedIn below checks that.
        CoConfigStore::setValue(kImagePathKey, dir.path());
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        EditorPropertyMatte* page = openPage(editor, matte(20, 20, 20, 20));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().pixel(5, 30), Blue);

        // Cancelling the dialog changes nothing and starts no preview.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        QString startedIn;
        {
            // The dialog is modal and blocks click(), so this handler answers it from within that
            // call. The braces end the handler's life after one click, so the rejecting one is
            // gone when the accepting one is set up.
            auto answer = TestSupport::answerModals([&](QWidget* modal) {
                if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                    startedIn = files->directory().absolutePath();
                    files->reject();
                }
                return false;
            });
            page->pictureButton()->click();
        }
        QCOMPARE(startedIn, QDir(dir.path()).absolutePath());
        QVERIFY(page->matteImage().isNull());
        // Long enough for the preview delay to pass, so a wrongly scheduled preview would show up
        // in the count.
        QTest::qWait(300);
        QCOMPARE(requests.count(), 0);

        // Emptied so that the check after loading proves that accepting a file stored its folder,
        // and not that the earlier value survived.
        CoConfigStore::setValue(kImagePathKey, QString());
        {
            auto answer = TestSupport::answerModals([&](QWidget* modal) {
                if (auto* files = qobject_cast<QFileDialog*>(modal))
                    TestSupport::acceptFileDialog(files, file);
                return false;
            });
            page->pictureButton()->click();
        }
        // Decoded off the GUI thread: the picture comes from the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(page->matteImage().size(), QSize(60, 60), 20000);
        QCOMPARE(CoConfigStore::stringValue(kImagePathKey), QFileInfo(file).absolutePath());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The 60 x 60 picture covers the 160 x 120 canvas at 160 x 160, so row 30 falls in the
        // yellow band again.
        QVERIFY(near(page->resultImage().pixel(5, 30), Yellow, 8));
        // The fill stays for later.
        QCOMPARE(page->fillButton()->brush().color(), QColor(Blue));
    }

    void unreadablePictureFallsBackToTheFill()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("broken.png");
        QFile bad(file);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is plain text, so the file can be chosen and the
        // failure comes from decoding.
        bad.write("not a picture at all");
        bad.close();
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        EditorPropertyMatte* page = openPage(editor, matte(20, 20, 20, 20));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        {
            auto answer = TestSupport::answerModals([&](QWidget* modal) {
                if (auto* files = qobject_cast<QFileDialog*>(modal))
                    TestSupport::acceptFileDialog(files, file);
                return false;
            });
            page->pictureButton()->click();
        }
        // The matte image is null before the load as well, so the test waits for the loader to
        // finish; checking for null at once would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 20000);
        QVERIFY(page->matteImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().pixel(5, 30), Blue);
    }

    // The dialog offers metafiles: they are converted and drawn on a pool thread, and the
    // matte takes the picture once it is drawn.
    void metafileMatteArrivesOnceDrawn_data()
    {
        // Both rows run the same checks, since the two formats must give the same picture.
        QTest::addColumn<QString>("name");
        QTest::newRow("enhanced metafile") << "rect.emf";
        QTest::newRow("placeable Windows metafile") << "rect.wmf";
    }
    void metafileMatteArrivesOnceDrawn()
    {
        QFETCH(QString, name);
        // The fixture path is a string macro joined to the slash at compile time, so it has to
        // expand to a string literal.
        const QString file = QStringLiteral(DMX_EMF_FIXTURES "/") + name;
        QVERIFY(QFile::exists(file));
        PageEditor editor(filledPhoto(QSize(120, 80), Green));
        EditorPropertyMatte* page = openPage(editor, matte(20, 20, 20, 20));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().pixel(5, 30), Blue);
        // Kept for the last wait, which has to tell a preview with the new picture from this one.
        const QImage before = page->resultImage();
        // Goes past the dialog. The call returns while the file is still being drawn, so there is
        // no picture yet and the loader is busy.
        page->pickFile(file);
        QVERIFY(page->matteImage().isNull());
        QVERIFY(page->pictureLoader()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->matteImage().isNull(), 20000);
        QCOMPARE(page->matteImage().size(), QSize(100, 50));
        // Drawn red in its middle; the matte shows it behind the margins.
        QCOMPARE(QColor(page->matteImage().pixel(50, 25)).name(), QColor(Qt::red).name());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page) && page->resultImage() != before, 20000);
    }

    void fillChosenWhileAMetafileIsDrawnWins()
    {
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        EditorPropertyMatte* page = openPage(editor, matte(20, 20, 20, 20));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The fill is chosen straight after this, with no wait in between, so the load is
        // overtaken before its result is taken up.
        page->pickFile(QStringLiteral(DMX_EMF_FIXTURES "/rect.emf"));
        const CoBrush green(QColor(Green), QString(), 255);
        page->fillButton()->setBrush(green);
        emit page->fillButton()->brushChanged(green);
        // Once the loader is done, its late picture must have been dropped; otherwise it would
        // replace the newer choice.
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 20000);
        QVERIFY(page->matteImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().pixel(5, 30), Green);
    }

    void storedActionReopensWithItsPicture()
    {
        const QImage picture = bandedPicture(40, 40);
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        // These entries replace the defaults of matte(), so the 30s are percentages here and not
        // pixels.
        const QVariantMap stored = matte(30, 30, 30, 30, {{"marginPercent", true}, {"opacity", 70.0},
                                                           {"backgroundImage", picture},
                                                           {"backgroundBrush", solid(Green)}});
        EditorPropertyMatte* page = openPage(editor, stored);
        QVERIFY(page);
        QVERIFY(page->unitSwitch()->isChecked());
        // With four equal margins the common slider shows their value too.
        QCOMPARE(page->percentSlider(EditorPropertyMatte::AllSides)->value(), 30.0);
        QCOMPARE(page->percentSlider(EditorPropertyMatte::Left)->value(), 30.0);
        QCOMPARE(page->opacitySlider()->value(), 70.0);
        QCOMPARE(page->fillButton()->brush().color(), QColor(Green));
        QCOMPARE(page->matteImage(), picture);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The page and a direct run of the worker must agree on every pixel, which shows that the
        // stored values pass through the controls unchanged.
        QCOMPARE(page->resultImage(), runMatte(filledPhoto(QSize(120, 80), Red), stored));
    }

    void pixelLimitNeverDropsBelow100()
    {
        PageEditor editor(filledPhoto(QSize(120, 80), Red));
        EditorPropertyMatte* page = openPage(editor, matte(100, 100, 100, 100));
        QVERIFY(page);
        // The controls keep the stored 100 although the geometry allows only 40 pixels on this
        // photo. The cut happens in the worker, so the result is 200 x 160.
        QCOMPARE(page->pixelSlider(EditorPropertyMatte::AllSides)->value(), 100.0);
        QCOMPARE(page->pixelSlider(EditorPropertyMatte::Bottom)->value(), 100.0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().size(), QSize(200, 160));
    }

    void applyRecordsTheMatteMovesObjectsAndReplays()
    {
        const QImage photo = filledPhoto(QSize(300, 200), Red);
        PageEditor editor(photo);
        EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
        EditorObjectControlItem* layer = editor.area->objectItem();
        EditorPropertyMatte* page = openPage(editor, matte(40, 0, 10, 0, {{"opacity", 80.0}}));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QCOMPARE(page->resultImage().size(), QSize(350, 200));
        QCOMPARE(page->centreShift(), QPoint(15, 0));
        QCOMPARE(shape->pos(), QPointF(115, 50));
        // Taken before Apply, to be compared with the editor's image and with the replay.
        const QImage result = page->resultImage();
        HistoryManager* history = editor.area->historyManager();
        const int entries = history->count();
        const int states = layer->stateIndex();
        page->applyButton()->click();
        // Apply finishes asynchronously, so the new entry is awaited and not read at once.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), entries + 1, 20000);
        QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), result);
        const ActionProperty recorded = history->actionList(false).last();
        QCOMPARE(recorded.name(), QStringLiteral("Matte"));
        QCOMPARE(recorded.value("marginLeft").toDouble(), 40.0);
        QCOMPARE(recorded.value("opacity").toDouble(), 80.0);
        // The object was already moved by (40 - 10) / 2 = 15 for the preview; Apply must not add
        // the shift again. It records one new state of the object layer to go with the history
        // entry.
        QCOMPARE(shape->pos(), QPointF(115, 50));
        QCOMPARE(layer->stateIndex(), states + 1);
        // Replaying the recorded step on the untouched photo has to reproduce the applied image
        // exactly.
        QCOMPARE(replayThroughMacroTable(recorded, photo), result);
    }

    void cancelPutsTheObjectsBack()
    {
        PageEditor editor(filledPhoto(QSize(300, 200), Red));
        EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
        EditorPropertyMatte* page = openPage(editor, matte(0, 0, 0, 40));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // A bottom margin alone moves the centre up by half of it: 50 - 40 / 2 = 30.
        QCOMPARE(shape->pos(), QPointF(100, 30));
        const int entries = editor.area->historyManager()->count();
        page->cancelButton()->click();
        QVERIFY(!page->isActive());
        QCOMPARE(shape->pos(), QPointF(100, 50));
        // Cancel leaves no trace: the object is back, no entry is added and the image keeps its
        // size.
        QCOMPARE(editor.area->historyManager()->count(), entries);
        QCOMPARE(editor.area->currentImage().size(), QSize(300, 200));
        // Closing drops the picture; the next edit starts without one.
        EditorPropertyMatte* again = openPage(editor);
        QVERIFY(again->matteImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(again), 20000);
    }
};

// The test class with Q_OBJECT is defined in this source file, so the moc output has to be
// included after it.
QTEST_MAIN(TestMattePage)
#include "tst_mattepage.moc"
