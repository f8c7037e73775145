// Freckle removal: the threshold sizes per detail level, the dark dots on a skin picture lowered
// under the stroke while the rest of it stays, the detection view, and the tool's own page.
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/brush/EditorBrushFreckleRemoval.h"
#include "editor/brushengine/FilterFreckleRemovalWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>

namespace {

// Its lightness is (205 + 160 + 130) / 3 = 165, the level a repaired freckle has to come close to.
const QRgb kSkin = qRgb(205, 160, 130);
// The top-left corners of dots of 2 x 2 pixels. All of them lie within kStroke, which covers
// columns 14 to 37 and rows 14 to 39.
const QList<QPoint> kDots = {{20, 20}, {30, 26}, {24, 34}};
const QRect kStroke(14, 14, 24, 26);

// Passing the skin colour itself as the spot gives a picture without freckles. The picture is
// opaque, so premultiplying changes none of the colours and they can be compared as written.
QImage skin(const QColor& spot = QColor(0, 0, 0))
{
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(kSkin);
    QPainter painter(&image);
    for (const QPoint& dot : kDots)
        painter.fillRect(QRect(dot, QSize(2, 2)), spot);
    return image;
}

QImage strokeMask(const QSize& size, const QRect& brushed)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    // White is opaque and sets the mask's alpha to 255 in the brushed part, leaving 0 elsewhere.
    // The painter is a temporary that ends with this statement, so it has let go of the mask
    // before the return. An empty rectangle leaves the mask all 0.
    QPainter(&mask).fillRect(brushed, Qt::white);
    return mask;
}

// Runs a fresh worker over the photo and returns the whole picture. The mask travels through the
// map as a plain pointer, so it must stay alive until process returns; null stands for no mask.
QImage run(const QImage& photo, const QImage* mask, const QRect& stroke, bool view, bool erode)
{
    FilterFreckleRemovalWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QVariantMap map{{QStringLiteral("srcRect"), stroke},
                          {QStringLiteral("viewThreshold"), view},
                          {QStringLiteral("detail"), 1},
                          {QStringLiteral("erode"), erode},
                          {QStringLiteral("brushRadius"), 12},
                          {QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(mask)))}};
    const QImage result = worker.process(photo, map, 0, 100);
    // The controller is declared after the worker and so is destroyed before it. Clearing the
    // pointer keeps the worker from holding one to a destroyed object.
    worker.setController(nullptr);
    return result;
}

int lightness(QRgb p)
{
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

} // namespace

class TestBrushFreckle : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void thresholdPerDetail_data();
    void thresholdPerDetail();
    void dotsUnderTheStrokeAreLowered_data();
    void dotsUnderTheStrokeAreLowered();
    void detectionView();
    void eachStrokeLooksAtItsOwnPixels();
    void nothingToFind_data();
    void nothingToFind();
    void toolPageAndParameters();
    void offeredInTestingModeOnly();
};

// The configuration and the testing mode are shared by the whole process, so both are put back
// before each test.
void TestBrushFreckle::init()
{
    CoConfigStore::reset();
    setTestingMode(false);
}

// A failed check leaves its test function early, but Qt Test still calls this, so the testing mode
// is switched off after a failure too.
void TestBrushFreckle::cleanup()
{
    setTestingMode(false);
}

void TestBrushFreckle::thresholdPerDetail_data()
{
    QTest::addColumn<int>("detail");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("delta");
    QTest::newRow("low") << 0 << 2500.0 << 3;
    QTest::newRow("mid") << 1 << 500.0 << 3;
    QTest::newRow("high") << 2 << 100.0 << 1;
    // An unknown level gets the same values as the middle one.
    QTest::newRow("other") << 7 << 500.0 << 3;
}

void TestBrushFreckle::thresholdPerDetail()
{
    QFETCH(int, detail);
    QFETCH(double, radius);
    QFETCH(int, delta);
    const QVariantMap map =
            FilterFreckleRemovalWorker::thresholdParameters(detail, QSize(4000, 3000), QRect(10, 10, 100, 60));
    QCOMPARE(map.value("adaptive").toBool(), true);
    QCOMPARE(map.value("radius").toDouble(), radius);
    QCOMPARE(map.value("delta").toInt(), delta);
}

void TestBrushFreckle::dotsUnderTheStrokeAreLowered_data()
{
    QTest::addColumn<bool>("erode");
    QTest::addColumn<QColor>("spot");
    // The lightness of the spots is 0 for black, 108 for brown and 131 for light brown. Against
    // the skin's 165 and a tolerance of 12, a spot left as it was fails in every row.
    QTest::newRow("threshold as found") << false << QColor(0, 0, 0);
    QTest::newRow("eroded") << true << QColor(0, 0, 0);
    // Ordinary freckles are only darker than the skin around them, far from black.
    QTest::newRow("brown spots") << false << QColor(150, 100, 75);
    QTest::newRow("light brown spots, eroded") << true << QColor(175, 125, 95);
}

void TestBrushFreckle::dotsUnderTheStrokeAreLowered()
{
    QFETCH(bool, erode);
    QFETCH(QColor, spot);
    const QImage photo = skin(spot);
    const QImage mask = strokeMask(photo.size(), kStroke);
    const QImage result = run(photo, &mask, kStroke, false, erode);
    QCOMPARE(result.size(), photo.size());
    const int skinLightness = lightness(kSkin);
    for (const QPoint& dot : kDots) {
        // Makes sure that the dot was there to begin with; without it, a picture drawn wrongly
        // could pass as a repaired one.
        QCOMPARE(photo.pixel(dot), spot.rgb());
        // Filled from the skin around: within a few levels of it.
        QVERIFY2(std::abs(lightness(result.pixel(dot)) - skinLightness) < 12,
                 qPrintable(QString::number(lightness(result.pixel(dot)))));
    }
    // Skin that is no freckle stays as it was, and so does the photo away from the stroke.
    QCOMPARE(result.pixel(kStroke.topLeft() + QPoint(1, 1)), kSkin);
    // This pixel lies outside the stroke's rectangle, while the one checked before it, (15, 15),
    // is brushed skin without a freckle.
    QCOMPARE(result.pixel(2, 2), kSkin);
}

// Anything the worker kept from the first stroke, such as an empty detection result, would show up
// here: the second stroke has the same rectangle and mask, so only the photo's pixels tell the two
// apart.
void TestBrushFreckle::eachStrokeLooksAtItsOwnPixels()
{
    // One worker for both strokes, as the brush keeps it: a clean patch first, then freckles
    // under a stroke of the same size.
    FilterFreckleRemovalWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const auto stroke = [&](const QImage& photo, const QImage& mask) {
        return worker.process(photo,
                              {{QStringLiteral("srcRect"), kStroke},
                               {QStringLiteral("detail"), 1},
                               {QStringLiteral("maskImage"),
                                QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&mask)))}},
                              0, 100);
    };
    const QImage clean(skin(QColor(kSkin)));
    const QImage mask = strokeMask(clean.size(), kStroke);
    // With no freckles under the brush the photo has to come back exactly as it was.
    QCOMPARE(stroke(clean, mask), clean);
    const QImage freckled = skin(QColor(150, 100, 75));
    const QImage result = stroke(freckled, mask);
    worker.setController(nullptr);
    for (const QPoint& dot : kDots)
        QVERIFY(std::abs(lightness(result.pixel(dot)) - lightness(kSkin)) < 12);
}

void TestBrushFreckle::detectionView()
{
    const QImage photo = skin();
    // The brush covers columns 14 to 25 of a stroke that reaches to column 37, so the rectangle
    // has a brushed and an unbrushed part.
    const QRect brushed(14, 14, 12, 26);
    const QImage mask = strokeMask(photo.size(), brushed);
    const QImage view = run(photo, &mask, kStroke, true, false);
    const QRgb red = qRgb(255, 0, 0);
    // A freckle under the brush and the unbrushed part of the stroke's rectangle show red.
    QCOMPARE(view.pixel(kDots.at(0)), red);
    // (34, 20) is plain skin in the unbrushed part. The next two probes keep the skin colour: (16,
    // 16) because it is brushed but no freckle, (2, 2) because it lies outside the stroke.
    QCOMPARE(view.pixel(34, 20), red);
    QCOMPARE(view.pixel(16, 16), kSkin);
    QCOMPARE(view.pixel(2, 2), kSkin);
}

// Each row takes away one thing the repair needs, while the photo still has its freckles. An
// unchanged result therefore means that the worker left the photo alone.
void TestBrushFreckle::nothingToFind_data()
{
    QTest::addColumn<QRect>("stroke");
    QTest::addColumn<bool>("withMask");
    QTest::addColumn<QRect>("brushed");
    QTest::newRow("empty rectangle") << QRect(14, 14, 0, 10) << true << kStroke;
    QTest::newRow("no mask") << kStroke << false << kStroke;
    QTest::newRow("nothing brushed") << kStroke << true << QRect();
    QTest::newRow("outside the photo") << QRect(100, 100, 10, 10) << true << kStroke;
}

void TestBrushFreckle::nothingToFind()
{
    QFETCH(QRect, stroke);
    QFETCH(bool, withMask);
    QFETCH(QRect, brushed);
    const QImage photo = skin();
    const QImage mask = strokeMask(photo.size(), brushed);
    QCOMPARE(run(photo, withMask ? &mask : nullptr, stroke, false, true), photo);
}

void TestBrushFreckle::toolPageAndParameters()
{
    EditorBrushFreckleRemoval tool;
    QCOMPARE(tool.typeName(), QStringLiteral("FreckleRemoval"));
    QCOMPARE(tool.iconName(), QStringLiteral("editor_fremoval"));
    QCOMPARE(tool.toolIconName(), QStringLiteral("editor_tools_freckleremoval"));
    QCOMPARE(tool.flags(), EditorBrush::UndoFlag | EditorBrush::ApplyPerStrokeFlag | EditorBrush::CancelableFlag);
    QVariantMap map = tool.parameters();
    // The radius is 0 until setBrushSize has been called.
    QCOMPARE(map.value("brushRadius").toInt(), 0);
    QCOMPARE(map.value("detail").toInt(), 1);
    QCOMPARE(map.value("viewThreshold").toBool(), false);
    QCOMPARE(map.value("erode").toBool(), true);
    QVERIFY(tool.setBrushSize(17));
    QCOMPARE(tool.parameters().value("brushRadius").toInt(), 17);

    QWidget parent;
    QWidget* page = tool.createOptionsWidget(&parent);
    QVERIFY(page);
    QVERIFY(page->findChild<QLabel*>());
    const QList<QRadioButton*> levels = page->findChildren<QRadioButton*>();
    QCOMPARE(levels.size(), 3);
    QVERIFY(levels.at(1)->isChecked());
    QSignalSpy changed(&tool, &EditorBrush::parameterChanged);
    // Level 1 is already chosen, so clicking it again must not report a change.
    levels.at(1)->click();
    QCOMPARE(changed.count(), 0);
    levels.at(2)->click();
    QCOMPARE(tool.detail(), 2);
    QCOMPARE(changed.count(), 1);
    // Each box reports once per click. The view starts off and erode starts on, so after one click
    // each the map holds true and false.
    tool.thresholdBox()->click();
    QCOMPARE(changed.count(), 2);
    tool.erodeBox()->click();
    QCOMPARE(changed.count(), 3);
    map = tool.parameters();
    QCOMPARE(map.value("detail").toInt(), 2);
    QCOMPARE(map.value("viewThreshold").toBool(), true);
    QCOMPARE(map.value("erode").toBool(), false);

    // Through the tool: the stroke's rectangle of the repaired photo.
    const QImage photo = skin();
    const QImage mask = strokeMask(photo.size(), kStroke);
    FilterWorkerController controller(2);
    // The second click turns the detection view off again; otherwise process would paint the
    // freckles red instead of repairing them. It has to come before parameters() is read below.
    tool.thresholdBox()->click();
    tool.setMaskImage(&mask);
    tool.setController(&controller);
    // Unlike the worker, the tool returns just the stroke's rectangle, so the dot at (30, 26) is
    // found at (16, 12). It was black, and a lightness above 120 shows that it has been filled.
    const QImage block = tool.process(photo, kStroke, tool.parameters(), 0, 100);
    // The mask and the controller are declared after the tool and destroyed before it, so the tool
    // has to give up both pointers first.
    tool.setMaskImage(nullptr);
    tool.setController(nullptr);
    QCOMPARE(block.size(), kStroke.size());
    QVERIFY(lightness(block.pixel(kDots.at(1) - kStroke.topLeft())) > 120);
}

// The mode is set before the second factory is built, and a new factory is used for each mode.
// Tool 15 is there without the testing mode, which shows that the first factory leaves out tool 18
// and is not simply empty.
void TestBrushFreckle::offeredInTestingModeOnly()
{
    {
        EditorBrushFactory factory;
        QVERIFY(!factory.tool(18));
        QVERIFY(factory.tool(15));
    }
    setTestingMode(true);
    EditorBrushFactory factory;
    QVERIFY(qobject_cast<EditorBrushFreckleRemoval*>(factory.tool(18)));
}

// Provides a main() with a QApplication, which the page test needs for its widgets.
QTEST_MAIN(TestBrushFreckle)
#include "tst_brushfreckle.moc"
