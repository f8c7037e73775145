/*
 * Tests smart objects, which are pictures drawn from preset files, at several levels: the worker
 * that paints them, the engine that schedules renders, the graphics item, the preset picker and
 * the property frame. Helpers write throwaway presets into a temporary resource folder and call
 * the worker directly, while engine and item tests run the event loop until the asynchronous
 * picture arrives. The resource path belongs to the whole process, so a test that redirects it has
 * to put it back for the next one. The model checks that need OpenGL sit in a second test class;
 * the program starts itself again under Xvfb with a private switch, and main picks the class from
 * that switch.
 */
#include "FilterThreadStall.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/core/ActionProperty.h"
#include "editor/objects/EditorObjectSmartEngine.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/workers/FilterObjectSmartWorker.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objectpanels/EditorObjectSmartListPopup.h"
#include "editor/objectpanels/EditorObjectSmartPropFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "image/Holder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QJsonDocument>
#include <QOpenGLContext>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Describes one slider the way a preset file does. The range travels as text, so limits of 3 and
// 12 become "3,12", and the name doubles as the title.
QVariantMap slider(const QString& name, double low, double high, double value, bool real = false)
{
    QVariantMap control{{"name", name}, {"control", "sliderbox"}, {"title", name},
                        {"range", QStringLiteral("%1,%2").arg(low).arg(high)}, {"default", value}};
    // The key is left out for whole-number sliders instead of being written with another value.
    if (real)
        control.insert("valuetype", "real");
    return control;
}

// Builds a polygon preset whose controls have a fixed order: sides at index 0, softness at 1 and
// colour at 2. The frame tests fetch widgets by these indices, so extra controls are appended
// behind them and must not be put in front.
QVariantMap polygonPreset(int sides, int softness, const QString& colour, const QVariantList& extra = {})
{
    QVariantList controls{slider("sides", 3, 12, sides), slider("softness", 0, 50, softness),
                          QVariantMap{{"name", "color"}, {"control", "color"}, {"title", "colour"},
                                      {"default", colour}}};
    controls += extra;
    return {{"name", "singlepoly"}, {"controls", controls}};
}

// A resource folder of its own: presets written into res/object/smart/<folder>/.
struct PresetFolder {
    QTemporaryDir dir;

    // Redirects the resource lookup of the whole process to the temporary folder, and the
    // destructor sets it back. Two of these must not overlap, because the first to go would cut
    // off the other. Tests declare it before the engines, items and frames that read from it, so
    // it is destroyed after them.
    PresetFolder() { setExternalResourcePath(dir.path()); }
    ~PresetFolder() { setExternalResourcePath(QString()); }

    QString root() const { return dir.path() + "/res/object/smart"; }

    // Writes the bytes below the smart folder and returns the full path. The file is closed when
    // the local QFile goes out of scope, so a caller can read it back at once.
    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root() + "/" + relative;
        // QFile does not create folders, so the parent, such as "free" or "zud", has to exist
        // before the open.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QString preset(const QString& relative, const QVariantMap& map)
    {
        return write(relative, QJsonDocument::fromVariant(map).toJson());
    }

    // Saves a plain 40 x 20 picture. It is twice as wide as high on purpose: placed in a square it
    // must leave bands above and below, which the thumbnail test looks for.
    QString thumbnail(const QString& relative, const QColor& colour, const char* format)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = root() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        image.save(path, format);
        return path;
    }
};

// Packs a size and the shape parameters into the map the worker takes. The rectangle starts at the
// origin, so a negative size gives a mirrored rectangle.
QVariantMap request(const QSizeF& size, const QVariantMap& parameters)
{
    return {{"rect", QRectF(QPointF(0, 0), size)}, {"parameters", parameters}};
}

// Paints in the calling thread with a worker of its own, without engine, queue or event loop, so
// the result is there on return.
QImage render(const QSizeF& size, const QVariantMap& parameters)
{
    FilterObjectSmartWorker worker;
    return worker.process(QImage(), request(size, parameters), 0, 100);
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Waits until the engine has nothing pending or running.
bool settle(EditorObjectSmartEngine* engine)
{
    // The spy exists before the first state check and is kept over the loop. The state is tested
    // again after each signal, because a finished render can be followed by another that was
    // requested meanwhile. Five seconds without a signal give up with false.
    QSignalSpy spy(engine, &EditorObjectSmartEngine::imageUpdated);
    while (engine->isPending() || engine->isBusy())
        if (!spy.wait(5000))
            return false;
    return true;
}

// Returns the first visible popup among the top-level windows, or null when none is showing.
// Hidden popups are passed over, since a closed one can still exist as a widget.
CoPopup* openPopup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<CoPopup*>(widget))
            if (popup->isVisible())
                return popup;
    return nullptr;
}

// Once the preset picker is open: makes path current and presses OK, or cancels when empty.
void chooseInPicker(const QString& thumbnailPath)
{
    // Call this before the code that opens the picker. That call does not return until a choice is
    // made, so the zero timer fires inside the event loop the picker runs. The path is captured by
    // value because the caller's string may be gone by then.
    QTimer::singleShot(0, [thumbnailPath] {
        // qobject_cast gives null for a null pointer as well as for another kind of popup, so the
        // one test below covers both.
        auto* picker = qobject_cast<EditorObjectSmartListPopup*>(openPopup());
        if (!picker)
            return;
        if (thumbnailPath.isEmpty()) {
            picker->reject();
            return;
        }
        // The entry has to be current before accept, which takes the current entry as the choice.
        picker->listWidget()->setCurrentFilePath(thumbnailPath);
        picker->accept();
    });
}

// A shown view with a 400 x 300 white photo and an object layer in it, for tests that depend on
// what part of the scene is visible. The scene owns the layer once it is added, so the raw pointer
// is not deleted here.
struct ViewRig {
    GraphicsScene scene;
    GraphicsView view{nullptr};
    IMG::Holder holder;
    EditorObjectControlItem* layer = nullptr;

    explicit ViewRig(const QSize& viewSize)
    {
        view.setScene(&scene);
        scene.setSceneRect(-3000, -3000, 6000, 6000);
        // Without frame and scroll bars the viewport is as large as the widget. A 2000 x 1000 view
        // then shows exactly 2000 x 1000 scene units, and the expected object sizes are worked out
        // from that.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(viewSize);
        view.show();
        QImage photo(400, 300, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::white);
        holder.setImage(photo);
        layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(holder.imageRect());
        layer->setImageHolder(&holder);
    }
};

// Handed to the child process by modelsRenderUnderX and recognised in main; both must use this one
// constant.
const char* const ChildSwitch = "--under-xvfb";

// Counts pixels that are more than half opaque. The threshold of 128 drops the faint outer pixels
// of smoothed edges, and each comparison adds 0 or 1.
int opaqueCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// The mean colour of the opaque pixels.
QColor meanOpaque(const QImage& image)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 128) {
                // pixel() returns the stored value of a premultiplied image, in which colour
                // shrinks with alpha: full red at alpha 200 is stored as 200. Undoing that gives
                // 255 again, so smoothed edges do not darken the mean.
                const QColor c = QColor::fromRgba(qUnpremultiply(p));
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    // With no opaque pixel the result is an invalid colour, which also avoids a division by zero.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// A flat square facing the camera, textured all over, as a one-shape OBJ.
QByteArray squareObj()
{
    // Four corners from -1 to 1 in the plane z = 0 with normals along +z, split along the diagonal
    // into triangles 1-2-3 and 1-3-4. OBJ indices start at 1, and both triangles run
    // counter-clockwise seen from +z.
    return "o square\n"
           "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
           "f 1/1/1 2/2/2 3/3/3\nf 1/1/1 3/3/3 4/4/4\n";
}

// A full set of model parameters with no rotation, offset or extra distance. The name selects the
// model renderer although the mesh is a square. The folder part of path is what matters: the mesh
// and the textures are looked up beside it, and callers do not create the .len file itself.
QVariantMap modelParameters(const QString& path, const QVariantList& materials, const QColor& colour)
{
    return {{"name", "teapot"},   {"path", path},      {"obj", "square.obj"}, {"materials", materials},
            {"color", colour},    {"rotateX", 0},      {"rotateY", 0},        {"rotateZ", 0},
            {"offsetX", 0},       {"offsetY", 0},      {"distance", 0},       {"trans", QVariantList{0, 0, 0}},
            {"brightness", 100},  {"intensity", 0},    {"direction", 0},      {"shininess", 10}};
}

// The model renders, on a real X server where Mesa draws in software.
class RenderChecks : public QObject {
    Q_OBJECT
private slots:
    // The shaders come from the source tree's resources.
    void initTestCase() { setExternalResourcePath(TestSupport::sourceDir() + "/resources"); }

    void shippedModelsDraw_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::newRow("teapot") << "model-teapot";
        QTest::newRow("earth") << "model-earth";
    }

    // Draws each generated model with nothing but its preset's defaults. More than a tenth of the
    // 96 x 96 picture, so over 921 pixels, must be opaque, which catches a model that is missing,
    // tiny or out of sight.
    void shippedModelsDraw()
    {
        QFETCH(QString, preset);
        const QString path = TestSupport::buildDir() + "/resources/generated-smart/zud/" + preset + ".len";
        QVariantMap defaults;
        QVERIFY2(EditorObjectSmartEngine::readPresetDefaults(path, &defaults), qPrintable(path));
        const QImage image = render(QSizeF(96, 96), defaults);
        QCOMPARE(image.size(), QSize(96, 96));
        // The model fills a good part of the middle and leaves the corners clear.
        QVERIFY2(opaqueCount(image) > 96 * 96 / 10, qPrintable(QString::number(opaqueCount(image))));
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        // The two presets are told apart by their overall tint: the teapot must come out warmer
        // than blue, the earth bluer than red. Comparing channels leaves room for small
        // differences in lighting between OpenGL drivers.
        const QColor mean = meanOpaque(image);
        if (preset == QLatin1String("model-teapot"))
            QVERIFY2(mean.red() > mean.blue(), qPrintable(mean.name()));
        else
            QVERIFY2(mean.blue() > mean.red(), qPrintable(mean.name()));
    }

    // Draws the same square three ways: without materials, with two material passes, and with a
    // mesh file that does not exist. Telling red from green is enough to see which pass ended up
    // on top.
    void texturePassesAndFallbacks()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/square.len";
        QFile obj(dir.path() + "/square.obj");
        QVERIFY(obj.open(QIODevice::WriteOnly));
        obj.write(squareObj());
        // The QFile stays in scope until the end of the test, so it is closed by hand; otherwise
        // the mesh could still sit in its buffer when the worker reads it.
        obj.close();
        QImage green(8, 8, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(dir.path() + "/green.png"));
        // No materials: one pass in the colour.
        QImage plain = render(QSizeF(64, 64), modelParameters(path, {}, QColor(Qt::red)));
        QVERIFY(opaqueCount(plain) > 200);
        QColor mean = meanOpaque(plain);
        QVERIFY2(mean.red() > 200 && mean.green() < 60, qPrintable(mean.name()));
        // Two passes: the second, textured, covers the first.
        const QVariantList two{QVariantMap{{"texture", ""}, {"normal", ""}},
                               QVariantMap{{"texture", "green.png"}, {"normal", "missing.png"}}};
        // The second material names a normal map that was not written, so this also shows that a
        // missing map does not cancel the pass. If the passes were mixed instead of layered, red
        // would stay well above 60.
        const QImage layered = render(QSizeF(64, 64), modelParameters(path, two, QColor(Qt::red)));
        mean = meanOpaque(layered);
        QVERIFY2(mean.green() > 200 && mean.red() < 60, qPrintable(mean.name()));
        // A missing model draws nothing.
        QVariantMap missing = modelParameters(path, {}, QColor(Qt::red));
        // insert replaces the mesh name already in the map, so the folder is still valid and just
        // the file is missing.
        missing.insert("obj", "none.obj");
        QCOMPARE(opaqueCount(render(QSizeF(64, 64), missing)), 0);
    }

    // Checks that a picture wider than one tile is put together without a seam or a shift. The
    // square is centred at x = 700, half of 1400, and y = 350 runs through its middle.
    void largePicturesAreTiled()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/square.len";
        QFile obj(dir.path() + "/square.obj");
        QVERIFY(obj.open(QIODevice::WriteOnly));
        obj.write(squareObj());
        obj.close();
        // Wider than one 1024 tile: the square, about 362 to 1038 across, spans both tiles.
        const QImage image = render(QSizeF(1400, 700), modelParameters(path, {}, QColor(Qt::blue)));
        QCOMPARE(image.size(), QSize(1400, 700));
        // 1020 and 1030 lie on either side of the tile border at 1024, so a gap there would show
        // up as a transparent pixel.
        for (int x : {380, 700, 1020, 1030})
            QVERIFY2(qAlpha(image.pixel(x, 350)) > 128, qPrintable(QString::number(x)));
        // Both points are 62 px outside the square, 362 - 300 on the left and 1100 - 1038 on the
        // right. A tile drawn at the wrong offset would cover one of them.
        for (int x : {300, 1100})
            QVERIFY2(qAlpha(image.pixel(x, 350)) == 0, qPrintable(QString::number(x)));
    }
};

} // namespace

// The main test class, for what works without OpenGL. Qt Test runs the slots in the order they are
// declared and calls a slot once per row of the _data function of the same name. QVERIFY and
// QCOMPARE return from the slot on failure, so clean-up placed after them would be skipped.
class TestSmartObject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs after the last test and before the test run returns, so the shared render controllers
    // are told to stop while the program is still fully up.
    void cleanupTestCase() { FilterWorkerControllerHolder::instance()->onQuit(); }

    // ---- renderer ----

    void unknownShapesGiveATransparentPictureOfTheSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("no name") << QString() << QSizeF(30, 20) << QSize(30, 20);
        // 30.4 x 19.6 must become 30 x 20, so sides are rounded to the nearest pixel; cutting off
        // the fraction would give a height of 19.
        QTest::newRow("unknown name") << "sparkle" << QSizeF(30.4, 19.6) << QSize(30, 20);
        // A rectangle dragged past its own corner has negative sides. Their absolute values count,
        // and an unknown shape still gives a picture of that size.
        QTest::newRow("mirrored rectangle") << "sparkle" << QSizeF(-30, -20) << QSize(30, 20);
    }

    void unknownShapesGiveATransparentPictureOfTheSize()
    {
        QFETCH(QString, name);
        QFETCH(QSizeF, size);
        QFETCH(QSize, expected);
        const QImage image = render(size, {{"name", name}});
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(alphaAt(image, image.width() / 2, image.height() / 2), 0);
    }

    void hugeRectanglesAreDrawnSmallerInTheirShape_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("a billion by half") << QSizeF(1.0e9, 5.0e8);
        // At more than three million to one, no whole-pixel height can keep this shape within the
        // limits, so the ratio check in the test passes over it.
        QTest::newRow("long strip") << QSizeF(1.0e7, 3.0);
        QTest::newRow("just over the area") << QSizeF(9000, 9000);
    }

    // Checks pictureSize alone, without painting. A size beyond the limits must be scaled down on
    // both sides together, staying under the side limit and the pixel limit at once.
    void hugeRectanglesAreDrawnSmallerInTheirShape()
    {
        QFETCH(QSizeF, size);
        const QSize drawn = FilterObjectSmartWorker::pictureSize(size);
        QVERIFY(drawn.width() <= FilterObjectSmartWorker::MaxSide);
        QVERIFY(drawn.height() <= FilterObjectSmartWorker::MaxSide);
        // The product is taken in 64 bits so that the check itself cannot overflow.
        QVERIFY(qint64(drawn.width()) * drawn.height() <= FilterObjectSmartWorker::MaxPixels);
        QVERIFY(drawn.width() > 0);
        // With few rows, rounding to whole pixels changes the ratio noticeably: 3 rows instead of
        // 3.4 is already off by more than a tenth. The proportions are therefore compared from 11
        // rows upwards.
        if (drawn.height() > 10)
            QVERIFY(qAbs(double(drawn.width()) / drawn.height() - size.width() / size.height()) < 0.01);
        // An infinite side cannot be scaled to anything, so it must give an empty size and not
        // reach an integer conversion.
        QCOMPARE(FilterObjectSmartWorker::pictureSize(QSizeF(qInf(), 10)), QSize(0, 0));
    }

    void singlePolyCornersAndRounding()
    {
        // A sharp triangle has its corner at the top middle; a fully round one does not reach it
        // but still covers the middle.
        const QImage sharp = render(QSizeF(64, 64), {{"name", "singlepoly"}, {"sides", 3}, {"softness", 0},
                                                     {"color", QColor(Qt::red)}});
        QVERIFY(alphaAt(sharp, 32, 2) > 0);
        QCOMPARE(alphaAt(sharp, 2, 2), 0);
        // Building a QColor from a pixel drops the alpha, but the pixel is premultiplied, so red
        // at half opacity would read as about 128. Exact full red therefore also means the pixel
        // is opaque.
        QCOMPARE(QColor(sharp.pixel(31, 40)), QColor(Qt::red));
        const QImage round = render(QSizeF(64, 64), {{"name", "singlepoly"}, {"sides", 3}, {"softness", 50},
                                                     {"color", QColor(Qt::red)}});
        QCOMPARE(alphaAt(round, 32, 2), 0);
        QCOMPARE(QColor(round.pixel(31, 36)), QColor(Qt::red));
    }

    void singlePolyColourForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("QColor") << QVariant(QColor(0, 0, 255)) << QColor(0, 0, 255);
        QTest::newRow("RGB number from the colour control") << QVariant(uint(0xff00ff00u)) << QColor(0, 255, 0);
        // JSON keeps numbers as doubles, so a stored 0x00ff00 returns as 65280.0 with an alpha
        // byte of zero. Taken literally it would be invisible; a missing alpha has to mean opaque.
        QTest::newRow("RGB number without alpha is opaque") << QVariant(double(0x00ff00)) << QColor(0, 255, 0);
        QTest::newRow("colour name") << QVariant(QStringLiteral("#ff0000")) << QColor(255, 0, 0);
        QTest::newRow("nothing paints black") << QVariant() << QColor(0, 0, 0);
    }

    void singlePolyColourForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QColor, expected);
        const QImage image = render(QSizeF(40, 40), {{"name", "singlepoly"}, {"sides", 4}, {"softness", 0},
                                                     {"color", value}});
        QCOMPARE(QColor(image.pixel(19, 19)), expected);
    }

    // Side counts come from files, so impossible numbers have to be handled. Zero, negative and
    // NaN draw nothing, while a huge count is limited and still gives a shape.
    void singlePolyOutOfRangeSides_data()
    {
        QTest::addColumn<QVariant>("sides");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("zero draws nothing") << QVariant(0) << false;
        QTest::newRow("negative draws nothing") << QVariant(-5) << false;
        // NaN needs a row of its own because comparisons with it are false, so a plain lower-bound
        // test can let it through.
        QTest::newRow("NaN draws nothing") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false;
        QTest::newRow("a billion is capped, not looped over") << QVariant(1.0e9) << true;
    }

    void singlePolyOutOfRangeSides()
    {
        QFETCH(QVariant, sides);
        QFETCH(bool, drawn);
        const QImage image = render(QSizeF(40, 40), {{"name", "singlepoly"}, {"sides", sides}, {"softness", 0},
                                                     {"color", QColor(Qt::blue)}});
        QCOMPARE(alphaAt(image, 19, 19) > 0, drawn);
    }

    void rainbowRingGap_data()
    {
        QTest::addColumn<double>("arc");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("side");
        // The ring's centre is at (50, 45) of a 100 x 50 picture; the band lies 26 to 40 px out.
        QTest::newRow("-1 closed ring") << -1.0 << true << true;
        QTest::newRow("0.5 keeps the top quarter") << 0.5 << true << false;
        QTest::newRow("1 removes everything") << 1.0 << false << false;
    }

    // Opens a gap in the ring by a growing amount and looks at two points of the band. At 0.5 the
    // top is still there while the left side is gone, which also fixes the direction in which the
    // gap grows.
    void rainbowRingGap()
    {
        QFETCH(double, arc);
        QFETCH(bool, top);
        QFETCH(bool, side);
        const QVariantMap ring{{"name", "rainbowring"}, {"thickness", 0.35}, {"inside", 0.5}, {"outside", 0.5},
                               {"arc", arc},           {"padding", 0.0},     {"reverse", false}};
        const QImage image = render(QSizeF(100, 50), ring);
        // Both samples are 33 px from the centre at (50, 45): 45 - 12 upwards here, 50 - 17 to the
        // left in the next line. That is the middle of the band from 26 to 40, clear of its soft
        // edges.
        QCOMPARE(alphaAt(image, 50, 12) > 128, top);
        QCOMPARE(alphaAt(image, 17, 44) > 128, side);
        // The centre of the ring stays empty.
        QCOMPARE(alphaAt(image, 50, 40), 0);
    }

    void rainbowRingColourOrder()
    {
        // Hard edges; a quarter into the band the palette is blue, reversed orange.
        QVariantMap ring{{"name", "rainbowring"}, {"thickness", 0.35}, {"inside", 0.01}, {"outside", 0.01},
                         {"arc", -1.0},          {"padding", 0.0},     {"reverse", false}};
        // y = 15 is 30 px above the centre, so 4 px into the 14 px wide band. Sampling away from
        // the middle matters, because a reversed palette has the same colour at the halfway point.
        const QColor forwards = QColor(render(QSizeF(100, 50), ring).pixel(50, 15));
        ring.insert("reverse", true);
        const QColor backwards = QColor(render(QSizeF(100, 50), ring).pixel(50, 15));
        QVERIFY2(forwards.blue() > forwards.red(), qPrintable(forwards.name()));
        QVERIFY2(backwards.red() > backwards.blue(), qPrintable(backwards.name()));
    }

    void rainbowRingPaddingSoftensTheGapEnds()
    {
        QVariantMap ring{{"name", "rainbowring"}, {"thickness", 0.35}, {"inside", 0.5}, {"outside", 0.5},
                         {"arc", 0.8},           {"padding", 0.0},     {"reverse", false}};
        const QImage hard = render(QSizeF(100, 50), ring);
        ring.insert("padding", 1.0);
        const QImage soft = render(QSizeF(100, 50), ring);
        // Fading the ends erases less of the ring.
        qint64 hardSum = 0, softSum = 0;
        // The fade is spread along the ends of the gap, so the alpha of the whole picture is
        // summed instead of testing single points. The two renders differ in padding alone.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                hardSum += alphaAt(hard, x, y);
                softSum += alphaAt(soft, x, y);
            }
        // Rules out a ring that was not drawn at all, which would make the comparison below
        // meaningless.
        QVERIFY(hardSum > 0);
        QVERIFY2(softSum > hardSum, qPrintable(QStringLiteral("%1 %2").arg(softSum).arg(hardSum)));
    }

    // Starts this same program on a virtual X server with the child switch, which makes main run
    // RenderChecks there. A failing check in the child makes this one test fail.
    void modelsRenderUnderX()
    {
        DMX_REQUIRE_XVFB();
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("640x480x24"), {QString::fromLatin1(ChildSwitch)}, 240000));
    }

    void modelWithoutOpenGlIsTransparent()
    {
        // Under the offscreen platform there is no OpenGL: the picture stays empty, no message.
        const QString path = TestSupport::buildDir() + "/resources/generated-smart/zud/model-teapot.len";
        QVariantMap defaults;
        if (!EditorObjectSmartEngine::readPresetDefaults(path, &defaults))
            QSKIP("the generated smart presets are not built");
        // Tries to create a real context. Where that works the model would be drawn and the
        // expectation of an empty picture would be wrong, so the test is skipped.
        QOpenGLContext probe;
        if (probe.create())
            QSKIP("OpenGL works on this platform");
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        const QImage image = render(QSizeF(32, 32), defaults);
        // Set back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the path changed for the tests that follow.
        setExternalResourcePath(QString());
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(opaqueCount(image), 0);
    }

    // ---- engine ----

    void presetDefaults()
    {
        // Reads a preset into a flat map of parameter names and default values, with the preset's
        // own name and path added. Controls without a usable default or without a name must leave
        // no entry.
        PresetFolder folder;
        QVariantMap map = polygonPreset(5, 10, "255,0,0");
        QVariantList controls = map.value("controls").toList();
        // Three special controls: a colour with two of its three components, a slider without a
        // name, and a constant, which has no widget but still supplies a value.
        controls << QVariantMap{{"name", "tint"}, {"control", "color"}, {"default", "1,2"}}
                 << QVariantMap{{"control", "sliderbox"}, {"default", 3}}
                 << QVariantMap{{"name", "obj"}, {"control", "constant"}, {"default", "model.obj"}};
        map.insert("controls", controls);
        const QString path = folder.preset("free/poly-a.len", map);
        QVariantMap defaults;
        QVERIFY(EditorObjectSmartEngine::readPresetDefaults(path, &defaults));
        QCOMPARE(defaults.value("color").userType(), int(QMetaType::QColor));
        // "255,0,0" has no alpha component, and the result must be fully opaque.
        QCOMPARE(defaults.value("color").value<QColor>(), QColor(255, 0, 0, 255));
        QVERIFY(!defaults.contains("tint"));
        QCOMPARE(defaults.value("sides").toInt(), 5);
        QCOMPARE(defaults.value("obj").toString(), QStringLiteral("model.obj"));
        QCOMPARE(defaults.value("path").toString(), path);
        QCOMPARE(defaults.value("name").toString(), QStringLiteral("singlepoly"));
        // The six are sides, softness, color, obj, name and path. The exact count catches an entry
        // made for the nameless slider under some other key.
        QCOMPARE(defaults.size(), 6);

        // Three ways to fail follow: no path, a file that is not JSON, and a file that does not
        // exist. They return false and need no special handling by the caller.
        QVERIFY(!EditorObjectSmartEngine::readPresetDefaults(QString(), &defaults));
        QVERIFY(!EditorObjectSmartEngine::readPresetDefaults(folder.write("free/bad.len", "{not json"), &defaults));
        QVERIFY(!EditorObjectSmartEngine::readPresetDefaults(folder.root() + "/none.len", &defaults));
    }

    void storedValuesWinOverDefaults()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        EditorObjectSmartEngine engine(nullptr);
        // Both spies are connected before the first load so that the title change it causes is
        // counted.
        QSignalSpy titles(&engine, &EditorObjectSmartEngine::titleTextChanged);
        QSignalSpy images(&engine, &EditorObjectSmartEngine::titleImageChanged);
        // The stored values are laid over the preset's defaults: sides 7 replaces 5, softness is
        // filled in as 10, and a key the preset does not know is kept. The return value is the
        // natural size of the object.
        const QSizeF natural = engine.loadPreset({{"path", path}, {"sides", 7}, {"extra", "kept"}});
        QCOMPARE(natural, QSizeF(100, 100));
        QCOMPARE(engine.parameters().value("sides").toInt(), 7);
        QCOMPARE(engine.parameters().value("softness").toInt(), 10);
        QCOMPARE(engine.parameters().value("extra").toString(), QStringLiteral("kept"));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(images.count(), 1);
        // Loading a preset prepares parameters without scheduling a render, unlike setParameters
        // further down, which leaves one pending.
        QVERIFY(!engine.isPending());
        // The same preset again changes no title.
        engine.loadPreset({{"path", path}});
        QCOMPARE(titles.count(), 1);
        engine.setParameters({{"path", path}, {"name", "rainbowring"}});
        QCOMPARE(titles.count(), 2);
        QCOMPARE(images.count(), 2);
        QVERIFY(engine.isPending());
        // An unreadable preset leaves nothing.
        engine.loadPreset({{"path", folder.root() + "/missing.len"}, {"sides", 4}});
        QVERIFY(engine.parameters().isEmpty());
        QVERIFY(!engine.hasContent());
        QCOMPARE(engine.titleText(), QObject::tr("object/smart"));
    }

    void presetSizeFollowsTheAspectRatio_data()
    {
        QTest::addColumn<QVariant>("ratio");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("none") << QVariant() << QSizeF(100, 100);
        QTest::newRow("1.5") << QVariant(1.5) << QSizeF(100, 150);
        QTest::newRow("text number") << QVariant("0.5") << QSizeF(100, 50);
        QTest::newRow("NaN is ignored") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QSizeF(100, 100);
        QTest::newRow("negative is ignored") << QVariant(-2.0) << QSizeF(100, 100);
    }

    // The preset width is 100 and the height is 100 times the ratio, so 1.5 gives 150 and the text
    // "0.5" gives 50. A ratio that is NaN or negative counts as 1.
    void presetSizeFollowsTheAspectRatio()
    {
        QFETCH(QVariant, ratio);
        QFETCH(QSizeF, expected);
        EditorObjectSmartEngine engine(nullptr);
        // No such file exists; presetSize works from the parameters in memory.
        QVariantMap parameters{{"path", "x.len"}};
        if (ratio.isValid())
            parameters.insert("aspectRatio", ratio);
        engine.setParameters(parameters);
        QCOMPARE(engine.presetSize(), expected);
    }

    // Several requests made before control returns to the event loop must end in one render of the
    // latest size. This keeps a drag from queueing a render for each mouse move.
    void requestsAreCoalesced()
    {
        EditorObjectSmartEngine engine(nullptr);
        engine.setParameters({{"name", "singlepoly"}, {"sides", 4}, {"color", QColor(Qt::red)}});
        QSignalSpy spy(&engine, &EditorObjectSmartEngine::imageUpdated);
        engine.requestUpdate(QRectF(0, 0, 10, 10), false);
        engine.requestUpdate(QRectF(0, 0, 20, 20), false);
        engine.requestUpdate(QRectF(0, 0, 30, 40), false);
        QVERIFY(settle(&engine));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().value<QImage>().size(), QSize(30, 40));
        QCOMPARE(engine.renderedRect(), QRectF(0, 0, 30, 40));
        // The same size again renders nothing unless forced.
        engine.requestUpdate(QRectF(0, 0, 30, 40), false);
        QVERIFY(!engine.isPending());
        // Same rectangle, but forced, so it must be scheduled although the size has not changed.
        engine.requestUpdate(QRectF(0, 0, 30, 40), true);
        QVERIFY(engine.isPending());
        QVERIFY(settle(&engine));
        QCOMPARE(spy.count(), 2);
    }

    // While one render runs, new parameters and a new size arrive. The running one is allowed to
    // finish and be reported, and the two changes then lead to a single further render, which
    // makes two pictures in total.
    void aRequestWhileBusyRendersTheNewestOnce()
    {
        EditorObjectSmartEngine engine(nullptr);
        engine.setParameters({{"name", "singlepoly"}, {"sides", 4}, {"color", QColor(Qt::red)}});
        QSignalSpy spy(&engine, &EditorObjectSmartEngine::imageUpdated);
        engine.requestUpdate(QRectF(0, 0, 400, 400), false);
        // A fast machine can finish the first render between two polls, so an image that has
        // already arrived counts as well as a busy engine. Either way the next request comes after
        // the first render began.
        QTRY_VERIFY_WITH_TIMEOUT(engine.isBusy() || spy.count() > 0, 5000);
        engine.setParameters({{"name", "singlepoly"}, {"sides", 4}, {"color", QColor(Qt::blue)}});
        engine.requestUpdate(QRectF(0, 0, 50, 50), false);
        QVERIFY(settle(&engine));
        QCOMPARE(spy.count(), 2);
        const QImage last = spy.last().first().value<QImage>();
        QCOMPARE(last.size(), QSize(50, 50));
        QCOMPARE(QColor(last.pixel(25, 25)), QColor(Qt::blue));
    }

    void thumbnails_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<bool>("png");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("only png") << false << true << QColor(Qt::green);
        QTest::newRow("jpeg wins") << true << true << QColor(Qt::red);
        QTest::newRow("none is black") << false << false << QColor(Qt::black);
    }

    void thumbnails()
    {
        QFETCH(bool, jpeg);
        QFETCH(bool, png);
        QFETCH(QColor, expected);
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        // A thumbnail is found by name: the preset's base name with "-t" added, in the same
        // folder.
        if (jpeg)
            folder.thumbnail("free/poly-a-t.jpg", Qt::red, "JPG");
        if (png)
            folder.thumbnail("free/poly-a-t.png", Qt::green, "PNG");
        EditorObjectSmartEngine engine(nullptr);
        engine.loadPreset({{"path", path}});
        const QImage image = engine.thumbnail(QSize(40, 40));
        QCOMPARE(image.size(), QSize(40, 40));
        const QColor centre(image.pixel(20, 20));
        // JPEG changes colours slightly, so a difference of up to 7 per channel is accepted. Red
        // and green are enough to tell the three expected colours apart.
        QVERIFY2(qAbs(centre.red() - expected.red()) < 8 && qAbs(centre.green() - expected.green()) < 8,
                 qPrintable(centre.name()));
        // The 40 x 20 thumbnail is centred: the top rows stay black.
        QCOMPARE(QColor(image.pixel(20, 2)), QColor(Qt::black));
    }

    // ---- item ----

    void storedKeysAndDefaults()
    {
        // Saves an object, sends it through JSON text and loads it into a new one. Mode 0 stores
        // the whole object; mode 1 stores a reusable style and has to leave out what belongs to
        // the single object.
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        EditorObjectSmartItem item;
        // QGraphicsItem::UserType is 65536, so this is UserType + 6. The literal makes the test
        // fail if the type number moves.
        QCOMPARE(item.type(), 65542);
        item.setParameters({{"path", path}});
        item.setRect(QRectF(-50, -50, 100, 100));
        item.flip(true);
        item.setShadowMode(EditorObjectVariables::DropShadow);
        QVariantMap map = item.saveBaseProperties(0);
        QCOMPARE(map.value("parameters").toMap().value("sides").toInt(), 5);
        QCOMPARE(map.value("keepAspectRatio").toBool(), true);
        QCOMPARE(map.value("transform").value<QTransform>(), QTransform::fromScale(-1, 1));
        // The shadow mode is stored by name, so stored objects do not depend on the order of the
        // enum values.
        QCOMPARE(map.value("shadowMode").toString(), QStringLiteral("DropShadow"));

        // Through the stored text and back.
        const QVariantMap read = JsonConverter::fromJsonString(
                JsonConverter::toJsonString(map, QJsonDocument::Compact, nullptr), nullptr);
        // JSON has no transform or rectangle type, so this copy has to rebuild them from text,
        // which a direct hand-over of the map would not test.
        EditorObjectSmartItem copy;
        copy.loadBaseProperties(read, 0);
        QCOMPARE(copy.parameters().value("sides").toInt(), 5);
        QCOMPARE(copy.flipTransform(), QTransform::fromScale(-1, 1));
        QCOMPARE(copy.shadowMode(), int(EditorObjectVariables::DropShadow));
        QVERIFY(copy.hasContent());

        const QVariantMap style = item.saveBaseProperties(1);
        for (const char* key : {"parameters", "image", "shadowMode", "keepAspectRatio", "transform", "rect"})
            QVERIFY2(!style.contains(key), key);
        QVERIFY(style.contains("opacity"));

        // A missing ratio flag must load as true, not keep the object's earlier value; the flag is
        // set to false first to make the difference visible. A transform that cannot be parsed
        // becomes the identity.
        map.remove("keepAspectRatio");
        map.insert("transform", QStringLiteral("not a transform"));
        EditorObjectSmartItem bare;
        bare.setKeepAspectRatio(false);
        bare.loadBaseProperties(map, 0);
        QVERIFY(bare.keepAspectRatio());
        QVERIFY(bare.flipTransform().isIdentity());
    }

    // The preset is square. While dragging, the longer side decides, so 300 x 100 grows to 300 x
    // 300. Switching the option on later uses the shorter side, so 300 x 100 shrinks to 100 x 100
    // about its centre.
    void aspectRatio()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        EditorObjectSmartItem item;
        item.setParameters({{"path", path}});
        // Keeping the ratio, a wide drag becomes square.
        item.setRect(QRectF(0, 0, 300, 100), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(item.rect().size(), QSizeF(300, 300));
        item.setKeepAspectRatio(false);
        QVERIFY(item.allowsFreeAspect());
        item.setRect(QRectF(-150, -50, 300, 100));
        QCOMPARE(item.rect().size(), QSizeF(300, 100));
        // Taken in scene coordinates, because the item may change both its position and its local
        // rectangle to keep the centre in place.
        const QPointF centre = item.mapToScene(item.rect().center());
        item.setKeepAspectRatio(true);
        QCOMPARE(item.rect().size(), QSizeF(100, 100));
        QCOMPARE(item.mapToScene(item.rect().center()), centre);
    }

    void switchingDistortionOff_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QSizeF>("after");
        QTest::newRow("half off keeps its shape") << QSizeF(150, 100) << false << QSizeF(150, 100);
        QTest::newRow("5 % off snaps") << QSizeF(105, 100) << true << QSizeF(100, 100);
    }

    // While distortion is on, the object may have free proportions. On switching it off, a small
    // deviation of 5 % is pulled back to the preset's shape, whereas 150 x 100 is taken as
    // intended: the size stays and the ratio option goes off instead.
    void switchingDistortionOff()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, keep);
        QFETCH(QSizeF, after);
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        EditorObjectSmartItem item;
        item.setParameters({{"path", path}});
        item.setDistortionEnabled(true);
        QVERIFY(item.allowsFreeAspect());
        item.setRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
        QCOMPARE(item.rect().size(), size);
        const QPointF centre = item.mapToScene(item.rect().center());
        item.setDistortionEnabled(false);
        QCOMPARE(item.keepAspectRatio(), keep);
        QCOMPARE(item.rect().size(), after);
        QCOMPARE(item.mapToScene(item.rect().center()), centre);
    }

    // Flips add up: two horizontal ones cancel out, and a vertical plus a horizontal one mirror
    // both axes.
    void flips()
    {
        EditorObjectSmartItem item;
        QVERIFY(item.canFlip());
        item.flip(true);
        QCOMPARE(item.flipTransform(), QTransform::fromScale(-1, 1));
        item.flip(true);
        QVERIFY(item.flipTransform().isIdentity());
        item.flip(false);
        item.flip(true);
        QCOMPARE(item.flipTransform(), QTransform::fromScale(-1, -1));
        item.resetFlip();
        QVERIFY(item.flipTransform().isIdentity());
    }

    // The picture is kept in the item's own coordinates, so position and rotation just change how
    // it is painted. A new size needs new pixels and must leave a render pending.
    void movesDoNotRenderResizesDo()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(4, 0, "0,0,255"));
        GraphicsScene scene;
        // Created on the heap because the scene takes ownership and deletes it.
        auto* item = new EditorObjectSmartItem;
        scene.addItem(item);
        item->setParameters({{"path", path}});
        item->setRect(QRectF(-20, -20, 40, 40));
        QVERIFY(settle(item->engine()));
        QCOMPARE(item->picture().size(), QSize(40, 40));
        item->setPos(300, 200);
        item->setRotation(30);
        QVERIFY(!item->engine()->isPending());
        item->setRect(QRectF(-30, -30, 60, 60));
        QVERIFY(item->engine()->isPending());
        QVERIFY(settle(item->engine()));
        QCOMPARE(item->picture().size(), QSize(60, 60));
    }

    void paintsThePictureAndItsShadowSilhouette()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(4, 0, "0,0,255"));
        GraphicsScene scene;
        auto* item = new EditorObjectSmartItem;
        scene.addItem(item);
        item->setParameters({{"path", path}});
        item->setPos(100, 100);
        item->setRect(QRectF(-40, -40, 80, 80));
        // Rendering is asynchronous; without the wait the scene would be painted before there is a
        // picture.
        item->waitUntilRendered();
        QVERIFY(!item->picture().isNull());
        // Paints the top left 200 x 200 of the scene at one pixel per unit, so scene coordinates
        // can be used as pixel positions. The object covers 60 to 140 in both directions, which
        // puts (100, 190) well outside it.
        const auto shot = [&scene] {
            QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200));
            return image;
        };
        const QImage plain = shot();
        QCOMPARE(QColor(plain.pixel(100, 100)), QColor(Qt::blue));
        QCOMPARE(QColor(plain.pixel(100, 190)), QColor(Qt::white));

        // The silhouette lies under the picture (smart objects give their shadow no offset):
        // it shows where the picture is not opaque, at its smoothed edges, in the shadow colour.
        item->setDropShadowColor(QColor(Qt::red));
        item->setShadowMode(EditorObjectVariables::DropShadow);
        const QImage shadowed = shot();
        int red = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QColor c(shadowed.pixel(x, y));
                // A pixel counts when it changed and leans towards red. White, blue and their
                // blends have equal red and green, so the margin of 20 shuts out the unshadowed
                // edge colours.
                red += shadowed.pixel(x, y) != plain.pixel(x, y) && c.red() > c.green() + 20;
            }
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
        QCOMPARE(QColor(shadowed.pixel(100, 100)), QColor(Qt::blue));
        QCOMPARE(QColor(shadowed.pixel(100, 190)), QColor(Qt::white));
        // Another shadow style gets no silhouette from the object.
        item->setShadowMode(EditorObjectVariables::OuterShadow);
        // The whole picture is compared, so a single shadow pixel would fail the test.
        QCOMPARE(shot(), plain);
    }

    // Reads an object from its stored map through the layer, which picks the class by objectType,
    // then checks that writing and cloning keep it a smart object with its parameters.
    void layerReadsStoredSmartObjects()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(4, 0, "0,255,0"));
        IMG::Holder holder;
        EditorObjectControlItem layer;
        layer.setImageHolder(&holder);
        const QVariantMap stored{{"objectType", "smart"},
                                 {"rect", QRectF(-10, -10, 20, 20)},
                                 {"parameters", QVariantMap{{"path", path}, {"sides", 6}}}};
        int type = 0;
        // The caller owns what createObject returns, so it goes straight into a unique_ptr; the
        // same holds for the clone below.
        std::unique_ptr<EditorObjectItem> item(layer.createObject(stored, &type));
        QVERIFY(item);
        QCOMPARE(type, int(EditorObjectSmartItem::Type));
        // The type number was compared first, which is what makes this static_cast valid.
        auto* smart = static_cast<EditorObjectSmartItem*>(item.get());
        QCOMPARE(smart->parameters().value("sides").toInt(), 6);
        QCOMPARE(smart->parameters().value("softness").toInt(), 0);
        smart->waitUntilRendered();
        QCOMPARE(QColor(smart->picture().pixel(10, 10)), QColor(Qt::green));
        QCOMPARE(EditorObjectControlItem::objectToVariant(smart).toMap().value("objectType").toString(),
                 QStringLiteral("smart"));
        std::unique_ptr<EditorObjectItem> copy(smart->clone());
        QCOMPARE(static_cast<EditorObjectSmartItem*>(copy.get())->parameters().value("sides").toInt(), 6);
    }

    void aRenderThatNeverComesLeavesTheLastPicture()
    {
        IMG::Holder holder;
        EditorObjectControlItem layer;
        layer.setImageHolder(&holder);
        layer.setImageRect(QRectF(0, 0, 100, 100));
        auto* item = new EditorObjectSmartItem;
        // The parameters are applied directly, without a preset file, and the item gets a finished
        // 40 x 40 picture before it joins the layer. That picture is what the output has to fall
        // back on when the next render does not arrive.
        item->applyParameters({{"name", "singlepoly"}, {"sides", 4}, {"color", QColor(Qt::blue)}});
        // The middle of the 100 x 100 layer, so the centre pixel of the output falls inside the
        // shape.
        item->setPos(50, 50);
        item->setRect(QRectF(-20, -20, 40, 40));
        item->waitUntilRendered();
        QCOMPARE(item->picture().size(), QSize(40, 40));
        layer.addObject(item);
        const QImage out = FilterThreadStall::renderObjects(layer);
        // The picture rendered before stands in the output.
        QVERIFY(!out.isNull());
        QCOMPARE(QColor(out.pixel(out.width() / 2, out.height() / 2)), QColor(Qt::blue));
    }

    // Deletes an item while its engine is rendering, then uses a second item to show that
    // rendering still works afterwards.
    void deletingWhileRenderingIsSafe()
    {
        auto* item = new EditorObjectSmartItem;
        item->applyParameters({{"name", "singlepoly"}, {"sides", 5}, {"color", QColor(Qt::red)}});
        // 64 million pixels keep the worker occupied long enough that the render is still running
        // when the item is deleted.
        item->setRect(QRectF(0, 0, 8000, 8000));
        // Waits for the request to go from pending to started. Deleting earlier would test a
        // cancelled request instead of a running render.
        QTRY_VERIFY_WITH_TIMEOUT(!item->engine()->isPending(), 5000);
        QVERIFY(item->engine()->isBusy());
        delete item;
        // The controller finishes the render and frees the worker after it.
        EditorObjectSmartItem other;
        other.applyParameters({{"name", "singlepoly"}, {"sides", 5}, {"color", QColor(Qt::red)}});
        other.setRect(QRectF(0, 0, 20, 20));
        other.waitUntilRendered();
        QCOMPARE(other.picture().size(), QSize(20, 20));
    }

    // ---- picker ----

    void presetItemNames()
    {
        // An entry's name is the file name in lower case, its title has the hyphens turned into
        // spaces and one leading capital, and the group is the part before the first hyphen:
        // "Glow-Soft-Ring" belongs to "glow". A name without a hyphen is its own group.
        PresetFolder folder;
        const QString path = folder.preset("free/Glow-Soft-Ring.len", polygonPreset(4, 0, "0,0,0"));
        CoImageListItem item = EditorObjectSmartListPopup::presetItem(path);
        QCOMPARE(item.name, QStringLiteral("glow-soft-ring"));
        QCOMPARE(item.title, QStringLiteral("Glow soft ring"));
        QCOMPARE(EditorObjectSmartListPopup::groupKey(item.name), QStringLiteral("glow"));
        QCOMPARE(EditorObjectSmartListPopup::groupKey("plain"), QStringLiteral("plain"));
        // No thumbnail has been written yet, and the .png path is returned all the same; with both
        // files present the .jpg is preferred.
        QCOMPARE(item.filePath, folder.root() + "/free/Glow-Soft-Ring-t.png");
        QCOMPARE(item.data.toMap().value("lenpath").toString(), path);
        QCOMPARE(item.color, QColor(Qt::gray));
        folder.thumbnail("free/Glow-Soft-Ring-t.png", Qt::red, "PNG");
        folder.thumbnail("free/Glow-Soft-Ring-t.jpg", Qt::red, "JPG");
        item = EditorObjectSmartListPopup::presetItem(path);
        QCOMPARE(item.filePath, folder.root() + "/free/Glow-Soft-Ring-t.jpg");
    }

    // Checks the order of the list first, then that a cancelled choice leaves no selection even
    // though an entry was current.
    void pickerGroupsByCategoryAndCancelChoosesNothing()
    {
        PresetFolder folder;
        // The prefixes decide which presets appear and in what order: ring comes before poly.
        // Nothing starts with "none", and "other-x" matches no prefix, so it is missing from the
        // list.
        folder.write("category.ini", "[first]\ntitle=First\nprefix=ring,poly\n\n[second]\ntitle=Second\nprefix=none\n");
        for (const char* name : {"free/poly-b", "zud/poly-a", "free/ring-z", "free/other-x"})
            folder.preset(QString::fromLatin1(name) + ".len", polygonPreset(4, 0, "0,0,0"));
        // The list is already filled after construction, so the files have to be written before
        // this line.
        EditorObjectSmartListPopup picker;
        QCOMPARE(picker.listWidget()->indexOf(folder.root() + "/free/other-x-t.png"), -1);
        const int ring = picker.listWidget()->indexOf(folder.root() + "/free/ring-z-t.png");
        const int a = picker.listWidget()->indexOf(folder.root() + "/zud/poly-a-t.png");
        const int b = picker.listWidget()->indexOf(folder.root() + "/free/poly-b-t.png");
        QVERIFY(ring >= 0);
        // poly-a from "zud" comes before poly-b from "free", so inside a group the name decides
        // and not the folder.
        QVERIFY2(ring < a && a < b, qPrintable(QStringLiteral("%1 %2 %3").arg(ring).arg(a).arg(b)));

        picker.prepareShow();
        picker.show();
        picker.listWidget()->setCurrentFilePath(folder.root() + "/zud/poly-a-t.png");
        picker.reject();
        QVERIFY(picker.selectedPath().isEmpty());
        // Prepares the same picker for a second showing, this time ending in a choice that must be
        // reported once and close the popup once.
        picker.prepareShow();
        picker.show();
        picker.listWidget()->setCurrentFilePath(folder.root() + "/zud/poly-a-t.png");
        QSignalSpy chosen(&picker, &EditorObjectSmartListPopup::fileSelected);
        QSignalSpy closed(&picker, &CoPopup::closed);
        picker.accept();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(picker.selectedPath(), folder.root() + "/zud/poly-a-t.png");
    }

    // Goes through the generated presets, checks that each is listed with an existing thumbnail
    // and can be read, and paints those shapes that do not need OpenGL.
    void shippedPresetsAreListedAndRender()
    {
        const QString root = TestSupport::buildDir() + "/resources/generated-smart";
        if (!QFileInfo::exists(root + "/category.ini"))
            QSKIP("the generated smart presets are not built");
        // The generated folder stands in for the bundle's ":/res/object/smart".
        QTemporaryDir dir;
        // The link can be made only once its parent folder exists, and its own name must still be
        // free, so the path is created one level short.
        QDir().mkpath(dir.path() + "/res/object");
        QVERIFY(QFile::link(root, dir.path() + "/res/object/smart"));
        setExternalResourcePath(dir.path());
        EditorObjectSmartListPopup picker;
        int listed = 0;
        for (const QString& sub : {QStringLiteral("/free"), QStringLiteral("/zud")}) {
            for (const QFileInfo& file : QDir(root + sub).entryInfoList({"*.len"}, QDir::Files)) {
                const QString shown = dir.path() + "/res/object/smart" + sub + "/" + file.completeBaseName() + "-t.png";
                QVERIFY2(picker.listWidget()->indexOf(shown) >= 0, qPrintable(shown));
                QVERIFY2(QFileInfo::exists(shown), qPrintable(shown));
                QVariantMap defaults;
                QVERIFY(EditorObjectSmartEngine::readPresetDefaults(file.filePath(), &defaults));
                const QString name = defaults.value("name").toString();
                // Models are left out because without OpenGL they come out transparent.
                if (name == QLatin1String("singlepoly") || name == QLatin1String("rainbowring")) {
                    const QImage image = render(QSizeF(64, 32), defaults);
                    int opaque = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            opaque += alphaAt(image, x, y) > 128;
                    QVERIFY2(opaque > 40, qPrintable(file.fileName()));
                }
                ++listed;
            }
        }
        // The checks sit inside the loops, so empty folders would pass without testing anything;
        // the count prevents that.
        QVERIFY(listed >= 8);
        setExternalResourcePath(QString());
    }

    // ---- property frame ----

    void addingTakesAQuarterOfTheViewAndTheLastStyle_data()
    {
        QTest::addColumn<QVariant>("ratio");
        QTest::addColumn<QSizeF>("size");
        // A quarter of the 2000 x 1000 view is 500 x 250, and a square preset fits into that as
        // 250 x 250.
        QTest::newRow("square") << QVariant() << QSizeF(250, 250);
        // 166.7 x 250 cut to whole pixels, then kept at the ratio.
        QTest::newRow("1.5") << QVariant(1.5) << QSizeF(166, 249);
    }

    // Adds an object, changes its style, closes the frame, and adds another through a new frame.
    // The second must take over the saved style but have its own preset, size and place.
    void addingTakesAQuarterOfTheViewAndTheLastStyle()
    {
        QFETCH(QVariant, ratio);
        QFETCH(QSizeF, size);
        PresetFolder folder;
        folder.write("category.ini", "[all]\ntitle=All\nprefix=poly\n");
        QVariantList extra;
        if (ratio.isValid())
            extra << QVariantMap{{"name", "aspectRatio"}, {"control", "constant"}, {"default", ratio}};
        folder.preset("free/poly-a.len", polygonPreset(4, 0, "0,0,255", extra));
        const QString thumbnail = folder.thumbnail("free/poly-a-t.png", Qt::blue, "PNG");
        const QString category = QStringLiteral("SmartObjectTest");
        // Clears the saved style, which outlives frames and would otherwise carry over from the
        // previous row.
        CoConfigStore::setValue(EditorObjectSmartPropFrame::lastStateKey(category), QString());
        ViewRig rig(QSize(2000, 1000));
        {
            EditorObjectSmartPropFrame frame(category);
            // First a cancelled picker: no object may be returned, and the layer must stay empty.
            chooseInPicker(QString());
            QVERIFY(!frame.addObject(rig.layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
            QCOMPARE(rig.layer->objectItems(false).size(), 0);
            chooseInPicker(thumbnail);
            auto* first = static_cast<EditorObjectSmartItem*>(
                    frame.addObject(rig.layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
            QVERIFY(first);
            frame.setItem(first);
            frame.opacitySlider()->setValue(40);
            // The third group's switch turns the drop shadow on, as the next line confirms.
            frame.paramFrame()->groupSwitch(3)->click();
            QCOMPARE(first->shadowMode(), int(EditorObjectVariables::DropShadow));
            first->setDropShadowLength(40);
            first->setDropShadowColor(QColor(200, 10, 10));
            frame.updateState();
            QCOMPARE(first->opacityPercent(), 40);
        }
        // The style outlives the frame in the settings, without the parts the object keeps.
        EditorObjectSmartPropFrame frame(category);
        QVERIFY(!frame.lastState().contains("shadowMode"));
        QVERIFY(!frame.lastState().contains("parameters"));
        chooseInPicker(thumbnail);
        auto* item = static_cast<EditorObjectSmartItem*>(
                frame.addObject(rig.layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
        QVERIFY(item);
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{item});
        QCOMPARE(item->parameters().value("path").toString(), folder.root() + "/free/poly-a.len");
        // Opacity was 40 on the first object, yet a new one starts fully opaque; the shadow's
        // length and colour are carried over.
        QCOMPARE(item->opacityPercent(), 100);
        QCOMPARE(item->shadow().dropLength, 40);
        QCOMPARE(item->shadow().dropColor, QColor(200, 10, 10));
        const QRectF visible = rig.view.visualRect();
        QCOMPARE(visible.size(), QSizeF(2000, 1000));
        QCOMPARE(item->rect().size(), size);
        const QPointF centre = item->mapToScene(item->rect().center());
        // One pixel of difference is allowed, because cutting 166.7 to 166 also shifts the centre
        // by a fraction.
        QVERIFY(qAbs(centre.x() - visible.center().x()) <= 1 && qAbs(centre.y() - visible.center().y()) <= 1);
        QVERIFY(settle(item->engine()));
        QCOMPARE(item->picture().size(), size.toSize());
    }

    // One frame serves two objects in turn. Showing an object fills the widgets from it, and
    // moving a widget writes to the object shown at that moment.
    void frameEditsTheObject()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        EditorObjectSmartItem first;
        first.setParameters({{"path", path}, {"sides", 7}});
        first.setRect(QRectF(-20, -20, 40, 40));
        EditorObjectSmartItem second;
        second.setParameters({{"path", path}, {"sides", 9}, {"color", uint(0xff00ff00u)}});
        second.setRect(QRectF(-20, -20, 40, 40));
        // Both engines are idle before the frame is used, so the render count taken later holds
        // just what the frame causes.
        QVERIFY(settle(first.engine()) && settle(second.engine()));

        EditorObjectSmartPropFrame frame{QString()};
        frame.setItem(&first);
        QCOMPARE(frame.controls().size(), 3);
        // The widget is stored as an untyped pointer. It has to be cast to QObject first, the type
        // it is kept as, and then qobject_cast checks what it really is.
        auto* sides = qobject_cast<CoSliderBox*>(
                static_cast<QObject*>(frame.controls().at(0).toMap().value("widget").value<void*>()));
        QVERIFY(sides);
        QCOMPARE(sides->value(), 7.0);
        // The colour left as the preset's QColor comes back as the colour control's number.
        QCOMPARE(first.parameters().value("color").toUInt(), 0xffff0000u);
        QCOMPARE(first.parameters().value("name").toString(), QStringLiteral("singlepoly"));

        // The same preset keeps its widgets; the second object's values are loaded into them
        // and render once.
        QSignalSpy renders(second.engine(), &EditorObjectSmartEngine::imageUpdated);
        frame.setItem(&second);
        QCOMPARE(frame.controls().at(0).toMap().value("widget").value<void*>(), static_cast<void*>(sides));
        QCOMPARE(sides->value(), 9.0);
        auto* colour = qobject_cast<CoColorButton*>(
                static_cast<QObject*>(frame.controls().at(2).toMap().value("widget").value<void*>()));
        QVERIFY(colour);
        QCOMPARE(colour->color(), QColor(0, 255, 0));
        QVERIFY(settle(second.engine()));
        // Filling three widgets changes the parameters several times, but these changes are merged
        // into one render.
        QCOMPARE(renders.count(), 1);
        QCOMPARE(second.parameters().value("sides").toDouble(), 9.0);

        sides->setValue(4);
        QCOMPARE(second.parameters().value("sides").toDouble(), 4.0);
        QVERIFY(second.engine()->isPending());
        QVERIFY(settle(second.engine()));
        QCOMPARE(QColor(second.picture().pixel(20, 20)), QColor(0, 255, 0));

        frame.opacitySlider()->setValue(60);
        QCOMPARE(second.opacityPercent(), 60);
        QCOMPARE(frame.opacityBox()->value(), 60);
        QSignalSpy angle(&frame, &EditorObjectSmartPropFrame::requestChangeAngle);
        frame.angleBox()->setValue(45);
        QCOMPARE(angle.count(), 1);
        QCOMPARE(angle.first().first().toDouble(), 45.0);
        // The angle is brought into the slider's range: -200 + 360 = 160. The signal count stays
        // at 1, so a change coming from outside is shown without being sent out again as a
        // request, which would go round in circles.
        frame.onAngleChanged(-200);
        QCOMPARE(frame.angleSlider()->value(), 160);
        QCOMPARE(angle.count(), 1);
        frame.blendModeList()->setCurrentIndex(3);
        QVERIFY(second.compositionMode() != QPainter::CompositionMode_SourceOver);

        // Keep aspect ratio, and its box while distortion is on.
        frame.aspectBox()->click();
        QVERIFY(!second.keepAspectRatio());
        second.setDistortionEnabled(true);
        frame.paramFrame()->parameterChanged(40, true);
        // With distortion on, proportions are free anyway, so the box is greyed out until
        // distortion ends.
        QVERIFY(!frame.aspectBox()->isEnabled());
        frame.paramFrame()->parameterChanged(40, false);
        QVERIFY(frame.aspectBox()->isEnabled());

        QVERIFY(!frame.lastState().contains("parameters"));
        QCOMPARE(frame.lastState().value("opacity").toDouble(), 0.6);
    }

    void frameBuildsThePresetPanel()
    {
        PresetFolder folder;
        // The title may be a list whose parts are joined, so "Glow " and "level" read as "Glow
        // level". The reverse flag mirrors what the slider shows and leaves the stored value
        // alone.
        const QVariantList controls{
                QVariantMap{{"name", "level"}, {"title", QVariantList{"Glow ", "level"}}, {"control", "sliderbox"},
                            {"range", "0,20,100"}, {"reverse", true}, {"default", 30}},
                QVariantMap{{"name", "tint"}, {"title", "Tint"}, {"control", "color"}, {"default", "1,2,3"}},
                QVariantMap{{"name", "on"}, {"title", "On"}, {"control", "checkbox"}, {"default", false}}};
        const QString path = folder.preset("free/panel.len", {{"name", "singlepoly"}, {"controls", controls}});
        EditorObjectSmartItem fresh, stored;
        fresh.setParameters({{"path", path}});
        stored.setParameters({{"path", path}, {"level", 40}, {"tint", uint(0xFF8000)}});
        QVERIFY(settle(fresh.engine()) && settle(stored.engine()));

        EditorObjectSmartPropFrame frame{QString()};
        frame.setItem(&fresh);
        // Looks the widget up anew on each call, because the list of controls belongs to the frame
        // and changes when another preset is shown.
        const auto widget = [&frame](int i) {
            return static_cast<QObject*>(frame.controls().at(i).toMap().value("widget").value<void*>());
        };
        auto* level = qobject_cast<CoSliderBox*>(widget(0));
        QVERIFY(level);
        QCOMPARE(level->slider()->label(), QStringLiteral("Glow level"));
        // A reversed slider shows the default 30 as 70; the object keeps 30.
        QCOMPARE(level->value(), 70.0);
        QCOMPARE(fresh.parameters().value("level").toDouble(), 30.0);
        auto* on = qobject_cast<QCheckBox*>(widget(2));
        QVERIFY(on);
        on->click();
        QCOMPARE(fresh.parameters().value("on").toBool(), true);

        // The stored values: 40 shown mirrored as 60, the packed colour as (255, 128, 0).
        frame.setItem(&stored);
        // The pointer is still valid because both objects use the same preset and the frame keeps
        // its widgets. 100 - 40 = 60 is shown and 40 stays stored.
        QCOMPARE(level->value(), 60.0);
        auto* tint = qobject_cast<CoColorButton*>(widget(1));
        QVERIFY(tint);
        QCOMPARE(tint->color(), QColor(255, 128, 0));
        QCOMPARE(stored.parameters().value("level").toDouble(), 40.0);
        // The mask removes the alpha byte: the value was stored without one, and the colour
        // control may add it when it writes back.
        QCOMPARE(stored.parameters().value("tint").toUInt() & 0xffffffu, 0xff8000u);
    }

    // Filling the widgets makes them emit change signals. These must not be taken for user input,
    // or the object's own blend mode and opacity would be overwritten just by showing it.
    void loadingDoesNotReachTheObject()
    {
        PresetFolder folder;
        const QString path = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        EditorObjectSmartItem item;
        item.setParameters({{"path", path}});
        item.setCompositionMode(QPainter::CompositionMode_Multiply);
        item.setOpacityPercent(70);
        EditorObjectSmartPropFrame frame{QString()};
        frame.setItem(&item);
        QCOMPARE(item.compositionMode(), QPainter::CompositionMode_Multiply);
        QCOMPARE(item.opacityPercent(), 70);
        QCOMPARE(frame.opacitySlider()->value(), 70);
    }

    // Shows presets with three, one and no controls in turn, so old widgets must go each time. The
    // unreadable preset still leaves name and path as parameters.
    void anotherPresetRebuildsTheControlsAndAnUnreadableOneHasNone()
    {
        PresetFolder folder;
        const QString poly = folder.preset("free/poly-a.len", polygonPreset(5, 10, "255,0,0"));
        const QString ring = folder.preset("free/ring-a.len", {{"name", "rainbowring"},
                                                               {"controls", QVariantList{slider("arc", -1, 1, 0, true)}}});
        EditorObjectSmartItem a, b, c;
        a.setParameters({{"path", poly}});
        b.setParameters({{"path", ring}});
        c.setParameters({{"path", folder.root() + "/missing.len"}});
        EditorObjectSmartPropFrame frame{QString()};
        frame.setItem(&a);
        QCOMPARE(frame.controls().size(), 3);
        frame.setItem(&b);
        QCOMPARE(frame.controls().size(), 1);
        QCOMPARE(frame.presetName(), QStringLiteral("rainbowring"));
        frame.setItem(&c);
        QVERIFY(frame.controls().isEmpty());
        QCOMPARE(c.parameters().keys(), (QStringList{"name", "path"}));
        {
            EditorObjectSmartItem gone;
            gone.setParameters({{"path", poly}});
            // The object is destroyed at the end of this block while the frame still shows it. The
            // frame must notice and hold no item, so that moving the slider afterwards has nothing
            // to write to.
            frame.setItem(&gone);
        }
        QVERIFY(!frame.item());
        frame.opacitySlider()->setValue(30);
    }

    void emptyCategoryStoresNothing()
    {
        const QString key = EditorObjectSmartPropFrame::lastStateKey(QString());
        // Valid content is put under the key of the empty category, so that both an unwanted read
        // and an unwanted write can be seen.
        CoConfigStore::setValue(key, QStringLiteral("{\"opacity\": 0.5}"));
        {
            EditorObjectSmartPropFrame frame{QString()};
            QVERIFY(frame.lastState().isEmpty());
            EditorObjectSmartItem item;
            frame.setItem(&item);
            frame.saveLastState();
        }
        QCOMPARE(CoConfigStore::stringValue(key), QStringLiteral("{\"opacity\": 0.5}"));
        // Saved text that is not JSON must count as no saved style.
        CoConfigStore::setValue(EditorObjectSmartPropFrame::lastStateKey("Broken"), QStringLiteral("{not json"));
        EditorObjectSmartPropFrame broken(QStringLiteral("Broken"));
        QVERIFY(broken.lastState().isEmpty());
    }

    // Takes the whole path a user takes: the dialog opens the picker, the chosen preset becomes an
    // object on the layer, the matching frame shows, and the picture appears in the scene.
    void userAddsASmartObjectThroughTheObjectDialog()
    {
        PresetFolder folder;
        folder.write("category.ini", "[all]\ntitle=All\nprefix=poly\n");
        folder.preset("free/poly-a.len", polygonPreset(4, 0, "0,0,255"));
        const QString thumbnail = folder.thumbnail("free/poly-a-t.png", Qt::blue, "PNG");
        ViewRig rig(QSize(800, 600));
        EditorObjectPropertyDialog dialog(rig.layer, QString(), nullptr, nullptr);
        chooseInPicker(thumbnail);
        EditorObjectItem* item = dialog.addSmartObject(nullptr, Qt::AlignBottom, Qt::AlignTop);
        QVERIFY(item);
        QCOMPARE(item->type(), int(EditorObjectSmartItem::Type));
        QCOMPARE(rig.layer->touchMode(), 1);
        QVERIFY(dialog.updateContent());
        QCOMPARE(dialog.visibleFrame(), static_cast<QWidget*>(dialog.smartFrame()));
        QCOMPARE(dialog.smartFrame()->item(), item);
        QCOMPARE(item->titleText(), QObject::tr("object/smart"));
        item->waitUntilRendered();
        QImage shown(200, 200, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&shown);
            const QPointF centre = item->mapToScene(item->rect().center());
            // A 200 x 200 piece of the scene around the object is drawn at full scale, which puts
            // the object's centre at pixel (100, 100) wherever it was placed.
            rig.scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(centre - QPointF(100, 100), QSizeF(200, 200)));
        }
        QCOMPARE(QColor(shown.pixel(100, 100)), QColor(Qt::blue));
    }
};

// Chooses the test class: the normal run uses TestSmartObject, and with the child switch
// RenderChecks runs instead. The argument count is tested before argv[1] is read.
int main(int argc, char** argv)
{
    const bool child = argc >= 2 && qstrcmp(argv[1], ChildSwitch) == 0;
    return TestSupport::mainWithChild<TestSmartObject>(
            argc, argv, child,
            [](char** args) {
                RenderChecks checks;
                // Passes on just the program name. Qt Test would take the private switch for an
                // option of its own and refuse it.
                char* arguments[] = {args[0]};
                return QTest::qExec(&checks, 1, arguments);
            },
            nullptr, ActionProperty::registerMetaType);
}

#include "tst_smartobject.moc"
