/*
 * Checks a layer of editable objects over a photo: its stack and history, pasting, aligning,
 * drawing by mouse, rendering, magnifier lenses, project files, slow pictures and fills. Most
 * tests build a fresh Layer, whose constructor ties stateChanged to saveState(), so a signalled
 * change becomes a history step that restoreState() can return to. Others use an EditorArea with
 * an EditorDocument, to cover the shared history and project files. Pixel checks compare samples
 * of a rendered image with a photo whose colours encode coordinates, or with flat fills. Tests of
 * slow reading first time the fixture, then compare the window thread's CPU time and served turns
 * with it. The program also starts itself as a child process under Xvfb for the one test that
 * looks at a real screen.
 */
#include "TestSupport.h"
#include "TickGaps.h"
#include "SlowPictures.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushTiles.h"
#include "common/pickers/CoGradientData.h"
#include "common/shell/Resources.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/objectpanels/EditorObjectDistortionDialog.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/objects/band/EditorObjectRubberBand.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "image/Holder.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// screenshot() passes this as the child's first argument and main() hands the same constant to the
// dispatcher, so both ends must use it or the child would not know to run runChild().
const char* const ChildSwitch = "--under-xvfb";

// A filled square shape of side `side` centred on (x, y) on a 1000 x 1000 canvas.
EditorObjectShapeItem* square(double x, double y, double side, const QColor& colour = QColor(255, 0, 0))
{
    // The rectangle is centred on the item's own origin, so setPos() places the centre:
    // square(200, 50, 100) covers x 150 to 250 and y 0 to 100. Many expected positions in the
    // tests rest on this. The caller owns the item until it gives it to a layer; tests that only
    // serialise one keep it in a unique_ptr.
    auto* item = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
    item->setRefSize(QSizeF(1000, 1000));
    item->setRect(QRectF(-side / 2, -side / 2, side, side));
    item->setPos(x, y);
    item->setBrush(CoBrush(colour, QString(), 255));
    return item;
}

// A photo whose pixel (x, y) has red x and green y, so every pixel names its own place.
QImage gradientPhoto(int w, int h)
{
    // The masks wrap the coordinates at 256, so in a photo 400 or 600 wide red is not unique:
    // pixel x 400 has red 400 - 256 = 144, the same as x 144. Alpha is 255 throughout, so the
    // premultiplied format leaves the channel values as written.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 255, y & 255, 128, 255));
    return image;
}

// A grey canvas item of the given size with its top-left at the scene origin.
QGraphicsRectItem* canvasItem(double w, double h)
{
    // Without Qt::NoPen the item's bounding rectangle would grow by half the pen width on every
    // side, and the base would no longer measure exactly w by h.
    auto* item = new QGraphicsRectItem(0, 0, w, h);
    item->setPen(Qt::NoPen);
    item->setBrush(QColor(128, 128, 128));
    return item;
}

// Renders one item alone in a scene of its own, the scene rectangle `area` onto an image.
QImage renderItem(QGraphicsItem* item, const QRectF& area)
{
    // The item is only lent: a QGraphicsScene deletes the items it still holds when it goes, so
    // removeItem() has to run before the return. Callers delete the item themselves or keep it on
    // the stack. Scene units map to pixels one to one, so pixel (px, py) shows the scene point
    // area.topLeft() + (px, py).
    GraphicsScene scene;
    scene.addItem(item);
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Clearing it to transparent is what lets the tests read
    // an alpha of 0 as "the item painted nothing here".
    image.fill(0);
    {
        // The inner block ends the painter before the scene is emptied and the image is returned.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    }
    scene.removeItem(item);
    return image;
}

// The tolerance is inclusive and holds for every channel by itself, alpha too. A tolerance of 0
// therefore asks for an exact match, and a transparent pixel is not near an opaque one whatever
// its colour.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Names run from the bottom of the stack to the top, with "-" after a hidden object: "C,A,B-" is C
// lowest, then A, with the hidden B on top. objectItems(false) is used because it lists hidden
// objects as well. An empty layer gives an empty string.
QString stackNames(EditorObjectControlItem& layer)
{
    QStringList names;
    for (EditorObjectItem* item : layer.objectItems(false))
        names << item->objectName() + (item->isVisible() ? QString() : QStringLiteral("-"));
    return names.join(QLatin1Char(','));
}

// The owner's part of the history: every stateChanged records a state.
struct Layer {
    // Members are destroyed in reverse order, so the scene goes last, after the view that shows
    // it. The layer item belongs to the scene once it is added and is deleted with it, which is
    // why there is no delete for the raw pointer below.
    GraphicsScene scene;
    GraphicsView view{nullptr};
    EditorObjectControlItem* layer = new EditorObjectControlItem(&view);
    // A QPointer turns null when its object is deleted. That is how layerSequences() tells an
    // object that was merely detached, and still kept for redo, from one that the history has let
    // go.
    QMap<QString, QPointer<EditorObjectItem>> items;
    Layer()
    {
        view.setScene(&scene);
        scene.setSceneRect(0, 0, 1000, 1000);
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 1000, 1000));
        // The layer announces a change and leaves the recording to its owner, here this lambda.
        // Without the connection stateIndex() would stay put and no undo test could work. It is
        // made before any object is added, so the first add already becomes state 1.
        QObject::connect(layer, &EditorObjectControlItem::stateChanged, layer, [this] { layer->saveState(); });
    }
    EditorObjectItem* add(const QString& name, double x = 500, double y = 500)
    {
        // Adding signals stateChanged, so every call is one history step. The returned pointer is
        // for convenience; the layer and its history decide how long the object lives.
        EditorObjectShapeItem* item = square(x, y, 100);
        item->setObjectName(name);
        items.insert(name, item);
        layer->addObject(item);
        return item;
    }
};


// Values read back from a project: reals keep six significant digits there.
bool sameReal(double a, double b)
{
    // The absolute floor of 1e-4 serves small values, where a relative test would be too strict;
    // above a magnitude of 10 the relative part takes over. A value of 5000 may be off by 0.05, a
    // value of 1 by 0.0001. The relative part is taken from a, the value before saving.
    return std::abs(a - b) <= std::max(1e-4, 1e-5 * std::abs(a));
}

// Where two stored values differ, as "key.key: before | after"; empty when they agree.
QString storedDifference(const QVariant& a, const QVariant& b, const QString& at = QString())
{
    // Values with no text form, such as maps and pictures, are shown by their type name, as an
    // empty string is too. Long texts are cut to 60 characters so that a failure message stays
    // readable.
    const auto shown = [](const QVariant& v) {
        return v.toString().isEmpty() ? QString(v.typeName()) : v.toString().left(60);
    };
    // The type of a picks the comparison. When a is a map or list and b is not, the container
    // branches are passed over and the plain equality at the end reports the difference.
    const int ta = a.userType();
    if (ta == QMetaType::QVariantMap && b.userType() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        QStringList found;
        // Walking the keys of both maps finds keys lost on the way ("not read back") as well as
        // keys that only the reopened object has ("new"). A key found in both maps is visited
        // twice, so an equal message is not added a second time.
        for (const QString& key : x.keys() + y.keys()) {
            const QString name = at.isEmpty() ? key : at + '.' + key;
            if (!x.contains(key) || !y.contains(key)) {
                found << name + (x.contains(key) ? ": not read back" : ": new");
                continue;
            }
            if (found.contains(name))
                continue;
            const QString d = storedDifference(x.value(key), y.value(key), name);
            if (!d.isEmpty() && !found.contains(d))
                found << d;
        }
        found.removeDuplicates();
        return found.join(QStringLiteral("; "));
    }
    if (ta == QMetaType::QVariantList && b.userType() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        // Lists of unequal length are reported as such without looking inside. Otherwise the first
        // differing element ends the search, unlike in maps, where the differences of all keys are
        // gathered.
        if (x.size() != y.size())
            return at + ": list sizes differ";
        for (int i = 0; i < x.size(); ++i) {
            const QString d = storedDifference(x.at(i), y.at(i), at + '[' + QString::number(i) + ']');
            if (!d.isEmpty())
                return d;
        }
        return QString();
    }
    // Flattens numbers and geometry to doubles so that they can be compared with a tolerance and
    // across types: an int 5 equals a double 5.0, and a QRect equals the QRectF of the same
    // numbers. An empty result sends the value on to the comparisons further down.
    const auto reals = [](const QVariant& v) -> QVector<double> {
        switch (v.userType()) {
        case QMetaType::QRectF:
        case QMetaType::QRect: {
            const QRectF r = v.toRectF();
            return {r.x(), r.y(), r.width(), r.height()};
        }
        case QMetaType::QPointF:
        case QMetaType::QPoint: return {v.toPointF().x(), v.toPointF().y()};
        case QMetaType::QSizeF:
        case QMetaType::QSize: return {v.toSizeF().width(), v.toSizeF().height()};
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong: return {v.toDouble()};
        default: return {};
        }
    };
    const QVector<double> x = reals(a), y = reals(b);
    // Different lengths, such as a rectangle against a single number, are not compared here but
    // fall through to the plain equality below. Two values of the same length are equal when each
    // pair of components passes sameReal().
    if (!x.isEmpty() && x.size() == y.size()) {
        for (int i = 0; i < x.size(); ++i)
            if (!sameReal(x.at(i), y.at(i)))
                return at + ": " + shown(a) + " | " + shown(b) + " (" + QString::number(x.at(i)) + " | "
                       + QString::number(y.at(i)) + ")";
        return QString();
    }
    // Both pictures are brought to one format first, so a picture that comes back in another pixel
    // format does not count as changed. After that the match must be exact, with none of the slack
    // of differingPixels().
    if (ta == QMetaType::QImage && b.userType() == QMetaType::QImage)
        return a.value<QImage>().convertToFormat(QImage::Format_ARGB32)
                       == b.value<QImage>().convertToFormat(QImage::Format_ARGB32)
                   ? QString()
                   : at + ": pictures differ";
    // A brush or gradient reads its empty gradient curve as the default curve.
    if (ta == QMetaType::QString && at.endsWith(QLatin1String("rush"), Qt::CaseInsensitive)) {
        // The path ends with the innermost key, so the test on its ending catches backgroundBrush
        // and a bare brush alike. Both strings are parsed and written out again, which makes two
        // spellings of one brush compare equal.
        CoBrush x, y;
        x.fromString(a.toString());
        y.fromString(b.toString());
        return x.toString() == y.toString() ? QString() : at + ": brushes differ";
    }
    if (ta == QMetaType::QString && at.endsWith(QLatin1String("radient"), Qt::CaseInsensitive)) {
        CoGradientData x, y;
        x.fromString(a.toString());
        y.fromString(b.toString());
        return x.toString() == y.toString() ? QString() : at + ": gradients differ";
    }
    return a == b ? QString() : at + ": " + shown(a) + " | " + shown(b);
}

// Pixels of two pictures of one size that differ by more than 2 in a channel.
int differingPixels(const QImage& a, const QImage& b)
{
    // Both pictures are read by the rows and columns of a, so b must have the same size; the
    // caller compares the sizes first. The conversion also undoes premultiplied alpha, so the
    // channels are compared as straight colours. A pixel counts once, however many of its channels
    // differ, and a difference of exactly 2 passes.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 2 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 2
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > 2 || std::abs(qAlpha(p[col]) - qAlpha(q[col])) > 2)
                ++count;
    }
    return count;
}

// One object of a kind, as the insert commands make it, on a 400 x 300 photo.
EditorObjectItem* objectOfKind(const QString& kind, EditorObjectControlItem* layer, const QString& folder)
{
    // The kind is matched by its prefix and the rest of the string picks a variant: "text serif"
    // is a text, "image vector" an image. The layer must already have its image, since its size is
    // the reference size and the lens and the filter take its holder. The caller owns the result;
    // null means an unknown kind or a drawing that could not be written.
    const QSizeF canvas = layer->imageRect().size();
    if (kind.startsWith(QLatin1String("text"))) {
        auto* text = new EditorObjectTextItem;
        text->setRefSize(canvas);
        text->setText(QStringLiteral("Dusk"));
        if (kind.contains(QLatin1String("serif"))) {
            text->setFontFamily(QStringLiteral("Nimbus Roman"));
            text->setBold(true);
        }
        // On the 400 x 300 photo this is a size of 60. Text, family, weight and size all have to
        // be set before the box is built, because the box is taken from the measured width and
        // height.
        text->setFontSize(canvas.height() / 5.0);
        text->setRect(QRectF(-text->textWidth() / 2.0, -text->textHeight() / 2.0, text->textWidth(), text->textHeight()));
        text->setPos(-40, 0);
        return text;
    }
    if (kind.startsWith(QLatin1String("shape"))) {
        auto* shape = new EditorObjectShapeItem(kind.endsWith(QLatin1String("ellipse")) ? QStringLiteral("ellipse")
                                                                                          : QStringLiteral("rect-fill"));
        shape->setRefSize(canvas);
        shape->setRect(QRectF(-50, -40, 100, 80));
        shape->setPos(-30, 10);
        shape->setBrush(CoBrush(QColor(0, 0, 255), QString(), 255));
        shape->setStrokeWidth(6);
        return shape;
    }
    if (kind.startsWith(QLatin1String("image"))) {
        auto* image = new EditorObjectImageItem;
        image->setRefSize(canvas);
        QSize size;
        if (kind.endsWith(QLatin1String("vector"))) {
            // The drawing goes through a real file because setImageFile() takes a path. The folder
            // is the test's temporary directory, so the file lasts as long as the test needs it.
            const QString svg = QDir(folder).filePath(QStringLiteral("drawing.svg"));
            QFile file(svg);
            if (!file.open(QIODevice::WriteOnly))
                return nullptr;
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\">"
                       "<circle cx=\"60\" cy=\"40\" r=\"35\" fill=\"#ff8000\"/></svg>");
            file.close();
            size = image->setImageFile(svg);
        } else {
            // The ellipse leaves the corners transparent, so the styles that follow a silhouette
            // have an outline other than the picture's rectangle to work on.
            QImage picture(120, 80, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setBrush(QColor(255, 220, 0));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(10, 5, 100, 70));
            painter.end();
            size = image->setImage(picture);
        }
        // Both variants report a size, and the box is centred on the item's origin from it: 120 x
        // 80 gives x -60 to 60 and y -40 to 40.
        image->setRect(QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height()));
        image->setPos(20, -10);
        return image;
    }
    if (kind == QLatin1String("magnifier")) {
        // The lens and the filter show the photo itself, so they are built on the layer's holder
        // and not on the layer. The holder has to outlive them.
        auto* lens = new EditorObjectGlassItem(layer->imageHolder());
        lens->setRefSize(canvas);
        lens->setRect(QRectF(-50, -50, 100, 100));
        lens->setPos(60, 20);
        return lens;
    }
    if (kind == QLatin1String("filter")) {
        auto* filter = new EditorObjectFilterItem(layer->imageHolder());
        filter->setRefSize(canvas);
        filter->setPos(50, 0);
        filter->setRect(QRectF(-60, -50, 120, 100));
        filter->setFilter(QStringLiteral("blur"));
        filter->setStrength(80);
        return filter;
    }
    return nullptr;
}

// Switches a style group on with values unlike its defaults.
void applyStyle(EditorObjectItem* item, const QString& style)
{
    // Style names are the column values of projectReopensEveryObjectAsSaved_data(). A name without
    // a branch, such as "plain", changes nothing, and that is how the unstyled row works. The two
    // combined styles call this function again for their parts.
    if (style == QLatin1String("outline")) {
        item->setOutlineEnabled(true);
        item->setOutlineWidth(12);
        item->setOutlineBrush(CoBrush(QColor(200, 0, 40), QString(), 255));
    } else if (style == QLatin1String("long shadow")) {
        item->setShadowMode(EditorObjectVariables::LongShadow);
        item->setLongShadowLength(100);
        item->setLongShadowAngle(30);
    } else if (style == QLatin1String("drop shadow")) {
        item->setShadowMode(EditorObjectVariables::DropShadow);
        item->setDropShadowLength(40);
        item->setDropShadowAngle(60);
        item->setDropShadowColor(QColor(0, 90, 0));
    } else if (style == QLatin1String("outer shadow")) {
        item->setShadowMode(EditorObjectVariables::OuterShadow);
        item->setOuterShadowLength(30);
        item->setOuterShadowColor(QColor(160, 0, 160));
    } else if (style == QLatin1String("inner glow")) {
        item->setInnerGlowEnabled(true);
        item->setInnerGlowLength(40);
        item->setInnerGlowColor(QColor(0, 255, 255));
    } else if (style == QLatin1String("inner shadow")) {
        item->setInnerShadowEnabled(true);
        item->setInnerShadowOffset(40);
        item->setInnerShadowColor(QColor(90, 0, 0));
    } else if (style == QLatin1String("emboss")) {
        item->setEmbossEnabled(true);
        item->setEmbossLength(60);
    } else if (style == QLatin1String("background")) {
        item->setUseBackground(true);
        item->setBackgroundBrush(CoBrush(QColor(250, 250, 250), QString(), 255));
        item->setMarginLeft(20);
        item->setMarginTop(10);
    } else if (style == QLatin1String("arc")) {
        // Transform ticked, then the Arc warp picked.
        item->setDistortionEnabled(true);
        // The warp is set directly on the distortion object, so the item is told afterwards
        // through notifyDistortionChanged().
        item->distortion().setWarpByName(QStringLiteral("Arc"));
        item->notifyDistortionChanged();
    } else if (style == QLatin1String("arc, then bold")) {
        // The weight is flipped after the warp is in place, which is the order this case is about.
        // The cast is unchecked, so this style may be given to a text object only; the one row
        // that uses it has the kind "text serif".
        applyStyle(item, QStringLiteral("outline, long shadow, arc"));
        auto* text = static_cast<EditorObjectTextItem*>(item);
        text->setBold(!text->isBold());
    } else if (style == QLatin1String("outline, long shadow, arc")) {
        for (const char* part : {"outline", "long shadow"})
            applyStyle(item, QString::fromLatin1(part));
        // Transform ticked, then Arc picked in its dialog and the dialog accepted.
        item->setDistortionEnabled(true);
        // Goes through the real dialog where the "arc" style sets the warp directly, so the
        // dialog's way of applying a warp is covered as well.
        EditorObjectDistortionDialog dialog(item, nullptr);
        dialog.warpList()->setCurrentIndex(dialog.warpList()->findData(QStringLiteral("Arc")));
        // exec() blocks until the dialog is closed. The accept is queued beforehand and runs on
        // the first turn of the dialog's own event loop; without it the test would hang here.
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
    }
}

// A blue 4096 x 4096 PNG at 16 bits a sample: a good quarter second to decode.
QByteArray slowPicture()
{
    // Built on first use and kept for the whole run, since many rows need it. Copies of a
    // QByteArray share their data, so returning it by value is cheap.
    static const QByteArray png = TestSupport::slowBluePng();
    return png;
}

// A 200 x 200 drawing of two of those pictures: reading it decodes both.
QByteArray slowDrawing()
{
    // The picture is embedded as base64 in two image elements at the same place. The second covers
    // the first, so the drawing looks like one blue square but costs two decodes.
    static const QByteArray drawing = [] {
        const QByteArray image =
            "<image width='200' height='200' xlink:href='data:image/png;base64," + slowPicture().toBase64() + "'/>";
        return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
               "height='200' viewBox='0 0 200 200'>" + image + image + "</svg>";
    }();
    return drawing;
}

// A shape drawing whose silhouette, the top-left quarter, is one of those pictures.
QByteArray slowShape()
{
    // The picture fills 50 x 50 of a 100 x 100 view box and the rest stays transparent. shapeCut()
    // relies on that: a point in the top-left quarter shows, one in the bottom-right does not.
    static const QByteArray drawing =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
        "height='100' viewBox='0 0 100 100'><image width='50' height='50' xlink:href='data:image/png;base64,"
        + slowPicture().toBase64() + "'/></svg>";
    return drawing;
}

// The CPU time the calling thread has spent.
qint64 threadCpuMs()
{
    // This clock runs only while the calling thread executes, so waiting, other threads and a busy
    // machine do not add to it. Two readings may be subtracted only if the same thread took both.
    // Nanoseconds are cut to whole milliseconds, so 1 999 999 ns counts as 1.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// An image object of the slow drawing, 200 x 200 at (500, 500) of a 1000 x 1000 canvas, read in
// line; *readMs takes how long that took.
EditorObjectImageItem* slowDrawingObject(qint64* readMs)
{
    auto* item = new EditorObjectImageItem;
    item->setRefSize(QSizeF(1000, 1000));
    // The bytes are fetched before the clock starts. The first call has to build the picture, and
    // that time must not count as reading time.
    const QByteArray drawing = slowDrawing();
    QElapsedTimer clock;
    clock.start();
    const QSize size = item->setSvgData(drawing);
    *readMs = clock.elapsed();
    // Any other size means the drawing was not read as intended, so the item is deleted and the
    // caller gets null, which it checks with QVERIFY. *readMs is set in either case.
    if (size != QSize(200, 200)) {
        delete item;
        return nullptr;
    }
    item->setRect(QRectF(-100, -100, 200, 200));
    item->setPos(500, 500);
    return item;
}

// Whether the object shows the drawing's blue over its middle.
bool showsBlue(EditorObjectItem* item)
{
    // Draws a clone, so the object keeps its place in its own scene. Moved to (100, 100), a 200 x
    // 200 object fills the picture exactly. The middle and a point near the bottom-left corner are
    // both sampled, so a drawing that arrived only in part fails.
    item->waitUntilRendered();
    auto* copy = item->clone();
    copy->setPos(100, 100);
    const QImage drawn = renderItem(copy, QRectF(0, 0, 200, 200));
    delete copy;
    return near(drawn.pixel(100, 100), qRgba(0, 0, 255, 255), 8) && near(drawn.pixel(20, 180), qRgba(0, 0, 255, 255), 8);
}
// Whether the object, a red picture, shows only the slow shape's top-left quarter.
bool shapeCut(EditorObjectImageItem* item)
{
    // Works on a clone as showsBlue() does. The pixel at (50, 50) lies in the quarter the shape
    // leaves open and must be red; (150, 150) lies in the quarter it cuts away and must be almost
    // transparent.
    item->waitUntilRendered();
    auto* copy = item->clone();
    copy->setPos(100, 100);
    const QImage drawn = renderItem(copy, QRectF(0, 0, 200, 200));
    delete copy;
    return near(drawn.pixel(50, 50), qRgba(255, 0, 0, 255), 8) && qAlpha(drawn.pixel(150, 150)) < 8;
}

// A fill of the user's that is slow to decode: the slow picture as a texture, or a pattern
// drawing of it at file; green meanwhile. *decodeMs takes how long decoding a copy of it takes.
CoBrush slowUserFill(const QString& kind, const QString& file, qint64* decodeMs)
{
    // A texture is the picture's bytes as they are, while a pattern is a 720 x 720 drawing that
    // embeds them. The file therefore holds a PNG or an SVG, whatever its name says.
    const QByteArray bytes = kind == QLatin1String("texture")
        ? slowPicture()
        : "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='720' "
          "height='720' viewBox='0 0 720 720'><image width='720' height='720' xlink:href='data:image/png;base64,"
              + slowPicture().toBase64() + "'/></svg>";
    // The time is measured on a second file with the same bytes. Decoding the fill's own file here
    // would spoil the tests, which need a tile that has not been decoded yet.
    const QString copy = file + QStringLiteral(".copy");
    for (const QString& path : {file, copy}) {
        QFile out(path);
        // If a file cannot be written in full, a default brush comes back and *decodeMs keeps the
        // caller's 0. In userFillKeepsTheWindowServing() the check for at least 150 ms then stops
        // the test.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return CoBrush();
    }
    // Green is the colour painted until the tile is there, and the picture is blue, so one pixel
    // tells the two stages apart.
    CoBrush brush(QColor(0, 255, 0), QString(), 255);
    QElapsedTimer clock;
    clock.start();
    if (kind == QLatin1String("texture")) {
        brush.setType(CoBrush::Texture);
        brush.setTexture(file);
        CoBrush::textureImage(copy, 0, 0);
    } else {
        brush.setType(CoBrush::Pattern);
        brush.setPattern(file);
        CoBrush::patternImage(copy, QSize(1000, 1000));
    }
    *decodeMs = clock.elapsed();
    return brush;
}
} // namespace

// Qt Test runs every private slot as a test. One that has a partner named with _data runs once for
// each row that the partner adds, and QFETCH picks the row's values by column name, so the names
// and types in both must agree. Each test builds its own objects, so the order of the tests does
// not matter.
class TestObjectLayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as variants, which needs these types registered. The
        // tests that take the new object out of itemAdded with value<EditorObjectItem*>() depend
        // on it.
        qRegisterMetaType<EditorObjectItem*>();
        qRegisterMetaType<QList<EditorObjectItem*>>();
    }

    void layerSequences_data()
    {
        // ops is a small script that layerSequences() carries out: a verb, an object name or a
        // state number, and for "move" a target layer counted from 0 at the bottom. stateSignals
        // counts the changes the layer announced; undo steps are not among them, so it can differ
        // from stateIndex.
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<int>("stateIndex");
        QTest::addColumn<int>("stateSignals");
        QTest::addColumn<QString>("deleted");
        // The adds make states 1 and 2, and the undo goes back to 1. Adding C then replaces state
        // 2, so the index is 2 after three signals. B was part of the dropped state alone and is
        // deleted with it.
        QTest::newRow("add A, add B, undo to 1, add C deletes B and keeps A")
            << QStringList{"add A", "add B", "undo 1", "add C"} << "A,C" << 2 << 3 << "B";
        QTest::newRow("undo to 0 detaches everything but keeps it for redo")
            << QStringList{"add A", "add B", "undo 0"} << "" << 0 << 2 << "";
        QTest::newRow("redo brings the second object back")
            << QStringList{"add A", "add B", "undo 1", "undo 2"} << "A,B" << 2 << 2 << "";
        // Three adds, the hiding and the move make five states; selecting records nothing. The
        // stack was A, hidden B, C. One step back takes C below A, the next visible object, and B
        // keeps its place above A.
        QTest::newRow("a hidden object is counted but stays in place when the top moves back")
            << QStringList{"add A", "add B", "add C", "hide B", "select C", "back"} << "C,A,B-" << 5 << 5 << "";
        QTest::newRow("sending the bottom object backward records nothing")
            << QStringList{"add A", "add B", "select A", "back"} << "A,B" << 2 << 2 << "";
        // The stack was A, B, hidden C. A goes directly above B, the highest visible object, and C
        // stays on top.
        QTest::newRow("to the front goes above the top visible object, below a hidden one")
            << QStringList{"add A", "add B", "add C", "hide C", "select A", "front"} << "B,A,C-" << 5 << 5 << "";
        // The removal is the third signal. Going back to state 2 brings the same object back, so
        // it must not have been deleted when it was detached.
        QTest::newRow("remove detaches; undo returns it")
            << QStringList{"add A", "add B", "remove A", "undo 2"} << "A,B" << 2 << 3 << "";
        QTest::newRow("a layer-list move to the top")
            << QStringList{"add A", "add B", "add C", "move A 2"} << "B,C,A" << 4 << 4 << "";
    }

    void layerSequences()
    {
        QFETCH(QStringList, ops);
        QFETCH(QString, stack);
        QFETCH(int, stateIndex);
        QFETCH(int, stateSignals);
        QFETCH(QString, deleted);
        Layer f;
        // The spies are attached after the setup and before the first operation, so they count
        // exactly what the script causes.
        QSignalSpy states(f.layer, &EditorObjectControlItem::stateChanged);
        QSignalSpy counts(f.layer, &EditorObjectControlItem::countChanged);
        for (const QString& op : ops) {
            // A verb that has no branch below is passed over silently, so a misspelt operation
            // shows up only as a wrong final stack or count.
            const QStringList w = op.split(' ');
            if (w[0] == "add")
                f.add(w[1]);
            else if (w[0] == "undo")
                f.layer->restoreState(w[1].toInt());
            else if (w[0] == "hide")
                f.layer->setObjectVisible(f.items.value(w[1]), false);
            else if (w[0] == "select")
                f.layer->selectItem(f.items.value(w[1]), true);
            else if (w[0] == "back")
                f.layer->moveSelectionLayer(-1);
            else if (w[0] == "front")
                f.layer->moveSelectionLayer(2);
            else if (w[0] == "remove")
                f.layer->removeObject(f.items.value(w[1]));
            else if (w[0] == "move")
                f.layer->moveObjectToLayer(f.items.value(w[1]), w[2].toInt());
        }
        QCOMPARE(stackNames(*f.layer), stack);
        QCOMPARE(f.layer->stateIndex(), stateIndex);
        QCOMPARE(states.count(), stateSignals);
        QVERIFY(!counts.isEmpty());
        // The last countChanged must carry the number of all objects in the stack, hidden ones
        // included: "C,A,B-" has two commas and so 3 objects. An empty stack needs its own case,
        // since it has no commas but a count of 0.
        QCOMPARE(counts.last().at(0).toInt(), stack.isEmpty() ? 0 : stack.count(',') + 1);
        // Runs over every object that was ever added. An empty column splits into one empty name,
        // which no object has, so in those rows every object must still be alive.
        for (const QString& name : f.items.keys())
            QCOMPARE(f.items.value(name).isNull(), deleted.split(',').contains(name));
    }

    void translateMovesAttachedObjectsOnly()
    {
        Layer f;
        EditorObjectItem* a = f.add(QStringLiteral("A"), 500, 500);
        EditorObjectItem* b = f.add(QStringLiteral("B"), 200, 300);
        // B leaves the layer but lives on in the history. Moving it along would change what an
        // undo brings back, so it must keep its position.
        f.layer->removeObject(b);
        // Two adds and one removal make this 3. The translation itself must leave the index alone
        // and signal nothing, because recording the move is the owner's task; saveState() below
        // then returns 4.
        const int before = f.layer->stateIndex();
        QSignalSpy states(f.layer, &EditorObjectControlItem::stateChanged);
        f.layer->translateObjects(QPointF(15, -40));
        QCOMPARE(a->pos(), QPointF(515, 460));
        QCOMPARE(b->pos(), QPointF(200, 300));
        QCOMPARE(states.count(), 0);
        QCOMPARE(f.layer->stateIndex(), before);
        // The owner records the moved layer; undoing that step puts the object back.
        QCOMPARE(f.layer->saveState(), before + 1);
        f.layer->restoreState(before);
        QCOMPARE(a->pos(), QPointF(500, 500));
        f.layer->restoreState(before + 1);
        QCOMPARE(a->pos(), QPointF(515, 460));
    }

    void pasteObjects_data()
    {
        // kinds holds a kind and a name per object. pasted lists the names expected on the layer
        // from bottom to top, and failed the objects of a known kind that could not be made. A
        // payload with a version other than 421 is refused whole, so nothing in it counts as
        // failed.
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("topmostOnly");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("failed");
        QTest::newRow("two shapes at version 421 are pasted in order")
            << 421 << QStringList{"shape A", "shape B"} << false << "A,B" << 0;
        QTest::newRow("version 420 pastes nothing and counts nothing")
            << 420 << QStringList{"shape A"} << false << "" << 0;
        QTest::newRow("version 422 pastes nothing and counts nothing")
            << 422 << QStringList{"shape A"} << false << "" << 0;
        QTest::newRow("a filter object without a photo fails, an unknown kind is passed over")
            << 421 << QStringList{"filter F", "nosuch N", "shape A"} << false << "A" << 1;
        QTest::newRow("topmost only takes the last object")
            << 421 << QStringList{"shape A", "shape B"} << true << "B" << 0;
    }

    void pasteObjects()
    {
        QFETCH(int, version);
        QFETCH(QStringList, kinds);
        QFETCH(bool, topmostOnly);
        QFETCH(QString, pasted);
        QFETCH(int, failed);
        Layer f;
        // The payload is put together by hand and not through copyObjects(), because the version
        // and the broken entries have to be chosen freely.
        QVariantList list;
        for (const QString& kind : kinds) {
            const QStringList w = kind.split(' ');
            QVariantMap map;
            if (w[0] == "shape") {
                // Each shape named by where it stands: A at x 300, B at x 600.
                std::unique_ptr<EditorObjectShapeItem> item(square(w[1] == "A" ? 300 : 600, 300, 100));
                map = EditorObjectControlItem::objectToVariant(item.get()).toMap();
            } else {
                // A map with nothing but its type. The filter fails because this layer has no
                // photo holder, not because its other values are absent.
                map.insert(QStringLiteral("objectType"), w[0]);
            }
            list.append(map);
        }
        ProjectWriter writer;
        writer.setOption(3, true);
        writer.addJson(QStringLiteral("dmxobject.json"),
                       {{QStringLiteral("version"), version}, {QStringLiteral("objectList"), list}});
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-duskmeadow-object-list"), writer.toData());
        QSignalSpy counts(f.layer, &EditorObjectControlItem::countChanged);
        // Starts at a value that no row expects, so a paste that does not write the count is
        // noticed.
        int failures = -1;
        const QList<EditorObjectItem*> result = f.layer->pasteObjects(&mime, topmostOnly, &failures);
        QCOMPARE(failures, failed);
        QCOMPARE(result.size(), pasted.isEmpty() ? 0 : pasted.count(',') + 1);
        QCOMPARE(f.layer->objectItems(true).size(), result.size());
        // Exactly the pasted objects end up selected, in the order of the returned list. The next
        // line asks that countChanged be sent if, and only if, something was pasted.
        QCOMPARE(f.layer->selectedItems(), result);
        QCOMPARE(counts.isEmpty(), result.isEmpty());
        QStringList names;
        // Objects are told apart by position. Both squares lie inside the 1000 x 1000 canvas, so
        // pasting has no reason to shift them; one that moved would show as "?".
        for (EditorObjectItem* item : result)
            names << (item->pos() == QPointF(300, 300) ? "A" : item->pos() == QPointF(600, 300) ? "B" : "?");
        QCOMPARE(names.join(','), pasted);
    }

    void pastedObjectOutsideTheCanvasIsBroughtToItsEdge()
    {
        Layer f;
        // The square covers x -450 to -350. Moving it right by 450 puts its left edge at 0 and its
        // centre at x 50; y needs no change and must stay at 500.
        std::unique_ptr<EditorObjectShapeItem> item(square(-400, 500, 100));
        ProjectWriter writer;
        writer.setOption(3, true);
        writer.addJson(QStringLiteral("dmxobject.json"),
                       {{QStringLiteral("version"), 421},
                        {QStringLiteral("objectList"), QVariantList{EditorObjectControlItem::objectToVariant(item.get())}}});
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-duskmeadow-object-list"), writer.toData());
        const QList<EditorObjectItem*> result = f.layer->pasteObjects(&mime, false, nullptr);
        QCOMPARE(result.size(), 1);
        // Wholly left of the canvas: moved right until its left edge lies on the canvas's left edge.
        const QRectF r = result.first()->rect().translated(result.first()->pos());
        QCOMPARE(r.left(), 0.0);
        QCOMPARE(result.first()->y(), 500.0);
    }

    void unreadablePayloadsPasteNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong container magic") << "magic";
        QTest::newRow("no dmxobject.json entry") << "entry";
        QTest::newRow("invalid JSON") << "json";
    }

    void unreadablePayloadsPasteNothing()
    {
        QFETCH(QString, fault);
        Layer f;
        std::unique_ptr<EditorObjectShapeItem> item(square(300, 300, 100));
        ProjectWriter writer;
        writer.setOption(3, true);
        // A valid document with one good shape. Each row then spoils a single thing: the entry's
        // name, the JSON, which is cut off before its closing braces, or the container's first
        // byte.
        const QVariantMap document{{QStringLiteral("version"), 421},
                                   {QStringLiteral("objectList"),
                                    QVariantList{EditorObjectControlItem::objectToVariant(item.get())}}};
        if (fault == QLatin1String("entry"))
            writer.addJson(QStringLiteral("dmxobjects.json"), document);
        else if (fault == QLatin1String("json"))
            writer.addData(QStringLiteral("dmxobject.json"), QByteArray("{\"version\": {\"_t\": \"int\", \"_v\": \"421\""));
        else
            writer.addJson(QStringLiteral("dmxobject.json"), document);
        QByteArray bytes = writer.toData();
        // An XOR with a value other than 0 changes the byte whatever it was, so the row does not
        // depend on knowing the real magic.
        if (fault == QLatin1String("magic"))
            bytes[0] = char(bytes.at(0) ^ 0x5a);
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-duskmeadow-object-list"), bytes);
        QSignalSpy states(f.layer, &EditorObjectControlItem::stateChanged);
        // Payloads that cannot be read count no failed objects: the result is 0, not the number of
        // shapes that would have been in them. No state is recorded either, so undo gains no empty
        // step.
        int failed = -1;
        QVERIFY(f.layer->pasteObjects(&mime, false, &failed).isEmpty());
        QCOMPARE(failed, 0);
        QCOMPARE(states.count(), 0);
        QVERIFY(!f.layer->hasObjects());
    }

    void farObjectLandsFlushWithTheNearerEdge()
    {
        // Stored at x 5000 to 5100 and pasted onto a 0 to 1000 canvas: it ends at 900 to 1000.
        Layer f;
        std::unique_ptr<EditorObjectShapeItem> item(square(5050, 500, 100));
        // This test goes through the application's clipboard, so copyObjects() and pasteObjects()
        // are checked against each other. The item does not have to be on the layer to be copied.
        f.layer->copyObjects({item.get()});
        const QList<EditorObjectItem*> result = f.layer->pasteObjects(QApplication::clipboard()->mimeData(), false, nullptr);
        QCOMPARE(result.size(), 1);
        const QRectF r = result.first()->rect().translated(result.first()->pos());
        QCOMPARE(r.left(), 900.0);
        QCOMPARE(r.right(), 1000.0);
        QCOMPARE(result.first()->y(), 500.0);
    }

    void duplicateLandsTenScreenPixelsAway_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 0.5") << 0.5;
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 4") << 4.0;
    }

    void duplicateLandsTenScreenPixelsAway()
    {
        QFETCH(double, zoom);
        Layer f;
        // The range is widened first so that none of the tested zooms is clamped. The comparison
        // below makes sure of it, since the expected offset is worked out from the zoom.
        f.view.setZoomRange(0.01, 100);
        f.view.setZoom(zoom);
        QCOMPARE(f.view.zoom(), zoom);
        EditorObjectItem* a = f.add("A", 300, 200);
        // Created after the first add, so the only itemAdded it sees comes from the duplicate.
        QSignalSpy added(f.layer, &EditorObjectControlItem::itemAdded);
        f.layer->duplicateAndSelect(a);
        QCOMPARE(added.count(), 1);
        QVERIFY(added.at(0).at(1).toBool());
        auto* copy = added.at(0).at(0).value<EditorObjectItem*>();
        // The offset is constant on screen and so shrinks in scene units as the zoom grows: 20
        // units at zoom 0.5, 10 at zoom 1 and 2.5 at zoom 4.
        QCOMPARE(copy->pos(), a->pos() + QPointF(10 / zoom, 10 / zoom));
        QCOMPARE(f.layer->selectedItems(), QList<EditorObjectItem*>{copy});
        QCOMPARE(f.layer->objectItems(false).size(), 2);
    }

    void loadedListScalesBySmallerFactor()
    {
        Layer source;
        source.add("A", 400, 300);
        const QVariant list = source.layer->saveObjectList();
        QCOMPARE(list.toList().value(0).toMap().value("objectType").toString(), QStringLiteral("shape"));
        QVERIFY(!list.toList().value(0).toMap().contains("anchorRefRect"));
        Layer f;
        QSignalSpy states(f.layer, &EditorObjectControlItem::stateChanged);
        // The horizontal factor is 0.5 and the vertical one 2. The smaller is used both ways, so
        // the object keeps its proportions: (400, 300) becomes (200, 150) and the 100 x 100 box
        // becomes 50 x 50. Loading a list counts as one change, however many objects it holds.
        f.layer->loadObjectList(list, 0.5, 2);
        QCOMPARE(states.count(), 1);
        EditorObjectItem* item = f.layer->topObject(false);
        QVERIFY(item);
        QCOMPARE(item->pos(), QPointF(200, 150));
        QCOMPARE(item->rect().size(), QSizeF(50, 50));
    }

    void holderBoundKindsNeedAHolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        // The type column is what createObject() reports through its second argument, with 0 for a
        // name it does not know.
        QTest::newRow("filter") << "filter" << int(EditorObjectFilterItem::Type);
        QTest::newRow("glass") << "glass" << int(EditorObjectGlassItem::Type);
        QTest::newRow("smart") << "smart" << int(EditorObjectSmartItem::Type);
        QTest::newRow("unknown") << "sparkle" << 0;
    }

    void holderBoundKindsNeedAHolder()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        EditorObjectControlItem layer;
        // The "extra" key belongs to no kind. It is there to show that a key the object does not
        // know is no obstacle to creating it.
        const QVariantMap map{{"objectType", name}, {"rect", QRectF(-10, -10, 20, 20)}, {"extra", 7}};
        int got = -1;
        // Without a holder nothing is created, yet the type is still reported. A caller can
        // thereby tell a known kind that could not be made from an unknown one, the difference
        // that the failure count of pasteObjects() rests on.
        QVERIFY(!layer.createObject(map, &got));
        QCOMPARE(got, type);
        IMG::Holder holder;
        layer.setImageHolder(&holder);
        std::unique_ptr<EditorObjectItem> item(layer.createObject(map, &got));
        QCOMPARE(got, type);
        // With a holder the three known kinds succeed, while the unknown one still gives null and
        // type 0. What is created must also save under the name it was loaded from.
        QCOMPARE(bool(item), type != 0);
        if (item) {
            QCOMPARE(item->type(), type);
            const QVariantMap saved = EditorObjectControlItem::objectToVariant(item.get()).toMap();
            QCOMPARE(saved.value("objectType").toString(), name);
        }
    }

    void alignmentUsesTheUnionOfBounds_data()
    {
        // The numbers are those of Qt::AlignmentFlag: 1 left, 2 right, 4 horizontal centre, 32
        // top, 64 bottom, 128 vertical centre. a and b are the expected centres afterwards.
        QTest::addColumn<int>("flag");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        // A: 100 wide at (200, 300); B: 200 wide at (600, 500). Union x 150..700, y 250..600.
        QTest::newRow("left 1") << 1 << QPointF(200, 300) << QPointF(250, 500);
        // The middle of 150 to 700 is 425, where both centres go. For an edge, half the object's
        // own size comes in: aligned right at 700, the 100 wide A is centred at 650 and the 200
        // wide B at 600.
        QTest::newRow("centre 4") << 4 << QPointF(425, 300) << QPointF(425, 500);
        QTest::newRow("right 2") << 2 << QPointF(650, 300) << QPointF(600, 500);
        QTest::newRow("top 32") << 32 << QPointF(200, 300) << QPointF(600, 350);
        QTest::newRow("middle 128") << 128 << QPointF(200, 425) << QPointF(600, 425);
        QTest::newRow("bottom 64") << 64 << QPointF(200, 550) << QPointF(600, 500);
        QTest::newRow("another flag moves nothing") << 8 << QPointF(200, 300) << QPointF(600, 500);
    }

    void alignmentUsesTheUnionOfBounds()
    {
        QFETCH(int, flag);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        Layer f;
        EditorObjectItem* first = f.add("A", 200, 300);
        EditorObjectShapeItem* second = square(600, 500, 200);
        f.layer->addObject(second);
        f.layer->selectItem(first, true);
        // The true above starts a new selection; false adds to it. Both objects must be selected,
        // or the union would be the bounds of one and nothing would move.
        f.layer->selectItem(second, false);
        QSignalSpy states(f.layer, &EditorObjectControlItem::stateChanged);
        f.layer->alignSelection(flag);
        QCOMPARE(first->pos(), a);
        QCOMPARE(second->pos(), b);
        // A flag that asks for no known alignment must not leave an empty step in the history.
        QCOMPARE(states.count(), flag == 8 ? 0 : 1);
    }

    void drawingMakesOneShape_data()
    {
        // to is the point of release and sceneRect the expected box in scene coordinates. Rows
        // that expect the shape to be dropped leave sceneRect empty, as it is not compared there.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QRectF>("sceneRect");
        // Press at (100, 100).
        QTest::newRow("a drag draws the box") << "rect-fill" << 0 << QPointF(160, 140) << true
                                              << QRectF(100, 100, 60, 40);
        // A box is dropped when one side is below 3 units, here 2 x 80. A line is dropped only
        // when both extents are below 3, since a level or upright line has no thickness of its
        // own.
        QTest::newRow("2 units wide is dropped") << "rect-fill" << 0 << QPointF(102, 180) << false << QRectF();
        // Within 3 screen pixels of level the guides straighten it.
        QTest::newRow("a nearly flat line is kept level") << "line" << 0 << QPointF(180, 101) << true
                                                          << QRectF(100, 100, 80, 0);
        QTest::newRow("a line below 3 both ways is dropped") << "line" << 0 << QPointF(102, 102) << false
                                                             << QRectF();
        // The drag reaches 30 right and 20 down from the press point, which becomes the centre: x
        // 70 to 130 and y 80 to 120, a box of 60 x 40.
        QTest::newRow("Ctrl centres on the press point") << "rect-fill" << int(Qt::ControlModifier)
                                                         << QPointF(130, 120) << true << QRectF(70, 80, 60, 40);
        // The drag of 60 x 20 is made square on its longer side, giving 60 x 60.
        QTest::newRow("Shift makes a square") << "rect-fill" << int(Qt::ShiftModifier) << QPointF(160, 120) << true
                                              << QRectF(100, 100, 60, 60);
    }

    void drawingMakesOneShape()
    {
        QFETCH(QString, type);
        QFETCH(int, modifiers);
        QFETCH(QPointF, to);
        QFETCH(bool, kept);
        QFETCH(QRectF, sceneRect);
        Layer f;
        EditorObjectShapeItem templ(type);
        templ.setBrush(CoBrush(QColor(0, 0, 255), QString(), 255));
        f.layer->setInsertTemplate(QStringLiteral("shape"), &templ);
        QSignalSpy modes(f.layer, &EditorObjectControlItem::touchModeChanged);
        f.layer->setTouchMode(0);
        // Builds the scene event by hand and gives it straight to the layer, so no window is
        // needed. The result says whether the layer took the event. On release buttons() is empty
        // while button() still names the left button, as in a real release.
        const auto send = [&](QEvent::Type t, const QPointF& p, Qt::MouseButtons buttons) {
            QGraphicsSceneMouseEvent event(t);
            event.setScenePos(p);
            event.setButtons(buttons);
            event.setButton(Qt::LeftButton);
            event.setModifiers(Qt::KeyboardModifiers(modifiers));
            return f.layer->mouseEvent(&event);
        };
        QVERIFY(send(QEvent::GraphicsSceneMousePress, QPointF(100, 100), Qt::LeftButton));
        // A halfway point makes the drag two moves, so the shape is resized while it is being
        // drawn and not placed in one jump.
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, (QPointF(100, 100) + to) / 2, Qt::LeftButton));
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton));
        QVERIFY(send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton));
        // Drawing is good for one shape: on release the layer goes back to mode 1 by itself. That
        // makes two mode signals, one from setTouchMode(0) above and one from the return, and it
        // holds for a dropped shape too.
        QCOMPARE(f.layer->touchMode(), 1);
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.last().at(0).toInt(), 1);
        const QList<EditorObjectItem*> items = f.layer->objectItems(false);
        QCOMPARE(items.size(), kept ? 1 : 0);
        // A dropped shape must not leave a history step behind.
        QCOMPARE(f.layer->stateIndex(), kept ? 1 : 0);
        if (kept) {
            const QRectF r = items.first()->mapRectToScene(items.first()->rect().normalized());
            QCOMPARE(r.topLeft(), sceneRect.topLeft());
            QCOMPARE(r.size(), sceneRect.size());
        }
    }

    void shiftTurnsALineInFifteenDegreeSteps()
    {
        // The point is measured from (100, 100) and its distance is kept while the angle is
        // rounded. For (200, 110) the distance is about 100.5, so x ends at about 200.5 and not at
        // 200.
        const QPointF p = EditorObjectRubberBand::constrainPoint(QPointF(200, 110), 100, 100, true, 1.0);
        // atan2(10, 100) is 5.7 degrees: the nearest step is 0.
        QCOMPARE(p.y(), 100.0);
        QVERIFY(qAbs(p.x() - (100 + std::hypot(100.0, 10.0))) < 1e-9);
        // atan2(60, 100) is about 31 degrees, which rounds to 30 in steps of 15.
        const QPointF q = EditorObjectRubberBand::constrainPoint(QPointF(200, 160), 100, 100, true, 1.0);
        const double angle = qRadiansToDegrees(std::atan2(q.y() - 100, q.x() - 100));
        QVERIFY2(qAbs(angle - 30.0) < 1e-9, qPrintable(QString::number(angle)));
    }

    void expandGrowsTheImage_data()
    {
        QTest::addColumn<bool>("expand");
        QTest::newRow("with expand 50 units wider") << true;
        QTest::newRow("without it the objects are cut") << false;
    }

    void expandGrowsTheImage()
    {
        QFETCH(bool, expand);
        Layer f;
        // 100 wide, centred at x 200: it reaches from 150 to 250, 50 past the canvas edge.
        EditorObjectShapeItem* item = square(200, 50, 100, QColor(0, 0, 255));
        f.layer->addObject(item);
        // The -1 asks for the live objects instead of a recorded state, and the empty list at the
        // end means all of them.
        const QImage image = f.layer->renderObjects(nullptr, -1, canvasItem(200, 100), expand, 1, 1, {});
        // The expanded image takes in what the shape may paint: its box and the antialiasing margin.
        const QRectF painted = item->sceneBoundingRect();
        QVERIFY(painted.right() >= 250 && painted.right() <= 252);
        // The union is rounded outwards to whole pixels. The shape's margin reaches above and
        // below the canvas as well as past its right edge, so the picture grows in height too.
        const QSize size = expand ? QRectF(0, 0, 200, 100).united(painted).toAlignedRect().size() : QSize(200, 100);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // These two points lie far from the edges between grey and blue, so they hold in both
        // rows, although expanding shifts the picture's contents by the margin.
        QVERIFY(near(image.pixel(20, 50), qRgba(128, 128, 128, 255), 0));
        QVERIFY(near(image.pixel(190, 50), qRgba(0, 0, 255, 255), 0));
        if (expand) {
            // Scene (0, 0) is no longer pixel (0, 0) once the picture has grown upwards. With a
            // top edge at -1, for instance, scene row 50 is pixel row 51, so the sample point is
            // shifted by the negated top-left corner.
            const QPoint origin = -QRectF(0, 0, 200, 100).united(painted).toAlignedRect().topLeft();
            QVERIFY(near(image.pixel(origin + QPoint(248, 50)), qRgba(0, 0, 255, 255), 0));
        }
        // The live objects stay as they were.
        QCOMPARE(f.layer->objectItems(false).size(), 1);
    }

    void recordedStateRendersItsOwnProperties()
    {
        Layer f;
        EditorObjectItem* a = f.add("A", 50, 50);
        QCOMPARE(f.layer->stateIndex(), 1);
        // The move is not saved, so state 1 still has A at x 50 while the live object is at x 150.
        // The two renders must differ, and rendering the recorded state must not move the live
        // object.
        a->setPos(150, 50);
        const QImage recorded = f.layer->renderObjects(nullptr, 1, canvasItem(200, 100), false, 1, 1, {});
        const QImage live = f.layer->renderObjects(nullptr, -1, canvasItem(200, 100), false, 1, 1, {});
        QVERIFY(near(recorded.pixel(50, 50), qRgba(255, 0, 0, 255), 0));
        QVERIFY(near(recorded.pixel(150, 50), qRgba(128, 128, 128, 255), 0));
        QVERIFY(near(live.pixel(150, 50), qRgba(255, 0, 0, 255), 0));
        QCOMPARE(a->pos(), QPointF(150, 50));
        // State 0 renders the base alone; a state past the last renders the last.
        const QImage none = f.layer->renderObjects(nullptr, 0, canvasItem(200, 100), false, 1, 1, {});
        QVERIFY(near(none.pixel(50, 50), qRgba(128, 128, 128, 255), 0));
        const QImage last = f.layer->renderObjects(nullptr, 9, canvasItem(200, 100), false, 1, 1, {});
        QVERIFY(near(last.pixel(50, 50), qRgba(255, 0, 0, 255), 0));
    }

    void indexesPickObjects()
    {
        Layer f;
        f.add("A", 50, 50);
        f.add("B", 150, 50);
        f.add("C", 250, 50);
        // Indexes count from the bottom of the stack. 0 and 2 pick A and C; 7 and -1 lie outside
        // the list and are ignored. B is left out, so the grey base shows in its place.
        const QImage image = f.layer->renderObjects(nullptr, -1, canvasItem(300, 100), false, 1, 1, {0, 2, 7, -1});
        QVERIFY(near(image.pixel(50, 50), qRgba(255, 0, 0, 255), 0));
        QVERIFY(near(image.pixel(150, 50), qRgba(128, 128, 128, 255), 0));
        QVERIFY(near(image.pixel(250, 50), qRgba(255, 0, 0, 255), 0));
        // Hidden objects are not rendered as current objects.
        f.layer->setObjectVisible(f.items.value("C"), false);
        const QImage hidden = f.layer->renderObjects(nullptr, -1, canvasItem(300, 100), false, 1, 1, {});
        QVERIFY(near(hidden.pixel(250, 50), qRgba(128, 128, 128, 255), 0));
    }

    void fitInsideToleratesFaintPixels_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("fits");
        // The shape is 100 wide and the area ends at x 200. Centred at 100 it spans 50 to 150;
        // centred at 190 it spans 140 to 240 and sticks out by 40. An alpha of 8 out there is
        // overlooked, one of 16 is not.
        QTest::newRow("inside") << 100.0 << 1.0 << true;
        QTest::newRow("sticking out") << 190.0 << 1.0 << false;
        QTest::newRow("sticking out with alpha 8") << 190.0 << 8.0 / 255 << true;
        QTest::newRow("sticking out with alpha 16") << 190.0 << 16.0 / 255 << false;
    }

    void fitInsideToleratesFaintPixels()
    {
        QFETCH(double, x);
        QFETCH(double, opacity);
        QFETCH(bool, fits);
        Layer f;
        EditorObjectItem* item = f.add("A", x, 50);
        item->setOpacity(opacity);
        // The area runs from y -20 to 120 and the shape from 0 to 100, so the right edge alone
        // decides the outcome.
        QCOMPARE(f.layer->objectsFitInside(QRectF(0, -20, 200, 140)), fits);
    }

    void farObjectsCannotMakeAHugeImage()
    {
        Layer f;
        f.add("A", 1e7, 1e7);
        // Far away, the object is only tested on a raster reduced to 2^22 pixels.
        f.layer->objectsFitInside(QRectF(0, 0, 200, 100));
        // Expanding to take in an object at 10 000 000 would need an impossible picture. The
        // render then keeps the canvas size, even though expansion was asked for.
        const QImage image = f.layer->renderObjects(nullptr, -1, canvasItem(200, 100), true, 1, 1, {});
        QCOMPARE(image.size(), QSize(200, 100));
    }

    void magnifierShowsTheSpotEnlarged()
    {
        IMG::Holder holder;
        holder.setImage(gradientPhoto(400, 400));
        auto* lens = new EditorObjectGlassItem(&holder);
        lens->setRect(QRectF(-150, -150, 300, 300));
        // With no rim, the samples near the edge show the photo or nothing.
        lens->setStrokeWidth(0);
        QCOMPARE(lens->scale(), 200);
        // The photo lies centred on the scene origin: the lens centre sees pixel (200, 200).
        const QImage image = renderItem(lens, QRectF(-150, -150, 300, 300));
        const QImage photo = holder.image();
        QVERIFY(near(image.pixel(150, 150), photo.pixel(200, 200), 3));
        // 60 units right of the centre is 30 pixels of the photo: 150 pixels show across 300.
        QVERIFY(near(image.pixel(210, 150), photo.pixel(230, 200), 3));
        // At 200 percent the distance from the centre halves: 60 pixels up in the lens is 30 up in
        // the photo, from row 200 to row 170. The corner in the next line lies outside the round
        // lens and must stay transparent.
        QVERIFY(near(image.pixel(150, 90), photo.pixel(200, 170), 3));
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
        delete lens;
    }

    void magnifierRimIsSixUnits()
    {
        IMG::Holder holder;
        holder.setImage(gradientPhoto(400, 400));
        auto* lens = new EditorObjectGlassItem(&holder);
        lens->setRect(QRectF(-150, -150, 300, 300));
        lens->setStrokeColor(QColor(0, 0, 255));
        const QImage image = renderItem(lens, QRectF(-150, -150, 300, 300));
        // The pen is 6 wide on the edge: its inner 3 units show as the rim.
        QVERIFY(near(image.pixel(150, 1), qRgba(0, 0, 255, 255), 8));
        QVERIFY(near(image.pixel(1, 150), qRgba(0, 0, 255, 255), 8));
        // Five units in is past the rim, so the photo shows through and must be clearly unlike the
        // rim colour. The last sample, at 8, makes sure there is no gap between the rim and the
        // photo.
        QVERIFY(!near(image.pixel(150, 5), qRgba(0, 0, 255, 255), 40));
        QCOMPARE(qAlpha(image.pixel(150, 8)), 255);
        delete lens;
    }

    void spotBeyondThePhotoLeavesTheLensEmpty()
    {
        IMG::Holder holder;
        holder.setImage(gradientPhoto(400, 400));
        auto* lens = new EditorObjectGlassItem(&holder);
        lens->setRect(QRectF(-150, -150, 300, 300));
        lens->setStrokeColor(QColor(0, 0, 255));
        // The photo's right edge is at scene x 200: the spot 50 past it.
        lens->moveHandle(0, QPointF(250, 0), 0, true);
        const QImage image = renderItem(lens, QRectF(-150, -150, 300, 300));
        // The spot is 50 units past the photo's edge, which at 200 percent is 100 pixels in the
        // lens, so the photo ends at pixel x 150 - 100 = 50. Pixel 40 still shows it, pixel 200
        // shows nothing. The rim is painted all the way round either way.
        QCOMPARE(qAlpha(image.pixel(200, 150)), 0);
        QCOMPARE(qAlpha(image.pixel(40, 150)), 255);
        QVERIFY(near(image.pixel(298, 150), qRgba(0, 0, 255, 255), 8));
        QVERIFY(near(image.pixel(150, 1), qRgba(0, 0, 255, 255), 8));
        delete lens;
    }

    void movedSpotStaysWhileTheLensMoves()
    {
        IMG::Holder holder;
        holder.setImage(gradientPhoto(400, 400));
        EditorObjectGlassItem lens(&holder);
        lens.setRect(QRectF(-150, -150, 300, 300));
        // Until the spot is moved it follows the centre of the lens, so setPos(30, 0) carries it
        // along. After moveHandle() it keeps its scene position, and a later move of the lens no
        // longer changes it.
        QCOMPARE(lens.handlePos(0), QPointF(0, 0));
        lens.setPos(30, 0);
        QCOMPARE(lens.handlePos(0), QPointF(30, 0));
        lens.moveHandle(0, QPointF(50, 50), 0, true);
        lens.setPos(100, 0);
        QCOMPARE(lens.handlePos(0), QPointF(50, 50));
        // A lens resized to 400 x 300 stays square.
        lens.setRect(QRectF(-200, -150, 400, 300));
        // Absolute values, because the test is about the lens being square, whichever sign its
        // sides have.
        QCOMPARE(std::abs(lens.rect().width()), std::abs(lens.rect().height()));
        // The spot is the lens's own setting: a remembered look has none of it.
        QVERIFY(!lens.saveBaseProperties(1).contains("position"));
        QVERIFY(lens.saveBaseProperties(0).value("positionChanged").toBool());
        QSignalSpy states(&lens, &EditorObjectItem::stateChanged);
        lens.resetPosition();
        QCOMPARE(states.count(), 1);
        QVERIFY(!lens.positionChanged());
        QCOMPARE(lens.handlePos(0), lens.mapToScene(lens.rect().center()));
        // The spot is back at the centre already, so a second reset changes nothing and must not
        // signal, or it would add an empty undo step.
        lens.resetPosition();
        QCOMPARE(states.count(), 1);
    }

    void loadedScaleNeverDividesByZero_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -50;
    }

    void loadedScaleNeverDividesByZero()
    {
        QFETCH(int, scale);
        IMG::Holder holder;
        holder.setImage(gradientPhoto(400, 400));
        EditorObjectControlItem layer;
        layer.setImageHolder(&holder);
        // A project or macro can carry any number as the scale, and the photo size shown in the
        // lens is found by dividing by it. Zero and negative values therefore end as 200, whether
        // they come from a map or through setScale().
        const QVariantMap map{{"objectType", "glass"}, {"rect", QRectF(-50, -50, 100, 100)}, {"scale", scale}};
        auto* lens = static_cast<EditorObjectGlassItem*>(layer.createObject(map));
        QVERIFY(lens);
        QCOMPARE(lens->scale(), 200);
        lens->setScale(0);
        QCOMPARE(lens->scale(), 200);
        const QImage image = renderItem(lens, QRectF(-50, -50, 100, 100));
        // Rendering shows that the value in use is a working 200 percent: the centre of the lens
        // still shows the photo pixel under it.
        QVERIFY(near(image.pixel(50, 50), holder.image().pixel(200, 200), 3));
        delete lens;
    }

    void softLensFadesAtItsEdge()
    {
        IMG::Holder holder;
        // A plain white, opaque photo makes the alpha in the result come from the lens alone, with
        // no influence from the picture.
        QImage white(400, 400, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        holder.setImage(white);
        auto* lens = new EditorObjectGlassItem(&holder);
        lens->setShapeFile(QStringLiteral("basic-02"));
        lens->setRect(QRectF(-100, -100, 200, 200));
        const QImage image = renderItem(lens, QRectF(-100, -100, 200, 200));
        // Opaque to 95 percent of the radius (95 units), fading to nothing at the edge.
        QCOMPARE(qAlpha(image.pixel(100, 100)), 255);
        QVERIFY(qAlpha(image.pixel(100 + 93, 100)) >= 250);
        // At 97 units the sample lies between the full part, which ends at 95, and the edge at
        // 100, so it must be neither opaque nor clear. The wide bounds allow for differences in
        // antialiasing.
        const int fading = qAlpha(image.pixel(100 + 97, 100));
        QVERIFY2(fading > 20 && fading < 235, qPrintable(QString::number(fading)));
        QVERIFY(qAlpha(image.pixel(199, 100)) < 20);
        delete lens;
    }

    void frameShowsThePhotoThroughItsMask()
    {
        // The frames come from the resource bundle, a product of the build. Without it there is
        // nothing to test, so the test is skipped and does not fail.
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QSKIP("the resource bundle is not built");
        IMG::Holder holder;
        holder.setImage(gradientPhoto(400, 400));
        auto* lens = new EditorObjectGlassItem(&holder);
        lens->setShapeFile(EditorObjectGlassItem::frameFolder() + QStringLiteral("/frame-02.svg"));
        QVERIFY(lens->isFrameValid());
        lens->setRect(QRectF(-100, -100, 200, 200));
        const QImage image = renderItem(lens, QRectF(-100, -100, 200, 200));
        // The mask's rounded square shows the spot; the white passe-partout lies on its edge.
        QVERIFY(near(image.pixel(100, 100), holder.image().pixel(200, 200), 3));
        QVERIFY(near(image.pixel(100, 10), qRgba(255, 255, 255, 255), 8));
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        // Saved and reopened, the lens finds its frame again.
        EditorObjectControlItem layer;
        layer.setImageHolder(&holder);
        // The frame is stored by name and looked up again on load. The copy has to pass the same
        // check on its folder as the original did.
        std::unique_ptr<EditorObjectItem> copy(layer.createObject(EditorObjectControlItem::objectToVariant(lens)));
        QVERIFY(static_cast<EditorObjectGlassItem*>(copy.get())->isFrameValid());
        delete lens;
    }

    void frameFilesComeFromTheFrameFolderOnly()
    {
        QTemporaryDir dir;
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                               "<rect width=\"10\" height=\"10\"/></svg>";
        // Both files exist and are readable drawings, so the refusal below can only come from
        // where they lie.
        for (const char* name : {"frame.svg", "frame-m.svg"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(svg);
        }
        IMG::Holder holder;
        EditorObjectGlassItem lens(&holder);
        lens.setShapeFile(dir.filePath("frame.svg"));
        QVERIFY(!lens.isFrameValid());
        // This path begins with the frame folder but climbs out of it again. It must be refused
        // like the direct path, so comparing the beginning of the name is not enough.
        lens.setShapeFile(EditorObjectGlassItem::frameFolder() + "/../../../" + dir.filePath("frame.svg"));
        QVERIFY(!lens.isFrameValid());
    }

    void projectKeepsObjectsAndSavesTheirPixels()
    {
        QTemporaryDir dir;
        EditorArea area(nullptr);
        auto* document = new EditorDocument(&area);
        // The photo has to be opened first. It gives the layer its image rectangle, centred on the
        // scene origin, so 200 x 100 reaches from (-100, -50) to (100, 50).
        document->openImage(dir.path(), "photo.png", IMG::Image(gradientPhoto(200, 100)));
        EditorObjectControlItem* layer = area.objectItem();
        QCOMPARE(layer->imageRect(), QRectF(-100, -50, 200, 100));
        auto* text = new EditorObjectTextItem;
        text->setRefSize(QSizeF(200, 100));
        text->setText(QStringLiteral("Hello"));
        layer->addObject(text);
        EditorObjectShapeItem* shape = square(50, 0, 40, QColor(0, 0, 255));
        layer->addObject(shape);
        // The document's history counts the opened photo as a step of its own, so two objects make
        // 3 there and state 2 in the layer.
        QCOMPARE(area.historyManager()->count(), 3);
        QCOMPARE(layer->stateIndex(), 2);

        // Undo and redo across the shape.
        document->undo();
        QCOMPARE(layer->objectItems(false), QList<EditorObjectItem*>{text});
        // A step whose snapshot was dropped comes back through a replay, later.
        document->redo();
        // Waits in the event loop because the redo may finish later than the call. A plain
        // comparison would look too early.
        QTRY_COMPARE_WITH_TIMEOUT(layer->objectItems(false).size(), 2, 5000);
        QCOMPARE(layer->stateIndex(), 2);

        // The saved picture holds the shape's pixels.
        const QImage composed = document->composedDocument().image();
        QCOMPARE(composed.size(), QSize(200, 100));
        // Picture pixels count from the corner and the scene from the centre: the shape at scene
        // (50, 0) is at pixel (150, 50).
        QVERIFY(near(composed.pixel(150, 50), qRgba(0, 0, 255, 255), 0));
        const QString jpeg = dir.filePath("out.jpg");
        EditorSaver imageSaver;
        QSignalSpy imageSaved(&imageSaver, &EditorSaver::finished);
        // The saver reports through finished, whose second argument is the success and whose third
        // is the error text; the spy must exist before the save starts. JPEG is lossy, hence the
        // tolerance of 24 when the written file is checked.
        imageSaver.saveImage(document->composedDocument(), jpeg, "jpeg", 95);
        QVERIFY(imageSaved.wait(10000));
        QVERIFY(imageSaved.at(0).at(1).toBool());
        const QImage written(jpeg);
        QVERIFY(near(written.pixel(150, 50), qRgb(0, 0, 255), 24));

        const QString path = dir.filePath("edit.dmxprj");
        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(document, path);
        QVERIFY(finished.wait(10000));
        QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));

        ProjectReader reader;
        QString error;
        QVERIFY(reader.readFile(path, &error));
        QVERIFY(reader.contains("image.png"));
        // The project is opened into a second area, so nothing can seem to survive just because
        // the first document still holds it.
        EditorArea other(nullptr);
        auto* reopened = new EditorDocument(&other);
        QVERIFY(reopened->loadProject(&reader));
        const QList<EditorObjectItem*> items = other.objectItem()->objectItems(false);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->type(), int(EditorObjectTextItem::Type));
        QCOMPARE(static_cast<EditorObjectTextItem*>(items.at(0))->text(), QStringLiteral("Hello"));
        QCOMPARE(items.at(1)->type(), int(EditorObjectShapeItem::Type));
        QCOMPARE(items.at(1)->pos(), QPointF(50, 0));
        // Opening a project leaves nothing selected and the document unmodified, although objects
        // were added on the way.
        QVERIFY(other.objectItem()->selectedItems().isEmpty());
        QVERIFY(!reopened->isModified());
        // Undoing to the opened photo keeps the project's objects.
        const QImage reopenedComposed = reopened->composedDocument().image();
        QVERIFY(near(reopenedComposed.pixel(150, 50), qRgba(0, 0, 255, 255), 0));
        reopened->revert();
        QCOMPARE(other.objectItem()->objectItems(false).size(), 2);
    }

    // Every kind of object with each style group comes back from its project file as it was
    // saved: the same stored values and the same pixels.
    void projectReopensEveryObjectAsSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("style");
        const QStringList styles{"plain",      "outline",      "long shadow", "drop shadow", "outer shadow",
                                 "inner glow", "inner shadow", "emboss",      "background",  "arc"};
        // Seven kinds times ten styles make 70 rows, and the two combined texts below bring them
        // to 72.
        for (const char* kind : {"text", "shape", "shape ellipse", "image", "image vector", "magnifier", "filter"})
            for (const QString& style : styles)
                QTest::addRow("%s, %s", kind, qPrintable(style)) << QString::fromLatin1(kind) << style;
        // A bold serif text with an outline, a long shadow of 100 and the Arc warp, and one made
        // bold once the warp is on, which leaves its box as it was.
        QTest::newRow("text serif bold, outline, long shadow, arc") << "text serif" << "outline, long shadow, arc";
        QTest::newRow("text serif, outline, long shadow, arc, then bold") << "text serif" << "arc, then bold";
    }

    void projectReopensEveryObjectAsSaved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, style);
        QTemporaryDir dir;
        EditorArea area(nullptr);
        auto* document = new EditorDocument(&area);
        document->openImage(dir.path(), "photo.png", IMG::Image(gradientPhoto(400, 300)));
        EditorObjectControlItem* layer = area.objectItem();
        EditorObjectItem* item = objectOfKind(kind, layer, dir.path());
        QVERIFY(item);
        layer->addObject(item);
        // The style is applied after the object is on the layer, as a user would do it. Rendering
        // may still be going on, so the stored values and the picture are taken only after
        // waitUntilRendered().
        applyStyle(item, style);
        item->waitUntilRendered();
        const QVariantMap before = item->saveBaseProperties(0);
        const QImage drawn = document->composedDocument().image();

        const QString path = dir.filePath("objects.dmxprj");
        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(document, path);
        QVERIFY(finished.wait(20000));
        QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
        // The file holds what the object held.
        ProjectReader reader;
        QString error;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        QVariantMap project;
        QVERIFY(reader.readJson("dmxproject.json", project));
        // Looks into the file before loading it. If a later check fails, this tells a loss while
        // writing from one while reading.
        const QVariantList stored = project.value("object").toList();
        QCOMPARE(stored.size(), 1);

        EditorArea other(nullptr);
        auto* reopened = new EditorDocument(&other);
        QVERIFY(reopened->loadProject(&reader));
        const QList<EditorObjectItem*> items = other.objectItem()->objectItems(false);
        QCOMPARE(items.size(), 1);
        EditorObjectItem* back = items.first();
        QCOMPARE(back->type(), item->type());
        back->waitUntilRendered();
        QVariantMap after = back->saveBaseProperties(0);
        // A shape read from a file also carries the background keys, with their defaults.
        if (kind.startsWith(QLatin1String("shape")) && !before.contains("useBackground")) {
            // The extra keys are taken out only if the original had none, and only after making
            // sure that the background is off. With the "background" style they are there before
            // saving and are compared like the rest.
            QCOMPARE(after.value("useBackground").toBool(), false);
            for (const char* key : {"useBackground", "backgroundBrush", "marginLeft", "marginTop", "marginRight",
                                    "marginBottom"})
                after.remove(QString::fromLatin1(key));
        }
        const QString changed = storedDifference(before, after);
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        const QImage redrawn = reopened->composedDocument().image();
        // Must come before differingPixels(), which reads both pictures by the size of the first.
        QCOMPARE(redrawn.size(), drawn.size());
        const int differing = differingPixels(drawn, redrawn);
        // One pixel in 2000 may differ, 60 in a picture of 400 x 300. That leaves room for
        // rounding at antialiased edges, while an absent shadow or outline exceeds it.
        QVERIFY2(differing <= drawn.width() * drawn.height() / 2000, qPrintable(QString::number(differing)));
    }

    // Every road that makes an image object again from one already read leaves the window
    // serving: the copy takes the drawing already read, bytes read anew are read on a pool thread
    // behind the busy ring, and the drawing arrives whole.
    void slowDrawingKeepsTheWindowServing_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("duplicate") << "duplicate";
        QTest::newRow("copy and paste") << "paste";
        QTest::newRow("drawn sticker copied and pasted") << "sticker";
        QTest::newRow("picture sticker duplicated") << "picture sticker";
        QTest::newRow("undo of other content") << "undo content";
        QTest::newRow("undo of a deletion") << "undo deletion";
        QTest::newRow("undo of a shape of the user's") << "undo shape";
        QTest::newRow("picture sticker of a macro") << "macro sticker";
        QTest::newRow("shape of a macro, page closed while it reads") << "macro shape closed";
        QTest::newRow("project reopened") << "project";
        QTest::newRow("project closed while it reads") << "closed";
    }

    void slowDrawingKeepsTheWindowServing()
    {
        QFETCH(QString, road);
        QTemporaryDir dir;
        Layer f;
        qint64 readMs = 0;
        EditorObjectImageItem* source = slowDrawingObject(&readMs);
        QVERIFY(source);
        const QString stickerPath = dir.filePath("sticker.svg");
        if (road == "sticker") {
            QFile file(stickerPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(slowDrawing());
            file.close();
            // The sticker replaces the drawing that slowDrawingObject() read. It has the same
            // bytes, so the time measured there still holds.
            QCOMPARE(source->setStickerFile(stickerPath), QSize(200, 200));
        } else if (road == "picture sticker" || road == "macro sticker") {
            QFile file(dir.filePath("sticker.png"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(slowPicture());
            file.close();
            QElapsedTimer clock;
            clock.start();
            // This road has a cost of its own, so readMs is measured again. The natural size is
            // the picture's 4096 x 4096; the box is then set to 200 x 200, so the checks on the
            // drawn object work for it too.
            QCOMPARE(source->setStickerFile(file.fileName()), QSize(4096, 4096));
            readMs = clock.elapsed();
            source->setRect(QRectF(-100, -100, 200, 200));
        } else if (road == "undo shape" || road == "macro shape closed") {
            QFile file(dir.filePath("shape.svg"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(slowShape());
            file.close();
            QImage red(200, 200, QImage::Format_ARGB32_Premultiplied);
            red.fill(Qt::red);
            // The content is a quick red picture here and the slow part is the shape's drawing, so
            // only setShapeFile() is timed.
            QCOMPARE(source->setImage(red), QSize(200, 200));
            source->setDecorationMode(1);
            QElapsedTimer clock;
            clock.start();
            source->setShapeFile(file.fileName());
            readMs = clock.elapsed();
            QVERIFY(shapeCut(source));
        }
        // The fixture is only worth its time where reading it is slow.
        QVERIFY2(readMs >= 150, qPrintable(QString::number(readMs)));
        f.layer->addObject(source);
        // Attached after the fixture is on the layer, so the readings counted at the end are those
        // of the road under test.
        QSignalSpy reading(f.layer, &EditorObjectControlItem::readingChanged);

        std::unique_ptr<EditorArea> area;
        EditorDocument* document = nullptr;
        std::unique_ptr<ProjectReader> reader;
        if (road.startsWith("macro")) {
            area.reset(new EditorArea(nullptr));
            document = new EditorDocument(area.get());
            document->openImage(dir.path(), "photo.png", IMG::Image(gradientPhoto(1000, 1000)));
        } else if (road == "project" || road == "closed") {
            area.reset(new EditorArea(nullptr));
            document = new EditorDocument(area.get());
            document->openImage(dir.path(), "photo.png", IMG::Image(gradientPhoto(1000, 1000)));
            EditorObjectImageItem* object = slowDrawingObject(&readMs);
            QVERIFY(object);
            object->setPos(0, 0);
            area->objectItem()->addObject(object);
            const QString path = dir.filePath("drawing.dmxprj");
            EditorSaver saver;
            QSignalSpy finished(&saver, &EditorSaver::finished);
            saver.saveProject(document, path);
            QVERIFY(finished.wait(20000));
            QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
            reader.reset(new ProjectReader);
            QString error;
            QVERIFY2(reader->readFile(path, &error), qPrintable(error));
            // The area that made the project is dropped for a new one, along with the objects in
            // it, so the reopened drawing has to come from the file.
            area.reset(new EditorArea(nullptr));
            document = new EditorDocument(area.get());
        }
        int undoState = 0;
        if (road == "undo content") {
            // Remembers the state with the slow content. The quick replacement is then saved
            // explicitly as the next state, so the undo has to bring the slow bytes back.
            undoState = f.layer->stateIndex();
            QVERIFY(!source->setSvgData(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                                                   "<rect width='200' height='200' fill='#ff0000'/></svg>")).isEmpty());
            f.layer->saveState();
        } else if (road == "undo shape") {
            undoState = f.layer->stateIndex();
            source->setShapeFile(QString());
            QVERIFY(!shapeCut(source));
            f.layer->saveState();
        } else if (road == "undo deletion") {
            undoState = f.layer->stateIndex();
            f.layer->selectItem(source, true);
            f.layer->removeSelectedObjects(true);
            QVERIFY(f.layer->objectItems(true).isEmpty());
        } else if (road == "paste" || road == "sticker") {
            // Copying is done before the measuring starts; the road under test is the paste.
            f.layer->copyObjects({source});
        }

        // The turns the window serves while the pool reads: none if its thread waits for the read.
        TestSupport::TickGaps gaps;
        // Turns are counted only while the pool has work, so turns served before or after the read
        // cannot make up for a window that stood still during it.
        gaps.countWhile([] { return QThreadPool::globalInstance()->activeThreadCount() > 0; });
        gaps.start();
        // What the road itself costs the window's thread, which a loaded machine does not
        // lengthen, against the read's time, which it only lengthens.
        const qint64 cpuStart = threadCpuMs();
        EditorObjectItem* result = nullptr;
        qint64 pasteCpuMs = 0;
        bool readOnPool = false;
        QSignalSpy added(f.layer, &EditorObjectControlItem::itemAdded);
        if (road == "duplicate" || road == "picture sticker") {
            f.layer->duplicateAndSelect(source);
            QCOMPARE(added.count(), 1);
            result = added.at(0).at(0).value<EditorObjectItem*>();
        } else if (road == "paste" || road == "sticker") {
            const qint64 cpuBefore = threadCpuMs();
            const QList<EditorObjectItem*> pasted = f.layer->pasteObjects(QApplication::clipboard()->mimeData(), false, nullptr);
            pasteCpuMs = threadCpuMs() - cpuBefore;
            QCOMPARE(pasted.size(), 1);
            result = pasted.first();
        } else if (road.startsWith("undo")) {
            f.layer->restoreState(undoState);
            // The undo has to give back the very object that was on the layer, not a new one made
            // from its values.
            QCOMPARE(f.layer->objectItems(true), QList<EditorObjectItem*>{source});
            result = source;
        } else {
            // These roads build the object on the area's layer, so its readings are watched here;
            // the spy on f.layer would see none of them.
            QSignalSpy projectReading(area->objectItem(), &EditorObjectControlItem::readingChanged);
            if (road.startsWith("macro")) {
                QVariantMap map = EditorObjectControlItem::objectToVariant(source).toMap();
                // A macro may name the sticker's file only.
                if (road == "macro sticker")
                    QCOMPARE(map.remove("image"), 1);
                document->applyDecorationAndObjects({{"object", QVariantList{map}}}, QPointF(1.0, 1.0));
            } else {
                QVERIFY(document->loadProject(reader.get()));
            }
            QCOMPARE(area->objectItem()->objectItems(false).size(), 1);
            result = area->objectItem()->objectItems(false).first();
            if (road == "closed" || road == "macro shape closed") {
                // The page goes mid-read, once the window has served a few turns of it: the read
                // takes nothing and nothing breaks.
                QTRY_VERIFY_WITH_TIMEOUT(gaps.servedWhileBusy >= 2 || projectReading.count() == 2, 20000);
                // One signal means that the read has begun and not ended, so the area is really
                // destroyed in the middle of it. Had the read been over by now, the row would fail
                // here instead of passing without testing anything.
                QCOMPARE(projectReading.count(), 1);
                area.reset();
                QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
                gaps.stop();
                // The read has run out on the pool by now. No second signal may come, as the layer
                // that would send it is gone. The checks below need a living object, so this road
                // ends here.
                QCOMPARE(projectReading.count(), 1);
                QCOMPARE(projectReading.at(0).at(0).toBool(), true);
                return;
            }
            QTRY_VERIFY_WITH_TIMEOUT(projectReading.count() == 2, 20000);
            readOnPool = true;
            // The page's busy ring was up while it read.
            QCOMPARE(projectReading.at(0).at(0).toBool(), true);
            QCOMPARE(projectReading.at(1).at(0).toBool(), false);
        }
        auto* image = qobject_cast<EditorObjectImageItem*>(result);
        QVERIFY(image);
        // Taken before the waits below. In the project and macro roads it takes in the turns
        // served while the read ran, so a read done on this thread would show up.
        const qint64 roadCpuMs = threadCpuMs() - cpuStart;
        QTRY_VERIFY_WITH_TIMEOUT(!image->isReading(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
        gaps.stop();
        // No read again on the window's thread; one on the pool, behind the ring, while the
        // window serves.
        QVERIFY2(roadCpuMs * 2 < readMs, qPrintable(QString("%1 ms of %2").arg(roadCpuMs).arg(readMs)));
        readOnPool = readOnPool || reading.count() > 0;
        // Roads that share the drawing already read start nothing on the pool, and no turns are
        // asked of them. Where there was a read, at least two turns must have been served during
        // it.
        QVERIFY2(!readOnPool || gaps.servedWhileBusy >= 2,
                 qPrintable(QString("%1 turns served while it read").arg(gaps.servedWhileBusy)));
        // A paste counts the drawing's pictures from their headers only: not even the rows of
        // its raster are inflated on the window's thread.
        if (road == "paste")
            QVERIFY2(pasteCpuMs * 8 < readMs, qPrintable(QString("%1 ms of %2").arg(pasteCpuMs).arg(readMs)));
        if (road == "picture sticker" || road == "macro sticker") {
            QCOMPARE(image->naturalSize(), QSizeF(4096, 4096));
            QCOMPARE(image->sticker(), dir.filePath("sticker.png"));
        } else if (road == "undo shape") {
            QCOMPARE(image->shapeFile(), dir.filePath("shape.svg"));
            QVERIFY(shapeCut(image));
        } else {
            QCOMPARE(image->naturalSize(), QSizeF(200, 200));
            if (road == "sticker")
                QCOMPARE(image->sticker(), stickerPath);
            else
                QCOMPARE(image->svgData(), slowDrawing());
        }
        // The object of the shape road is a red picture, which shapeCut() has already checked.
        if (road != "undo shape")
            QVERIFY(showsBlue(image));
        // Bytes read anew were read behind the busy ring, which is down again.
        if (road == "paste" || road == "sticker" || road == "undo content" || road == "undo shape") {
            // Two signals, one when the ring goes up and one when it goes down. A third would mean
            // that the bytes were read more than once or that the ring flickered.
            QCOMPARE(reading.count(), 2);
            QCOMPARE(reading.at(1).at(0).toBool(), false);
        }
    }

    void userFillKeepsTheWindowServing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("texture") << "texture";
        QTest::newRow("pattern") << "pattern";
    }

    void userFillKeepsTheWindowServing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        qint64 decodeMs = 0;
        const CoBrush fill = slowUserFill(kind, dir.filePath("fill"), &decodeMs);
        // The fixture is only worth its time where decoding it is slow.
        QVERIFY2(decodeMs >= 150, qPrintable(QString::number(decodeMs)));
        Layer f;
        QSignalSpy reading(f.layer, &EditorObjectControlItem::readingChanged);
        // CoBrushTiles is one shared instance, so the spy hears of every tile. In this test the
        // fill's tile is the only one asked for.
        QSignalSpy ready(CoBrushTiles::instance(), &CoBrushTiles::tileReady);
        const auto shot = [&f] {
            QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(0);
            QPainter painter(&image);
            // Shows the scene from (400, 400) to (600, 600), so pixel (100, 100) is the centre of
            // the shape at (500, 500).
            f.scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(400, 400, 200, 200));
            return image;
        };
        // The turns the window serves while the tile decodes: none if its thread waits for it.
        TestSupport::TickGaps gaps;
        gaps.countWhile([&ready] { return ready.isEmpty(); });
        gaps.start();
        EditorObjectShapeItem* item = square(500, 500, 200);
        item->setBrush(fill);
        // Painted from its cached picture until it asks for a repaint.
        item->setCacheMode(QGraphicsItem::ItemCoordinateCache);
        f.layer->addObject(item);
        // The window's paint shows the fill's colour while its tile decodes, behind the ring.
        QVERIFY(near(shot().pixel(100, 100), qRgba(0, 255, 0, 255), 8));
        QTRY_COMPARE_WITH_TIMEOUT(reading.count(), 1, 3000);
        QCOMPARE(reading.at(0).at(0).toBool(), true);
        QVERIFY(item->isReading());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 20000);
        // The ring goes down and the object repaints itself with the tile.
        QTRY_COMPARE_WITH_TIMEOUT(reading.count(), 2, 3000);
        QCOMPARE(reading.at(1).at(0).toBool(), false);
        gaps.stop();
        QVERIFY2(gaps.servedWhileBusy >= 2,
                 qPrintable(QString("%1 turns served while the %2 ms tile decoded").arg(gaps.servedWhileBusy).arg(decodeMs)));
        // The item paints from its cache, so blue can appear only if it asked for a repaint when
        // the tile arrived. Otherwise the cached green would still be shown.
        QVERIFY(near(shot().pixel(100, 100), qRgba(0, 0, 255, 255), 8));
    }

    void renderRightAfterCreationShowsTheUserFill_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("texture") << "texture";
        QTest::newRow("pattern") << "pattern";
    }

    void renderRightAfterCreationShowsTheUserFill()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        qint64 decodeMs = 0;
        Layer f;
        // A recorded state and the live layer, each rendered before its new object's tile was
        // ever decoded: the render waits for it, never keeping the colour.
        EditorObjectShapeItem* recorded = square(50, 50, 100);
        // The two shapes use separate files. With one file the tile would already be decoded when
        // the live layer is rendered, and that half of the test would show nothing.
        recorded->setBrush(slowUserFill(kind, dir.filePath("recorded"), &decodeMs));
        f.layer->addObject(recorded);
        const QImage state =
            f.layer->renderObjects(nullptr, f.layer->stateIndex(), canvasItem(200, 100), false, 1, 1, {});
        QVERIFY(near(state.pixel(50, 50), qRgba(0, 0, 255, 255), 8));
        EditorObjectShapeItem* live = square(150, 50, 100);
        live->setBrush(slowUserFill(kind, dir.filePath("live"), &decodeMs));
        f.layer->addObject(live);
        const QImage image = f.layer->renderObjects(nullptr, -1, canvasItem(200, 100), false, 1, 1, {});
        QVERIFY(near(image.pixel(150, 50), qRgba(0, 0, 255, 255), 8));
        // Green at any of these points would mean that the render took the colour meant for the
        // time of waiting and put it into a finished picture.
        QVERIFY(near(image.pixel(50, 50), qRgba(0, 0, 255, 255), 8));
    }

    void playedMacroAddsItsObjects()
    {
        EditorArea area(nullptr);
        auto* document = new EditorDocument(&area);
        document->openImage(QString(), QString(), IMG::Image(gradientPhoto(200, 100)));
        EditorObjectShapeItem box(QStringLiteral("rect-fill"));
        box.setRefSize(QSizeF(200, 100));
        box.setRect(QRectF(-10, -10, 20, 20));
        box.setPos(40, 0);
        // The two factors scale the position and the box alike: x 40 becomes 80 and the 20 x 20
        // box becomes 40 x 40.
        document->applyDecorationAndObjects({{"object", QVariantList{EditorObjectControlItem::objectToVariant(&box)}}},
                                            QPointF(2.0, 2.0));
        const QList<EditorObjectItem*> items = area.objectItem()->objectItems(false);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->pos(), QPointF(80, 0));
        QCOMPARE(items.first()->rect().size(), QSizeF(40, 40));
        QVERIFY(area.objectItem()->selectedItems().isEmpty());
        // Opening the photo is one step and the whole macro another, so a single undo takes back
        // all that the macro added.
        QCOMPARE(area.historyManager()->count(), 2);
        document->undo();
        QVERIFY(area.objectItem()->objectItems(false).isEmpty());
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        const QString output = TestSupport::screenshotPath(QStringLiteral("object-layer.png"), dir.path());
        // The child draws and saves the picture; this process only reads the file. The screen is
        // as large as the child's window, so scene (x, y) lies at screen (x + 400, y + 300).
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        // The window sits at the screen's top-left; the shape is a blue square left of the photo's
        // centre and the magnifier right of it shows the photo's green ramp.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(140, 280, 40, 40), QColor(0, 0, 255), 10) > 1000);
        // The yellow picture of 60 x 40 at scene (-240, -110) covers screen x 130 to 190 and y 170
        // to 210, around the sampled 40 x 20.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(140, 180, 40, 20), QColor(255, 255, 0), 10) > 200);
        // The lens centre shows the photo pixel under it, (400, 200): red 400 & 255, green 200.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(495, 295, 10, 10), QColor(144, 200, 128), 12) > 50);
        // 40 pixels right of it the lens shows the photo 20 pixels right of the spot, not 40.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(538, 298, 4, 4), QColor(164, 200, 128), 12) > 8);
    }
};

// Child under Xvfb: a view of a photo with a text, a shape, an image and a magnifier on it.
static int runChild(const QString& output)
{
    GraphicsScene scene;
    // The scene rectangle has the size of the window and is centred on the origin. With no frame
    // and no scroll bars the view shows exactly this part, and the coordinates in screenshot()
    // depend on that.
    scene.setSceneRect(-400, -300, 800, 600);
    GraphicsView view(nullptr);
    view.setScene(&scene);
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setGeometry(0, 0, 800, 600);
    IMG::Holder holder;
    const QImage photo = gradientPhoto(600, 400);
    holder.setImage(photo);
    auto* photoItem = scene.addPixmap(QPixmap::fromImage(photo));
    // Puts the photo's centre on the scene origin, the same place as the image rectangle given to
    // the layer below. The two must agree, or the lens would show another spot than the one lying
    // under it.
    photoItem->setPos(-300, -200);
    auto* layer = new EditorObjectControlItem(&view);
    layer->setImageHolder(&holder);
    scene.addItem(layer);
    layer->setImageRect(QRectF(-300, -200, 600, 400));
    layer->addObject(square(-240, 0, 80, QColor(0, 0, 255)));
    auto* text = new EditorObjectTextItem;
    text->setRefSize(QSizeF(600, 400));
    text->setText(QStringLiteral("Text"));
    text->setPos(-100, -150);
    layer->addObject(text);
    auto* image = new EditorObjectImageItem;
    QImage yellow(60, 40, QImage::Format_ARGB32_Premultiplied);
    yellow.fill(QColor(255, 255, 0));
    image->setRefSize(QSizeF(600, 400));
    image->setImage(yellow);
    image->setRect(QRectF(-30, -20, 60, 40));
    image->setPos(-240, -110);
    layer->addObject(image);
    auto* lens = new EditorObjectGlassItem(&holder);
    lens->setRect(QRectF(-80, -80, 160, 160));
    // The lens centre at scene (100, 0) lies over photo pixel (400, 200), the one whose colour
    // screenshot() expects there.
    lens->setPos(100, 0);
    layer->addObject(lens);
    // Nothing is left selected when the picture is taken.
    layer->clearSelection();
    view.show();
    // Set after the window is shown, so the zoom of 1 and the centring apply to its final size.
    view.setZoom(1.0);
    view.centerOn(0, 0);
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    // Grab until the shape shows: the first frames may come before the scene was painted.
    QImage shot = TestSupport::grabScreenUntil(QRect(140, 280, 40, 40), QColor(0, 0, 255), 10, 1000);
    // The exit code is the child's only report apart from the file: 0 for a saved picture, 1 for a
    // window that did not appear or a file that could not be written.
    return shot.save(output) ? 0 : 1;
}

int main(int argc, char** argv)
{
    // One program serves both parts: started with ChildSwitch it runs runChild(), otherwise the
    // tests. Whatever screenshot() passes as arguments therefore has to fit what is expected here.
    return TestSupport::mainWithScreenshotChild<TestObjectLayer>(argc, argv, ChildSwitch, runChild);
}

#include "tst_objectlayer.moc"
