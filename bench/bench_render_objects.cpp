// Rendering the object layer into a photo: EditorObjectControlItem::renderObjects of 30 objects
// (shadowed texts, shapes, an image) over a 24-megapixel canvas, beside ImageMagick compositing
// the same 30 objects, pre-rendered into layers of their own, onto the same canvas. ImageMagick
// reads its inputs from its memory-mapped cache format (.mpc), so its time is compositing, not
// decoding; it runs with one thread, as our render does. It does less than we do, so both print
// reference times; the two pictures are checked against each other.
#include "BenchSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/pickers/CoBrush.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

QString g_convert;
QTemporaryDir* g_dir = nullptr;
QStringList g_peerArguments;
QImage g_photo;
EditorObjectControlItem* g_layer = nullptr;

void buildLayer()
{
    static GraphicsScene scene;
    scene.setSceneRect(0, 0, Width, Height);
    g_layer = new EditorObjectControlItem;
    scene.addItem(g_layer);
    g_layer->setImageRect(QRectF(0, 0, Width, Height));
    const QSizeF ref(Width, Height);
    for (int i = 0; i < 10; ++i) {
        auto* text = new EditorObjectTextItem;
        text->setRefSize(ref);
        text->setText(QStringLiteral("Object %1").arg(i));
        text->setFontSize(120 + 10 * i);
        text->setShadowMode(EditorObjectItem::DropShadow);
        text->setPos(400 + (i % 5) * 1100, 500 + (i / 5) * 1500);
        g_layer->addObject(text);
    }
    const char* types[] = {"rect-fill", "ellipse", "rect", "line"};
    for (int i = 0; i < 19; ++i) {
        auto* shape = new EditorObjectShapeItem(QString::fromLatin1(types[i % 4]));
        shape->setRefSize(ref);
        shape->setRect(QRectF(-200, -150, 400, 300));
        shape->setBrush(CoBrush(QColor::fromHsv((i * 37) % 360, 200, 230), QString(), 255));
        shape->setPos(300 + (i % 7) * 850, 1200 + (i / 7) * 1100);
        g_layer->addObject(shape);
    }
    auto* image = new EditorObjectImageItem;
    image->setRefSize(ref);
    image->setImage(BenchSupport::photoPicture(800, 600, 3));
    image->setRect(QRectF(-400, -300, 800, 600));
    image->setPos(3000, 2000);
    g_layer->addObject(image);
    g_layer->clearSelection();
}

QImage renderOurs()
{
    auto* base = new QGraphicsPixmapItem(QPixmap::fromImage(g_photo));
    return g_layer->renderObjects(nullptr, -1, base, false, 1, 1, {});
}

// Each object drawn alone into a transparent layer of its own painted bounds.
bool writePeerInputs()
{
    const QString canvas = g_dir->filePath("canvas.mpc");
    if (!g_photo.save(g_dir->filePath("canvas.png")))
        return false;
    QProcess p;
    p.start(g_convert, {g_dir->filePath("canvas.png"), canvas});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    g_peerArguments = QStringList{"-limit", "thread", "1", canvas};
    const QList<EditorObjectItem*> items = g_layer->objectItems(true);
    for (int i = 0; i < items.size(); ++i) {
        const QRect bounds = items.at(i)->sceneBoundingRect().toAlignedRect();
        const QImage layer = g_layer->renderObjects(nullptr, -1, nullptr, true, 1, 1, {i});
        const QString png = g_dir->filePath(QStringLiteral("layer%1.png").arg(i));
        const QString mpc = g_dir->filePath(QStringLiteral("layer%1.mpc").arg(i));
        if (!layer.save(png))
            return false;
        p.start(g_convert, {png, mpc});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return false;
        g_peerArguments << mpc << "-geometry" << QStringLiteral("+%1+%2").arg(bounds.x()).arg(bounds.y())
                        << "-composite";
    }
    g_peerArguments << g_dir->filePath("out.mpc");
    return true;
}

void runPeer()
{
    QProcess p;
    p.start(g_convert, g_peerArguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        std::fprintf(stderr, "convert failed: %s\n", p.readAllStandardError().constData());
}

void BM_RenderObjects(benchmark::State& state)
{
    // ImageMagick only composites layers drawn beforehand, while ours draws the objects too: not
    // the same work, so both are plain times.
    QImage out;
    BenchSupport::timeReference(state, "render_objects_24mp", [&] { out = renderOurs(); });
    BenchSupport::reference("im_composite_prerendered_layers", BenchSupport::medianMs(runPeer));
    if (out.size() != QSize(Width, Height))
        state.SkipWithError("the render has the wrong size");
    // The check against the peer: the same objects over the same photo, each drawn by ours into
    // its layer and composited by ImageMagick (8-bit compositing rounds each layer's blend).
    QProcess p;
    const QString png = g_dir->filePath("out.png");
    p.start(g_convert, {g_dir->filePath("out.mpc"), png});
    const QImage peer = p.waitForFinished(-1) && p.exitCode() == 0
            ? QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            : QImage();
    BenchSupport::checkImages("render_objects_24mp", out.convertToFormat(QImage::Format_ARGB32_Premultiplied), peer, 2);
}

void BM_RenderObjectsOnly(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = renderOurs();
        benchmark::DoNotOptimize(out.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchSupport::preferOffscreen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_photo = BenchSupport::photoPicture(Width, Height, 7);
    buildLayer();
    QTemporaryDir dir;
    g_dir = &dir;
    g_convert = QFileInfo::exists("/usr/bin/convert-im6.q16") ? QStringLiteral("/usr/bin/convert-im6.q16")
                                                              : QStandardPaths::findExecutable("convert-im6.q16");
    if (!g_convert.isEmpty() && writePeerInputs())
        benchmark::RegisterBenchmark("render_objects/vs_imagemagick", BM_RenderObjects)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    else
        std::fprintf(stderr, "ImageMagick's convert-im6.q16 is not available: no comparison\n");
    benchmark::RegisterBenchmark("render_objects/ours", BM_RenderObjectsOnly)->Unit(benchmark::kMillisecond);
    BenchSupport::finish();
    return BenchSupport::exitCode();
}
