/*
 * Tests Filter3DWorker in two processes. TestFilter3D runs where no OpenGL context can be made and
 * checks the fallback to the source photo, the camera distances, the circle mask and the macro
 * lookup. Its last slot starts the program again with ChildSwitch under a virtual X server, where
 * main runs RenderChecks instead and real pictures are drawn. Those are judged by alpha, by a few
 * chosen pixels or by equality with another picture, not by stored references. In both processes
 * the OpenGL surface is made on the GUI thread before the first render.
 */
#include "common/pickers/CoBrush.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/ImageUtil.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/threed/Filter3DWorker.h"
#include "editor/render/OpenglSurfaceContainer.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// rendersUnderX passes this to the child process and main looks for it as the first argument, so
// both must use the same text.
const char* const ChildSwitch = "--under-xvfb";

// fill writes the pixel value as it stands, so colour has to be premultiplied already. The opaque
// qRgb values passed here read the same in both forms.
QImage photo(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A photo whose every pixel differs: red along x, green along y.
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Red runs from 0 in the first column to 255 in the last: at width 40, x = 10 gives 10 * 255 /
    // 39 = 65. qMax keeps the divisor at 1 for a picture one pixel wide or high.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 90));
    return image;
}

// Gives a brush in the text form that the tests pass as backgroundBrush. The type is set after
// construction, so the same steps serve the Transparent and the Color brush.
QString brushText(int type, const QColor& colour)
{
    CoBrush brush(colour, QString(), 255);
    brush.setType(type);
    return brush.toString();
}

// Built during static initialisation, before main makes an application object, so nothing
// brushText calls may depend on one.
const QString kClear = brushText(CoBrush::Transparent, Qt::white);

// Counts pixels of full alpha only. Antialiased edge pixels stay out, so the count is a little
// below the area an object covers.
int opaqueCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255;
    return count;
}

// Unlike opaqueCount this takes any alpha above 0, so the soft edge pixels of a row count towards
// its width.
int opaqueInRow(const QImage& image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Calls the worker directly, without a FilterProcessor, so the picture is ready on return. A new
// worker for each call keeps one render from leaning on what a worker kept from another.
QImage render(const QImage& source, const QVariantMap& parameters)
{
    Filter3DWorker worker;
    return worker.process(source, parameters, 0, 100);
}

// The renders, on a real X server where Mesa draws in software.
class RenderChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyObjectDraws_data();
    void everyObjectDraws();
    void sphereIsLitAndTrimmedToItself();
    void previewKeepsTheObjectCentred();
    void backgroundFillsTheObjectsBox();
    void coneNarrowsToItsTip();
    void tilesJoinAndReportProgress();
    void flatGreyFileNormalMapDrawsLikeTheDefault();
    void missingShadersGiveTheSourceOverTheBackground();
    void unknownModeGivesTheSource();
    void largeAngleAndDistanceStayInRange();

private:
    // Shared by the slots: it takes the normal map file and the pipe, and also serves as a
    // resource folder that has no shaders, so nothing saved here may look like one. It is removed
    // with the object.
    QTemporaryDir m_dir;
};

// A failed check here makes QtTest skip the other slots, which would otherwise report a missing
// bundle or surface as drawing errors.
void RenderChecks::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    // Made on the GUI thread, as the editor does before its first render.
    QVERIFY(Filter3dEngine::OpenglSurfaceContainer::instance()->surface());
}

// Each row name starts with the mode number. The cube has four rows because cubetype picks a
// different way of drawing it.
void RenderChecks::everyObjectDraws_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    const QVariantMap lights{{"brightness", 50}, {"intensity", 50}, {"direction", 0}, {"shininess", 150}};
    // Takes the map by value and adds the shared entries to that copy. The inserts overwrite, so a
    // row cannot bring its own lights or background. The clear background is what lets alpha tell
    // the object from its surroundings.
    auto row = [&](const char* name, QVariantMap map) {
        map.insert("lights", lights);
        map.insert("backgroundBrush", kClear);
        QTest::newRow(name) << map;
    };
    row("0 gallery wrap", {{"mode", 0}, {"thickness", 50}, {"rotateX", 40}, {"rotateY", 40}});
    row("1 sphere", {{"mode", 1}});
    row("2 cube", {{"mode", 2}, {"rotateX", 45}, {"rotateY", 45}, {"roundness", 10}});
    row("2 frame cube", {{"mode", 2}, {"cubetype", 1}, {"rotateX", 45}, {"rotateY", 45}});
    row("2 quadrant cube", {{"mode", 2}, {"cubetype", 2}, {"rotateX", 45}, {"rotateY", 45}});
    row("2 circle cube", {{"mode", 2}, {"cubetype", 3}, {"color", QColor(Qt::blue)}, {"offsetX", 30}});
    row("3 torus", {{"mode", 3}, {"rotateX", -60}});
    row("4 cone", {{"mode", 4}, {"height", 50}});
    row("6 teapot", {{"mode", 6}, {"rotateX", 20}});
    row("7 badge", {{"mode", 7}});
    row("8 square", {{"mode", 8}, {"rotateY", 30}});
}

void RenderChecks::everyObjectDraws()
{
    QFETCH(QVariantMap, parameters);
    const QImage source = ramp(64, 48);
    const QImage result = render(source, parameters);
    QVERIFY(!result.isNull());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // The worker hands back the source when it cannot draw, so this line tells a real render from
    // that fallback.
    QVERIFY(result != source);
    // Trimmed tightly to something drawn.
    QCOMPARE(opaqueBoundingRect(result), result.rect());
    // A fifth of the box is a low bar that thin or tilted shapes can pass too: a 60 x 60 result
    // needs more than 720 fully opaque pixels.
    QVERIFY(opaqueCount(result) > result.width() * result.height() / 5);
}

void RenderChecks::sphereIsLitAndTrimmedToItself()
{
    const QImage result = render(photo(64, 48, qRgb(200, 60, 40)),
                                 {{"mode", 1}, {"backgroundBrush", kClear},
                                  {"lights", QVariantMap{{"brightness", 50}, {"intensity", 50}, {"shininess", 150}}}});
    // Canvas 86 x 64 (|L| M = 1.35); the sphere fills most of its height.
    QVERIFY(result.width() <= 86 && result.height() <= 64);
    // The limits above are 64 * 1.35 = 86.4 and 48 * 1.35 = 64.8, both cut to whole pixels. This
    // lower bound catches a sphere drawn much too small.
    QVERIFY(result.height() > 40);
    // The canvas is wider than high, so a box that is square to within two pixels shows that the
    // photo's proportions did not stretch the sphere.
    QVERIFY(qAbs(result.width() - result.height()) <= 2);
    const QRgb centre = result.pixel(result.width() / 2, result.height() / 2);
    QCOMPARE(qAlpha(centre), 255);
    // The photo's red is 200 / 60, or about 3.3 times its green. Asking for more than twice leaves
    // room for highlights but fails if the light washes the colour out; the next check fails if it
    // is too dark.
    QVERIFY(qRed(centre) > 2 * qGreen(centre));
    QVERIFY(qRed(centre) > 60);
    // Round: the box's corners stay clear.
    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(result.pixel(result.width() - 1, result.height() - 1)), 0);
}

// With display set, the result is not trimmed tightly. The canvas is cut from both sides by equal
// amounts until one side meets the object, which keeps the canvas centre in the middle of the
// picture.
void RenderChecks::previewKeepsTheObjectCentred()
{
    // The teapot's spout reaches further right than its handle reaches left.
    QVariantMap parameters{{"mode", 6}, {"backgroundBrush", kClear}};
    const QImage tight = render(ramp(64, 48), parameters);
    parameters.insert("display", true);
    // An even remainder means equal cuts: a preview 101 wide would have lost 24 columns, 12 on
    // either side.
    const QImage preview = render(ramp(64, 48), parameters);
    // Canvas int(1.96 * 64) x int(1.96 * 48) = 125 x 94, cut by the same amount on both sides.
    QCOMPARE((125 - preview.width()) % 2, 0);
    QCOMPARE((94 - preview.height()) % 2, 0);
    QVERIFY(preview.width() > tight.width());
    const QRect object = opaqueBoundingRect(preview);
    QCOMPARE(object.size(), tight.size());
    // The cut stops at the side the object reaches first. The other side keeps a margin, and the
    // next line checks that the two margins differ, as they must for a lopsided teapot.
    QVERIFY(object.left() == 0 || object.right() == preview.width() - 1);
    QVERIFY(object.left() != preview.width() - 1 - object.right());
}

void RenderChecks::backgroundFillsTheObjectsBox()
{
    const QVariantMap lights{{"brightness", 50}, {"intensity", 50}};
    const QImage result = render(photo(64, 48, qRgb(200, 60, 40)),
                                 {{"mode", 1}, {"lights", lights},
                                  {"backgroundBrush", brushText(CoBrush::Color, QColor(0, 255, 0))}});
    // These corners are clear in sphereIsLitAndTrimmedToItself. Here they must show the brush,
    // while the centre check below shows that the object is drawn over it.
    QCOMPARE(result.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(result.pixel(result.width() - 1, result.height() - 1), qRgb(0, 255, 0));
    const QRgb centre = result.pixel(result.width() / 2, result.height() / 2);
    QVERIFY(qRed(centre) > qGreen(centre));
    // The preview's background covers the object's box only.
    const QImage preview = render(photo(64, 48, qRgb(200, 60, 40)),
                                  {{"mode", 1}, {"display", true},
                                   {"backgroundBrush", brushText(CoBrush::Color, QColor(0, 255, 0))}});
    // The preview is given no lights. That does not matter here, since just the size of the box is
    // compared and not its colours.
    QCOMPARE(opaqueBoundingRect(preview).size(), result.size());
}

void RenderChecks::coneNarrowsToItsTip()
{
    const QImage result = render(photo(64, 64, qRgb(220, 220, 220)), {{"mode", 4}, {"backgroundBrush", kClear}});
    QVERIFY(!result.isNull());
    // Row 1 lies just below the topmost row of the trimmed box. With 40 pixels in the lower row,
    // at most 13 may be set near the tip, as 13 * 3 = 39.
    QVERIFY(opaqueInRow(result, 1) * 3 < opaqueInRow(result, result.height() * 3 / 4));
}

void RenderChecks::tilesJoinAndReportProgress()
{
    // A 600 x 600 gallery wrap: the canvas is 1224 x 1224, four tiles of 1024.
    Filter3DWorker worker;
    // Declared after the worker and so destroyed before it: the worker outlives the processor that
    // was given its address.
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, photo(600, 600, qRgb(40, 90, 200)),
                      ActionProperty(QStringLiteral("3D"), {{"mode", 0}, {"thickness", 50}, {"backgroundBrush", kClear}}), 0,
                      20, 80);
    // wait sees only a signal that arrives while it runs. The second half accepts one that was
    // already recorded when process returned.
    QVERIFY(finished.wait(60000) || !finished.isEmpty());
    const QImage result = finished.first()[0].value<QImage>();
    QVERIFY(result.width() > 1024 - 612 + 100 && result.height() > 1024 - 612 + 100);
    // The box's front crosses the tile edges without a gap or a shift; only its outline is
    // antialiased.
    for (int y = 2; y < result.height() - 2; ++y)
        QCOMPARE(qAlpha(result.pixel(result.width() / 2, y)), 255);
    for (int x = 2; x < result.width() - 2; ++x)
        QCOMPARE(qAlpha(result.pixel(x, result.height() / 2)), 255);
    // At least one report for each of the four tiles.
    QVERIFY(progress.size() >= 4);
    // Reports must stay within the 20 to 80 passed to process and never fall. Equal neighbours are
    // allowed, and the last one has to be exactly 80.
    int last = 20;
    for (const QList<QVariant>& args : progress) {
        QVERIFY(args[0].toInt() >= last && args[0].toInt() <= 80);
        last = args[0].toInt();
    }
    QCOMPARE(last, 80);
}

// The comparison is exact, pixel for pixel, so two renders with the same parameters have to come
// out identical.
void RenderChecks::flatGreyFileNormalMapDrawsLikeTheDefault()
{
    QImage grey(16, 16, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    const QString path = m_dir.filePath("flat.png");
    QVERIFY(grey.save(path));
    const QVariantMap parameters{{"mode", 2}, {"rotateX", 30}, {"rotateY", 30}, {"backgroundBrush", kClear}};
    QVariantMap withFile = parameters;
    withFile.insert("path", path);
    QCOMPARE(render(ramp(48, 48), withFile), render(ramp(48, 48), parameters));
    // A file that does not load leaves the map empty; the render goes on.
    withFile.insert("path", m_dir.filePath("none.png"));
    QVERIFY(!render(ramp(48, 48), withFile).isNull());
    // Stored paths are outside input: a pipe is never opened (reading it would wait forever).
    const QString pipe = m_dir.filePath("pipe");
    // No writer is ever started for this pipe, so a plain open for reading would block the test
    // instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    withFile.insert("path", pipe);
    QVERIFY(!render(ramp(48, 48), withFile).isNull());
}

void RenderChecks::missingShadersGiveTheSourceOverTheBackground()
{
    // An external resource folder without shaders.
    setExternalResourcePath(m_dir.path());
    const QImage source = ramp(40, 30);
    const QImage result = render(source, {{"mode", 1}, {"backgroundBrush", kClear}});
    // The path holds for the whole process. It is reset before the comparison because a failing
    // QCOMPARE returns at once and would leave the later slots without shaders.
    setExternalResourcePath(QString());
    // The ramp is opaque and the background clear, so laying one over the other changes nothing.
    // The result is not trimmed or resized either.
    QCOMPARE(result, source);
}

// 5 is the number left out between the cone and the teapot in everyObjectDraws_data.
void RenderChecks::unknownModeGivesTheSource()
{
    const QImage source = ramp(40, 30);
    QCOMPARE(render(source, {{"mode", 5}, {"backgroundBrush", kClear}}), source);
}

void RenderChecks::largeAngleAndDistanceStayInRange()
{
    // Stored values far outside the panels' ranges render as their nearest ends.
    const QVariantMap wild{{"mode", 1},
                           {"rotateX", 1e12},
                           {"rotateY", std::numeric_limits<double>::quiet_NaN()},
                           {"distance", 1e9},
                           {"offsetX", -1e9},
                           {"lights", QVariantMap{{"brightness", 1e9}, {"shininess", -5}}},
                           {"backgroundBrush", kClear}};
    // NaN has no nearest end and must draw as 0. Shininess is left out here, so the stored -5 has
    // to draw like a missing value.
    const QVariantMap ends{{"mode", 1},    {"rotateX", 180},   {"rotateY", 0},
                           {"distance", 100}, {"offsetX", -100}, {"lights", QVariantMap{{"brightness", 100}}},
                           {"backgroundBrush", kClear}};
    QCOMPARE(render(ramp(32, 24), wild), render(ramp(32, 24), ends));
}

} // namespace

// The checks that need no drawing, and the slot that starts the process for those that do.
class TestFilter3D : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutOpenGlTheSourceComesBackWithAToast();
    void cameraDistance_data();
    void cameraDistance();
    void circleKeepsThePhotoInPlace();
    void circleOffsetsMirrorAtTheEdges();
    void macroStepsReachTheWorker_data();
    void macroStepsReachTheWorker();
    void rendersUnderX();
};

void TestFilter3D::initTestCase()
{
    ActionProperty::registerMetaType();
}

void TestFilter3D::withoutOpenGlTheSourceComesBackWithAToast()
{
    // Under the offscreen platform no context can be made. The surface comes first, on the GUI
    // thread, as the editor makes it before any render.
    QVERIFY(Filter3dEngine::OpenglSurfaceContainer::instance()->surface());
    // The spy below needs an existing holder to watch, so one message is posted first. It comes
    // before the spy and is not among the counted toasts.
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm-up"));
    QVERIFY(CoToastHolder::holder());
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    const QImage source = ramp(20, 10);
    Filter3DWorker worker;
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, source, ActionProperty(QStringLiteral("3D"), {{"mode", 1}}), 0, 20, 80);
    QVERIFY(finished.wait(20000) || !finished.isEmpty());
    QCOMPARE(finished.first()[0].value<QImage>(), source);
    // The toast may arrive after the finished signal, so this keeps handling events until it does.
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()[1].toString(), QStringLiteral("gpu/opengl3derror"));
    QCOMPARE(toasts.first()[2].toBool(), true);
    QCOMPARE(toasts.first()[3].toInt(), 0);
    // A render that failed never reports the end of its range.
    for (const QList<QVariant>& args : progress)
        QVERIFY(args[0].toInt() < 80);
    // Once per render.
    QCOMPARE(worker.process(source, {{"mode", 4}}, 0, 100), source);
    QTRY_COMPARE(toasts.size(), 2);
}

// Distances are negative. For the sphere, an aspect of 1.5 leaves -2.7 as it is, while a portrait
// of 0.5 divides by the aspect: -2.7 / 0.5 = -5.4.
void TestFilter3D::cameraDistance_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<float>("expected");
    QTest::newRow("sphere landscape") << 1 << 1.5 << -2.7f;
    QTest::newRow("sphere portrait moves away") << 1 << 0.5 << -5.4f;
    QTest::newRow("badge") << 7 << 1.0 << -2.7f;
    QTest::newRow("cube") << 2 << 2.0 << -2.3f;
    QTest::newRow("torus") << 3 << 0.8 << -4.0f;
    QTest::newRow("cone") << 4 << 1.0 << -3.0f;
    QTest::newRow("teapot") << 6 << 1.0 << -2.8f;
    QTest::newRow("square") << 8 << 0.9 << -2.0f;
    QTest::newRow("gallery wrap") << 0 << 2.0 << -1.35f;
    QTest::newRow("page, portrait") << 12 << 0.7 << -2.0f;
}

void TestFilter3D::cameraDistance()
{
    QFETCH(int, mode);
    QFETCH(double, aspect);
    QFETCH(float, expected);
    QVERIFY(qAbs(Filter3DWorker::cameraDistance(mode, aspect) - expected) < 1e-5f);
}

// With zero offsets the mask must not shift the photo. The ellipse fills the 40 x 20 picture, so
// (10, 10) lies halfway from the centre to its left end, and the corners lie outside.
void TestFilter3D::circleKeepsThePhotoInPlace()
{
    const QImage source = ramp(40, 20);
    const QImage circle = Filter3DWorker::maskToCircle(source, 0, 0, QColor(0, 0, 255));
    QCOMPARE(circle.size(), source.size());
    QCOMPARE(circle.pixel(20, 10), source.pixel(20, 10));
    QCOMPARE(circle.pixel(10, 10), source.pixel(10, 10));
    // Outside the ellipse the colour covers the photo.
    QCOMPARE(circle.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(circle.pixel(39, 19), qRgb(0, 0, 255));
}

void TestFilter3D::circleOffsetsMirrorAtTheEdges()
{
    const QImage source = ramp(40, 20);
    // dx = 20: x = 20 reads fold(40, 40) = 39 and x = 30 reads fold(50, 40) = 29.
    const QImage circle = Filter3DWorker::maskToCircle(source, 50, 0, Qt::blue);
    QCOMPARE(circle.pixel(20, 10), source.pixel(39, 10));
    QCOMPARE(circle.pixel(30, 10), source.pixel(29, 10));
    // Negative offsets mirror at the left edge: x = 10 with dx = -20 reads |-10| = 10.
    const QImage left = Filter3DWorker::maskToCircle(source, -50, -50, Qt::blue);
    // In height, -50 percent of 20 rows is -10, which takes row 10 to row 0.
    QCOMPARE(left.pixel(10, 10), source.pixel(10, 0));
}

void TestFilter3D::macroStepsReachTheWorker_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("3DObject") << QStringLiteral("3DObject");
    QTest::newRow("3DPlane") << QStringLiteral("3DPlane");
}

void TestFilter3D::macroStepsReachTheWorker()
{
    QFETCH(QString, action);
    // The worker belongs to the container's set, so the test must not delete it.
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(action);
    QVERIFY(dynamic_cast<Filter3DWorker*>(worker));
    QVERIFY(!worker->isPlaceholder());
    const QImage source = ramp(12, 8);
    // This process has no OpenGL, so getting the source back is the expected result of the real
    // worker.
    QCOMPARE(worker->process(source, {{"mode", 1}}, 0, 100), source);
}

// Runs every RenderChecks slot in one child process, so a failure in any of them has to be looked
// up in the child's output.
void TestFilter3D::rendersUnderX()
{
    DMX_REQUIRE_XVFB();
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("640x480x24"), {QString::fromLatin1(ChildSwitch)}, 240000));
}

int main(int argc, char** argv)
{
    // argc is tested first, since argv[1] may be read only if an argument was given.
    const bool child = argc >= 2 && qstrcmp(argv[1], ChildSwitch) == 0;
    return TestSupport::mainWithChild<TestFilter3D>(
            argc, argv, child,
            [](char** args) {
                RenderChecks checks;
                // Passes the program name alone. QtTest would take the switch for one of its own
                // options and stop at it.
                char* arguments[] = {args[0]};
                return QTest::qExec(&checks, 1, arguments);
            },
            nullptr, ActionProperty::registerMetaType);
}

#include "tst_filter3d.moc"
