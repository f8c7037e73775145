/*
 * Holds one picture, a bitmap or a vector drawing, and paints it with clip or shape, fill,
 * outline, shadows and light effects. New content enters through the set methods, or through
 * readVectorLater() and takeRead() when a pool thread reads it. Either way rebuildDisplayImage()
 * then derives m_displayImage, the picture that is painted, using colour filter and mask. Drawings
 * are rastered anew when their size or the view scale changes. Outlines and effects are cached, so
 * a change must mark the caches it affects, or old results stay on screen.
 */
#include "editor/objects/EditorObjectImageItem.h"

#include "editor/objects/EditorObjectFilterEngine.h"
#include "editor/objects/EditorObjectImageVector.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/ImageUtil.h"
#include "editor/render/EmbossLighting.h"
#include "editor/render/LongShadowExtrusion.h"
#include "editor/render/AlphaOutlinePath.h"
#include "editor/objects/PathOutline.h"
#include "editor/objects/SvgShape.h"
#include "image/DecodeControl.h"
#include "image/Image.h"
#include "imageworker/ImagePointer.h"

#include "common/fs/RegularFile.h"
#include "common/graphics/SvgGuard.h"
#include "common/pickers/CoGradientData.h"
#include "common/shell/ResourcePicture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

CoBrush whiteBrush()
{
    return CoBrush(QColor(255, 255, 255), QString(), 255);
}

QString clipTypeName(int type)
{
    switch (type) {
    case EditorObjectImageItem::RoundClip:
        return QStringLiteral("round");
    case EditorObjectImageItem::CircleClip:
        return QStringLiteral("circle");
    case EditorObjectImageItem::EllipseClip:
        return QStringLiteral("ellipse");
    default:
        return QString();
    }
}

// The round type depends on the amount: "round" with an amount below 1 would clip nothing and is
// loaded as no clip at all. Unknown and empty names give no clip too, which matches the empty name
// clipTypeName() writes for it.
int clipTypeFromName(const QString& name, int roundAmount)
{
    if (name == QLatin1String("round"))
        return roundAmount < 1 ? EditorObjectImageItem::NoClip : EditorObjectImageItem::RoundClip;
    if (name == QLatin1String("circle"))
        return EditorObjectImageItem::CircleClip;
    if (name == QLatin1String("ellipse"))
        return EditorObjectImageItem::EllipseClip;
    return EditorObjectImageItem::NoClip;
}

// Alpha8 and Grayscale8 both use one byte per pixel, so the bytes are relabelled, not converted:
// an alpha of 128 becomes an opaque grey of 128.
QImage alphaAsGrey(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_Alpha8);
    grey.reinterpretAsFormat(QImage::Format_Grayscale8);
    return grey;
}

// path scaled from a box of size `from` into a box of size `to`, centred on the origin.
QPainterPath fitCentred(const QPainterPath& path, const QSizeF& from, const QSizeF& to)
{
    if (path.isEmpty() || from.width() <= 0 || from.height() <= 0)
        return {};
    // QTransform applies the call written last first: the path is centred, then scaled. From 100 x
    // 50 to 200 x 200, the corner (100, 50) becomes (50, 25) and then (100, 100).
    QTransform t;
    t.scale(to.width() / from.width(), to.height() / from.height());
    t.translate(-from.width() / 2.0, -from.height() / 2.0);
    return t.map(path);
}

bool sameMaps(const QVariantMap& a, const QVariantMap& b)
{
    if (a.size() != b.size())
        return false;
    // QVariantMap iterates in key order, so two equal maps can be walked side by side and the
    // first differing key or value settles it.
    for (auto it = a.constBegin(), jt = b.constBegin(); it != a.constEnd(); ++it, ++jt) {
        if (it.key() != jt.key() || it.value() != jt.value())
            return false;
    }
    return true;
}

// The painter placement of an effect image of size at 1/divisor, centred on the origin.
QTransform centredPlace(const QSize& size, int divisor)
{
    // Scales first, then moves the origin to the image's centre: for 60 x 40 pixels and a divisor
    // of 2, the point (10, 0) lands at (35, 20).
    QTransform place;
    place.translate(size.width() / 2.0, size.height() / 2.0);
    place.scale(1.0 / divisor, 1.0 / divisor);
    return place;
}

// False without an application object, in which case loadProperties() reads its content in line.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool isSvgStickerPath(const QString& path)
{
    return path.right(4).toLower() == QLatin1String(".svg");
}

// The drawing of svg, or of the enhanced metafile emf, checked and read with its silhouette, as a
// pool thread does it; stopped where the decoders poll the cancel.
EditorObjectImageItem::ReadDrawing readDrawing(QByteArray svg, const QByteArray& emf, const QString& sticker,
                                               const std::shared_ptr<std::atomic<bool>>& cancel)
{
    IMG::DecodeControl::Scope scope(cancel.get());
    EditorObjectImageItem::ReadDrawing read;
    // A bitmap sticker fills the picture field and nothing else; takeRead() picks the field by the
    // same test on the sticker's name.
    if (!sticker.isEmpty() && !isSvgStickerPath(sticker)) {
        read.picture = EditorObjectImageItem::loadBitmap(sticker);
        return read;
    }
    if (!sticker.isEmpty()) {
        svg = RegularFile::read(sticker, EditorObjectImageItem::MaxVectorFileSize, false);
        // The file's bytes travel back with the result, as loadSvgContent() wants them as well and
        // should not read the file a second time.
        read.stickerBytes = svg;
    }
    if (!svg.isEmpty()) {
        EditorObjectImageVector::Prepared prepared;
        prepared.kind = EditorObjectImageVector::Svg;
        prepared.svg = svg;
        read.prepared = EditorObjectImageVector::withDrawing(prepared);
        // The silhouette needs another pass over the SVG, so it is skipped for a refused drawing
        // and for a read nobody waits for any more.
        if (read.prepared.isValid() && !cancel->load())
            SvgShape::readData(EditorObjectImageVector::inflatedSvg(svg), read.silhouette);
    } else if (!emf.isEmpty()) {
        read.prepared = EditorObjectImageVector::withDrawing(EditorObjectImageVector::prepareEmf(emf));
    }
    return read;
}

// The shape drawing at path with its outline, as setShapeFile reads it, on a pool thread.
EditorObjectImageItem::ReadShape readShape(const QString& path, const std::atomic<bool>* cancel)
{
    IMG::DecodeControl::Scope scope(cancel);
    // The renderer and outline are filled here without touching any object, which lets this run
    // beside the GUI thread.
    EditorObjectImageItem::ReadShape read{path, std::make_shared<QSvgRenderer>(), {}, {}};
    const QByteArray bytes = SvgShape::readBoundedFile(path);
    SvgGuard::load(*read.renderer,
                   EditorObjectImageVector::withoutExternalImages(EditorObjectImageVector::inflatedSvg(bytes)));
    // A file that could not be read gets a view box of -1 x -1; decorationPath() takes sides of 0
    // or below as having no shape.
    read.viewBox = bytes.isNull() ? QSizeF(-1, -1) : SvgShape::readData(bytes, read.outline);
    if (bytes.isNull())
        read.outline = QPainterPath();
    // Read here, drawn on the object's thread: it belongs to none until taken.
    read.renderer->moveToThread(nullptr);
    return read;
}

} // namespace

// Shared by an object and the copies that wait for the same read. The flag is raised when the last
// of them lets go, so deleting or reloading one object does not stop a read another still needs.
struct EditorObjectImageItem::ReadHold {
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    ~ReadHold() { cancel->store(true); }
};

EditorObjectImageItem::EditorObjectImageItem(QGraphicsItem* parent)
    : EditorObjectItem(parent)
    , m_fillBrush(whiteBrush())
{
    setOffScreenBufferEnabled(true);
    setKind(5);
    // An empty renderer rather than a null pointer, because stencilValid() asks it directly.
    m_stencilRenderer = std::make_shared<QSvgRenderer>();
    m_vector = new EditorObjectImageVector(this);
}

EditorObjectImageItem::~EditorObjectImageItem() = default;

// Creates the engine on the first call, so an image without a colour filter need not own one. The
// const_cast is needed as parent and receiver must be non-const even when a const getter asks.
EditorObjectFilterEngine* EditorObjectImageItem::filterEngine() const
{
    if (!m_filterEngine) {
        auto* self = const_cast<EditorObjectImageItem*>(this);
        m_filterEngine = new EditorObjectFilterEngine(self);
        connect(m_filterEngine, &EditorObjectFilterEngine::imageUpdated, self, &EditorObjectImageItem::onImageUpdated);
    }
    return m_filterEngine;
}

// Files

QImage EditorObjectImageItem::loadBitmap(const QString& path)
{
    // Only regular files reach the decoders (see RegularFile::read).
    const QByteArray head = RegularFile::read(path, 1024, true);
    if (head.isNull())
        return {};
    // This function is also run on pool threads by readDrawing(), so it works on local values
    // alone and must not reach for an object's state or for pixmaps.
    IMG::Image value;
    if (EditorObjectImageVector::isSvgData(head)) {
        // SVG text the loader draws itself (after blanks or a byte-order mark) loses the files
        // its image elements name first: the loader would open them, FIFOs included.
        const QByteArray bytes = RegularFile::read(path, MaxVectorFileSize, false);
        if (bytes.isEmpty() || !value.loadFromData(EditorObjectImageVector::withoutExternalImages(bytes), 0, 0))
            return {};
        return value.image();
    }
    if (!value.load(path, 0, 0))
        return {};
    return value.image();
}

// Content

QSize EditorObjectImageItem::setImageFile(const QString& path)
{
    // The first bytes choose the route, not the file's name: SVG text, then Windows or enhanced
    // metafiles, and the bitmap loader for the rest.
    const QByteArray head = RegularFile::read(path, 8, true);
    if (head.isNull())
        return setImage(QImage());
    if (EditorObjectImageVector::isSvgData(head)) {
        const QByteArray bytes = RegularFile::read(path, MaxVectorFileSize, false);
        // Returns before any content has been replaced, unlike an unreadable head above, which
        // clears the object.
        if (bytes.isEmpty())
            return QSize(0, 0);
        return setSvgData(bytes);
    }
    if (EditorObjectImageVector::isWmfData(head) || EditorObjectImageVector::isEmfData(head))
        return setPreparedVector(EditorObjectImageVector::prepareMetafileFile(path));
    return setImage(loadBitmap(path));
}

QSize EditorObjectImageItem::setPreparedVector(const EditorObjectImageVector::Prepared& prepared)
{
    // A drawing read off the GUI thread is shown as it is; the kept form holds none, so a
    // copy of the object reads its own.
    m_pendingDrawing = prepared.drawing;
    QSize size;
    if (prepared.kind == EditorObjectImageVector::Metafile && prepared.isValid()) {
        // Stored before the call: setEmfData() compares its bytes with m_preparedEmf and skips the
        // conversion when they match.
        m_preparedEmf = prepared;
        m_preparedEmf.drawing.reset();
        size = setEmfData(prepared.emf);
    } else {
        // No enhanced metafile can be made from a Windows one here; its SVG form is kept
        // instead. A refused file leaves nothing.
        size = setSvgData(prepared.kind == EditorObjectImageVector::Svg ? prepared.svg : QByteArray());
    }
    // The pending drawing acts as a hidden argument of the loaders. One left over here would be
    // shown by the next, unrelated load.
    m_pendingDrawing.reset();
    return size;
}

QSize EditorObjectImageItem::setImage(const QImage& image)
{
    // A read still running would otherwise deliver its drawing later and replace this picture.
    stopReading();
    prepareGeometryChange();
    // The sticker name is dropped here too, which is why setStickerFile() and takeRead() set it
    // again after calling this method.
    m_sticker.clear();
    m_svgData.clear();
    m_emfData.clear();
    m_preparedEmf = {};
    m_mode = Bitmap;
    m_image = image;
    markDirty(OutlinePathsA);
    dropVectorRaster();
    m_vector->clear();
    rebuildDisplayImage();
    emit titleImageChanged();
    update();
    return image.size();
}

// Replaces the shown drawing and fills the silhouette cache. The callers set m_sticker or
// m_svgData and call rebuildDisplayImage() themselves. Prepared results are taken from the
// m_pending fields when present; otherwise the bytes are parsed here.
QSize EditorObjectImageItem::loadSvgContent(const QByteArray& bytes)
{
    prepareGeometryChange();
    m_mode = Vector;
    m_image = QImage();
    markDirty(OutlinePathsA);
    dropVectorRaster();
    const QSizeF viewSize = m_pendingDrawing ? m_vector->loadSvg(std::move(m_pendingDrawing)) : m_vector->loadSvg(bytes);
    // A flag of its own is needed, since an empty silhouette can be a genuine result and must not
    // cause a second tracing.
    const bool traced = m_hasPendingSilhouette;
    QPainterPath silhouette = std::move(m_pendingSilhouette);
    m_pendingSilhouette = QPainterPath();
    m_hasPendingSilhouette = false;
    EffectPathCache& cache = outline().pathsA;
    // A refused drawing stores an empty path list, so paintOutline() draws no outline, and returns
    // a size of 0 x 0 to tell the caller.
    if (viewSize.isEmpty()) {
        cache.store({}, QRectF());
        return QSize(0, 0);
    }
    // The silhouette of the drawing, for the outline, the shadows and hit tests.
    if (!traced)
        SvgShape::readData(EditorObjectImageVector::inflatedSvg(bytes), silhouette);
    // The view box is stored with the path because contentPath() scales the silhouette from that
    // size to the object's.
    cache.store({silhouette}, QRectF(QPointF(0, 0), viewSize));
    return QSize(qRound(viewSize.width()), qRound(viewSize.height()));
}

QSize EditorObjectImageItem::setStickerFile(const QString& path)
{
    // Ends any earlier read before the sticker name changes, since takeRead() decides by m_sticker
    // what a result means.
    stopReading();
    m_sticker = path;
    m_svgData.clear();
    m_emfData.clear();
    m_preparedEmf = {};
    if (isSvgStickerPath(path)) {
        const QByteArray bytes = RegularFile::read(path, MaxVectorFileSize, false);
        const QSize size = loadSvgContent(bytes);
        rebuildDisplayImage();
        emit titleTextChanged();
        emit titleImageChanged();
        update();
        return size;
    }
    const QSize size = setImage(loadBitmap(path));
    // setImage() has just cleared the name.
    m_sticker = path;
    emit titleTextChanged();
    return size;
}

// Shows the SVG and keeps its bytes for saving. The result is the view size in whole units, or 0 x
// 0 when the data was refused.
QSize EditorObjectImageItem::setSvgData(const QByteArray& data)
{
    stopReading();
    m_sticker.clear();
    m_svgData = data;
    m_emfData.clear();
    m_preparedEmf = {};
    const QSize size = loadSvgContent(data);
    // Refused bytes are not kept, so hasContent() does not report a drawing that cannot be shown.
    if (size.isEmpty())
        m_svgData.clear();
    rebuildDisplayImage();
    emit titleImageChanged();
    update();
    return size;
}

QSize EditorObjectImageItem::setEmfData(const QByteArray& data)
{
    stopReading();
    prepareGeometryChange();
    m_sticker.clear();
    m_svgData.clear();
    m_emfData = data;
    m_mode = Vector;
    m_image = QImage();
    markDirty(OutlinePathsA);
    dropVectorRaster();
    // Conversion happens just for bytes that differ from the ones already converted. A pending
    // drawing then belongs to other data and must not be shown for these.
    if (!m_preparedEmf.isValid() || m_preparedEmf.emf != data) {
        m_preparedEmf = EditorObjectImageVector::prepareEmf(data);
        m_pendingDrawing.reset();
    }
    const QSizeF frame = m_vector->loadEmf(m_preparedEmf.svg, m_preparedEmf.bounds, std::move(m_pendingDrawing));
    // A metafile has no outline of its own: the traced raster stands in for it.
    outline().pathsA.store({}, QRectF());
    // As with SVG data, a refused metafile leaves neither bytes nor a converted form behind.
    if (frame.isEmpty()) {
        m_emfData.clear();
        m_preparedEmf = {};
    }
    rebuildDisplayImage();
    emit titleImageChanged();
    update();
    return frame.isEmpty() ? QSize(0, 0) : QSize(qRound(frame.width()), qRound(frame.height()));
}

void EditorObjectImageItem::readVectorLater(const QByteArray& svg, const QByteArray& emf, const QString& sticker)
{
    // Switches the object to the new content at once, still without a picture, and starts the
    // read. A sticker takes precedence over svg, and svg over emf. Finished reads end in
    // takeRead().
    stopReading();
    prepareGeometryChange();
    m_sticker = sticker;
    // The bytes are stored before they are checked, so saving and hasContent() already see the new
    // drawing during the read; takeRead() removes them if the drawing is refused.
    m_svgData = sticker.isEmpty() ? svg : QByteArray();
    m_emfData = sticker.isEmpty() && svg.isEmpty() ? emf : QByteArray();
    m_preparedEmf = {};
    const bool picture = !sticker.isEmpty() && !isSvgStickerPath(sticker);
    m_mode = picture ? Bitmap : Vector;
    m_image = QImage();
    markDirty(OutlinePathsA);
    dropVectorRaster();
    m_vector->clear();
    if (!picture)
        outline().pathsA.store({}, QRectF());
    // Identifies the read for copies of this object. The prefix keeps a sticker's path apart from
    // raw drawing bytes.
    m_readBytes = !sticker.isEmpty() ? QByteArray("sticker:") + sticker.toUtf8() : !svg.isEmpty() ? svg : emf;
    QFuture<ReadDrawing> future;
    // A copy made while its original was reading joins that read: it takes the same future and
    // shares the hold, so the bytes are decoded once for both.
    if (m_followHold && m_followBytes == m_readBytes) {
        future = m_followFuture;
        m_readHold = m_followHold;
    } else {
        m_readHold = std::make_shared<ReadHold>();
        // The task holds its own copies only: an object gone meanwhile loses nothing.
        const std::shared_ptr<std::atomic<bool>> cancel = m_readHold->cancel;
        const QByteArray svgBytes = m_svgData;
        const QByteArray emfBytes = m_emfData;
        const QString stickerPath = sticker;
        future = QtConcurrent::run(
            [svgBytes, emfBytes, stickerPath, cancel] { return readDrawing(svgBytes, emfBytes, stickerPath, cancel); });
    }
    // The offer from clone() is used up or does not fit; kept longer, it would tie this object to
    // a foreign read and stop that read from being cancelled.
    m_followHold.reset();
    m_followFuture = QFuture<ReadDrawing>();
    m_followBytes.clear();
    m_readWatcher = new QFutureWatcher<ReadDrawing>(this);
    // Connected before setFuture(), so the signal of a future that has already finished is not
    // missed.
    connect(m_readWatcher, &QFutureWatcherBase::finished, this, &EditorObjectImageItem::takeRead);
    m_readWatcher->setFuture(future);
    noteReading();
}

// Applies a finished read. It is called by the watcher's signal or straight from
// waitUntilRendered(); the null test makes a second call do nothing.
void EditorObjectImageItem::takeRead()
{
    QFutureWatcher<ReadDrawing>* watcher = m_readWatcher;
    if (!watcher)
        return;
    // A task that ended without a result yields an empty ReadDrawing, which is then handled like a
    // refused file.
    const ReadDrawing read = watcher->future().resultCount() > 0 ? watcher->result() : ReadDrawing();
    watcher->disconnect(this);
    // Deleted later rather than here, as this can run inside the watcher's own signal.
    watcher->deleteLater();
    // Cleared before the setters below run: they call stopReading(), which then finds nothing to
    // stop.
    m_readWatcher = nullptr;
    m_readHold.reset();
    m_readBytes.clear();
    // Local copies, because the setters overwrite or clear these members while they still need the
    // data.
    const QByteArray svg = m_svgData;
    const QByteArray emf = m_emfData;
    // For a bitmap sticker the picture may be null if it could not be decoded; the name stays all
    // the same.
    if (!m_sticker.isEmpty() && !isSvgStickerPath(m_sticker)) {
        const QString sticker = m_sticker;
        setImage(read.picture);
        m_sticker = sticker;
        emit titleTextChanged();
    } else if (!m_sticker.isEmpty()) {
        // Hands the finished drawing and silhouette over through the pending fields, so
        // loadSvgContent() parses nothing on this thread.
        m_pendingDrawing = read.prepared.drawing;
        m_pendingSilhouette = read.silhouette;
        m_hasPendingSilhouette = true;
        // A refused drawing loads as nothing, as when the file is read in line.
        loadSvgContent(m_pendingDrawing ? read.stickerBytes : QByteArray());
        rebuildDisplayImage();
        emit titleTextChanged();
        emit titleImageChanged();
        update();
    } else if (read.prepared.drawing && !svg.isEmpty()) {
        m_pendingDrawing = read.prepared.drawing;
        m_pendingSilhouette = read.silhouette;
        m_hasPendingSilhouette = true;
        setSvgData(svg);
    } else if (read.prepared.drawing && !emf.isEmpty()) {
        // The converted form must be in place before setEmfData() looks for it; its drawing is
        // passed separately and not kept.
        m_preparedEmf = read.prepared;
        m_preparedEmf.drawing.reset();
        m_pendingDrawing = read.prepared.drawing;
        setEmfData(emf);
    } else {
        // A refused drawing leaves nothing, as when it is read in line.
        m_svgData.clear();
        m_emfData.clear();
        m_preparedEmf = {};
        m_vector->clear();
        rebuildDisplayImage();
        emit titleImageChanged();
        update();
    }
    // Some branches leave pending values untouched, so they are dropped here for all of them.
    m_pendingDrawing.reset();
    m_pendingSilhouette = QPainterPath();
    m_hasPendingSilhouette = false;
    noteReading();
}

// Forgets the running read without waiting for it. Disconnecting keeps its result from arriving,
// and releasing the hold cancels the work unless a copy still shares it.
void EditorObjectImageItem::stopReading()
{
    if (!m_readWatcher)
        return;
    m_readWatcher->disconnect(this);
    m_readWatcher->deleteLater();
    m_readWatcher = nullptr;
    m_readHold.reset();
    m_readBytes.clear();
    noteReading();
}

// The delayed counterpart of setShapeFile(). The path is stored at once, so saving during the read
// writes the new shape; the transform starts afresh, and a caller that has one must set it
// afterwards.
void EditorObjectImageItem::readShapeLater(const QString& path)
{
    stopShape();
    m_shapeFile = path;
    m_shapeTransform = QTransform();
    // No shape is drawn until it is read.
    m_stencilRenderer = std::make_shared<QSvgRenderer>();
    m_shapeViewBox = QSizeF(-1, -1);
    m_shapeOutline = QPainterPath();
    m_shapeTask.start(this, [path](const std::atomic<bool>* cancel) { return readShape(path, cancel); },
                      [this](const ReadShape& read) { takeShape(read); });
    markDirty(OutlinePathsA);
    markStencilDirty();
    noteReading();
}

// Puts a finished shape in place. The path test drops a result for a shape that has been replaced
// meanwhile.
void EditorObjectImageItem::takeShape(const ReadShape& read)
{
    if (read.renderer && read.file == m_shapeFile) {
        // The renderer arrives without a thread; Qt lets such an object be drawn into the thread
        // that makes this call, so this has to run on the item's own thread.
        read.renderer->moveToThread(thread());
        m_stencilRenderer = read.renderer;
        m_shapeOutline = read.outline;
        m_shapeViewBox = read.viewBox;
        // Marked after the renderer has been exchanged, as markStencilDirty() does nothing while
        // the stencil is invalid.
        markDirty(OutlinePathsA);
        markStencilDirty();
        if (m_decorationMode == 1)
            effectUpdate();
    }
    noteReading();
}

void EditorObjectImageItem::stopShape()
{
    if (!m_shapeTask.running())
        return;
    m_shapeTask.stop();
    noteReading();
}

bool EditorObjectImageItem::isReading() const
{
    return readsContent() || EditorObjectItem::isReading();
}

bool EditorObjectImageItem::readsContent() const
{
    return m_readWatcher != nullptr || m_shapeTask.running();
}

void EditorObjectImageItem::waitUntilRendered()
{
    EditorObjectItem::waitUntilRendered();
    // The finished signal needs an event loop, so after blocking for the result it is applied by
    // hand. takeRead() disconnects the watcher, and the signal cannot apply it twice.
    if (m_readWatcher) {
        m_readWatcher->waitForFinished();
        takeRead();
    }
    m_shapeTask.finish();
}

QImage EditorObjectImageItem::sourceImage() const
{
    return m_mode == Vector ? m_vectorRaster : m_image;
}

// The proportions that setRect() and fitToNaturalAspect() keep: the view size of a drawing, the
// pixel size of a bitmap.
QSizeF EditorObjectImageItem::naturalSize() const
{
    if (m_mode == Vector)
        return m_vector->viewSize();
    return QSizeF(m_image.size());
}

// Receives the colour-filtered picture. The mask is applied after the filter, and the traced
// outline is marked because the mask can change the alpha it was traced from.
void EditorObjectImageItem::onImageUpdated(const QImage& image)
{
    m_scaledCache.clear();
    m_displayImage = applyMask(image);
    markDirty(OutlinePathsA);
    update();
}

// Derived pictures

QImage EditorObjectImageItem::applyMask(const QImage& image)
{
    // Masks exist for bitmaps alone; a drawing passes through unchanged.
    if (m_mode == Vector)
        return image;
    markDirty(LongShadowCaches);
    if (!m_useMask || m_mask.isEmpty() || image.isNull())
        return image;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage destination(source.size(), QImage::Format_ARGB32_Premultiplied);
    // When memory for the result is short, the unmasked picture is shown instead of none.
    if (destination.isNull())
        return image;
    destination.fill(Qt::transparent);
    // The map carries the address of source, not a copy, so source has to stay alive until
    // applyMask() returns.
    const QVariantMap parameters{
            {QStringLiteral("parameters"), m_mask},
            {QStringLiteral("sourceImagePtr"), imagePointerVariant(&source)},
    };
    FilterMaskWorker worker;
    return worker.applyMask(destination, parameters);
}

void EditorObjectImageItem::rebuildDisplayImage()
{
    const QImage source = m_mode == Vector ? m_vectorRaster : m_image;
    // A first picture, or one of another size, is shown unfiltered until the engine answers. With
    // an unchanged size the old filtered picture stays meanwhile, so the colours do not flash back
    // on a small change.
    if (m_displayImage.isNull() || m_displayImage.size() != source.size()) {
        m_scaledCache.clear();
        m_displayImage = applyMask(source);
    }
    m_scaledCache.clear();
    if (m_useFilterColor && !source.isNull()) {
        EditorObjectFilterEngine* engine = filterEngine();
        engine->setSettings(QStringLiteral("color"), m_filterColor);
        // Forced, because the settings may have changed while the picture has not.
        engine->request(source, true);
    } else {
        m_displayImage = applyMask(source);
    }
    markDirty(OutlinePathsA);
}

// Clears the size along with the raster: paintFill() compares it with the size to paint and so
// makes a new raster at the next full repaint.
void EditorObjectImageItem::dropVectorRaster()
{
    m_vectorRaster = QImage();
    m_rasterSize = QSizeF();
    m_rasterScale = 0.0;
}

void EditorObjectImageItem::rasterizeVector(bool force)
{
    // Draws the vector into m_vectorRaster at the size in m_rasterSize, which paintFill() sets.
    // Without force an existing raster for the same view scale is kept. A negative side, from a
    // mirrored box, counts by its length.
    if (m_mode != Vector)
        return;
    const double s = viewScale();
    const double w = std::abs(m_rasterSize.width());
    const double h = std::abs(m_rasterSize.height());
    // The sides stay in double until shrunk: a stored size can be anything, and an int cast of
    // one beyond the int range is undefined.
    double sideW = 1.0;
    double sideH = 1.0;
    bool smooth = false;
    // In a reduced view the raster is made at the reduced size: 1000 x 500 at scale 0.5 gives 500
    // x 250. At 1 and above the full size is used, and m_rasterScale is 0 to mark that.
    if (s > 0.0 && s < 1.0) {
        if (qFuzzyCompare(s, m_rasterScale) && !force && !m_vectorRaster.isNull())
            return;
        m_rasterScale = s;
        sideW = std::ceil(w * s);
        sideH = std::ceil(h * s);
        smooth = true;
    } else {
        if (m_rasterScale == 0.0 && !force && !m_vectorRaster.isNull())
            return;
        m_rasterScale = 0.0;
        sideW = std::round(w);
        sideH = std::round(h);
    }
    // Infinite and undefined sides become 1, and no side drops below 1, since an image needs at
    // least one pixel each way.
    sideW = std::isfinite(sideW) ? std::max(1.0, sideW) : 1.0;
    sideH = std::isfinite(sideH) ? std::max(1.0, sideH) : 1.0;
    // A drawing of absurd size is rastered smaller rather than taking gigabytes.
    const double pixels = sideW * sideH;
    double shrink = 1.0;
    // The root spreads the reduction evenly over both sides: four times too many pixels halve each
    // side. The side limits below may shrink further, and one common factor keeps the proportions.
    if (pixels > double(MaxRasterPixels))
        shrink = std::sqrt(double(MaxRasterPixels) / pixels);
    shrink = std::min({shrink, double(MaxRasterSide) / sideW, double(MaxRasterSide) / sideH});
    if (shrink < 1.0) {
        sideW = std::max(1.0, std::floor(sideW * shrink));
        sideH = std::max(1.0, std::floor(sideH * shrink));
    }
    // The cast comes after the limits, when both values fit an int.
    const QSize size{int(sideW), int(sideH)};

    QImage raster(size, QImage::Format_ARGB32_Premultiplied);
    // On a failed allocation the old raster goes too, so the display picture does not show a
    // drawing of another size.
    if (raster.isNull()) {
        m_vectorRaster = QImage();
        rebuildDisplayImage();
        return;
    }
    raster.fill(Qt::transparent);
    {
        QPainter painter(&raster);
        if (smooth)
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The distortion is drawn into the raster, so paintFill() places a drawing without
        // distorting it again, and a changed distortion needs a new raster.
        if (isDistorted())
            painter.setTransform(distortionTransform(QRectF(0, 0, size.width(), size.height())), true);
        m_vector->render(&painter, QRectF());
    }
    m_vectorRaster = raster;
    rebuildDisplayImage();
}

// Decoration, fill, filter and mask

bool EditorObjectImageItem::stencilValid() const
{
    // The stencil counts in shape mode, with a file named and readable; paintFill() draws the
    // picture uncut otherwise.
    return m_decorationMode == 1 && !m_shapeFile.isEmpty() && m_stencilRenderer->isValid();
}

// Does nothing unless a stencil is in effect, so callers change mode, renderer or transform first
// and call this afterwards.
void EditorObjectImageItem::markStencilDirty()
{
    if (stencilValid())
        markDirty(OutlinePathsB | LongShadowCaches | EmbossImage);
}

// For changes that alter the silhouette. The scene is told before the effect geometry moves the
// bounds, then the effect pictures made from the old silhouette are dropped.
void EditorObjectImageItem::effectUpdate()
{
    prepareGeometryChange();
    updateEffectGeometry();
    markDirty(ShadowImage | LongShadowCaches | InnerGlowImage | InnerShadowImage | EmbossImage);
    update();
}

void EditorObjectImageItem::setDecorationMode(int mode)
{
    if (mode == m_decorationMode)
        return;
    markDirty(OutlinePathsB);
    m_decorationMode = mode;
    markStencilDirty();
    effectUpdate();
}

void EditorObjectImageItem::setClipType(int type)
{
    // Clips, stencils and their settings apply to bitmaps; for a drawing the setters leave the
    // stored values alone.
    if (m_mode == Vector)
        return;
    markDirty(OutlinePathsB);
    m_clipType = type;
    // In shape mode the clip is stored but not visible, so no effect is rebuilt for it.
    if (m_decorationMode == 0)
        effectUpdate();
}

void EditorObjectImageItem::setRoundAmount(int amount)
{
    if (m_mode == Vector)
        return;
    m_roundAmount = amount;
    markDirty(OutlinePathsB);
    if (m_decorationMode == 0)
        effectUpdate();
}

void EditorObjectImageItem::setShapeFile(const QString& path)
{
    if (m_mode == Vector || path == m_shapeFile)
        return;
    // A shape read still running would otherwise be left to finish for a shape no longer wanted.
    stopShape();
    m_shapeFile = path;
    m_shapeTransform = QTransform();
    // Read through the bounded reader: the renderer would open a FIFO or a device itself.
    const QByteArray bytes = path.isEmpty() ? QByteArray() : SvgShape::readBoundedFile(path);
    // A renderer shared with a copy stays the copy's.
    m_stencilRenderer = std::make_shared<QSvgRenderer>();
    // Pictures the SVG refers to by file are removed before the renderer sees the text.
    SvgGuard::load(*m_stencilRenderer,
                   EditorObjectImageVector::withoutExternalImages(EditorObjectImageVector::inflatedSvg(bytes)));
    m_shapeViewBox = bytes.isNull() ? QSizeF(-1, -1) : SvgShape::readData(bytes, m_shapeOutline);
    if (bytes.isNull())
        m_shapeOutline = QPainterPath();
    markDirty(OutlinePathsA);
    markStencilDirty();
    if (m_decorationMode == 1)
        effectUpdate();
}

void EditorObjectImageItem::setShapeStretch(bool stretch)
{
    if (m_mode == Vector || stretch == m_shapeStretch)
        return;
    m_shapeStretch = stretch;
    markStencilDirty();
    if (m_decorationMode == 1)
        effectUpdate();
}

void EditorObjectImageItem::setShapeMargin(int margin)
{
    if (m_mode == Vector || margin == m_shapeMargin)
        return;
    m_shapeMargin = margin;
    markStencilDirty();
    if (m_decorationMode == 1)
        effectUpdate();
}

// Flips add up in the transform, so flipping twice the same way leads back to where it started.
// Shape flips are independent of the picture's own flip().
void EditorObjectImageItem::flipShape(bool horizontal)
{
    m_shapeTransform.scale(horizontal ? -1.0 : 1.0, horizontal ? 1.0 : -1.0);
    markStencilDirty();
    if (m_decorationMode == 1)
        effectUpdate();
}

void EditorObjectImageItem::setFillBrush(const CoBrush& brush)
{
    if (!(m_fillBrush != brush))
        return;
    m_fillBrush = brush;
    // While the fill is off the new brush has no visible effect; switching it on marks the shadow
    // and repaints.
    if (m_fillBrushEnabled) {
        markDirty(ShadowImage);
        update();
    }
}

void EditorObjectImageItem::setFillBrushEnabled(bool enabled)
{
    if (enabled == m_fillBrushEnabled)
        return;
    m_fillBrushEnabled = enabled;
    markDirty(ShadowImage);
    update();
}

void EditorObjectImageItem::setFilterColor(const QVariantMap& parameters)
{
    // The parameters are kept even when the filter is off; rebuildDisplayImage() then just applies
    // the mask again.
    m_filterColor = parameters;
    rebuildDisplayImage();
    update();
}

void EditorObjectImageItem::setUseFilterColor(bool use)
{
    m_useFilterColor = use;
    rebuildDisplayImage();
    update();
}

void EditorObjectImageItem::setMask(const QVariantMap& mask)
{
    if (sameMaps(mask, m_mask))
        return;
    m_mask = mask;
    rebuildDisplayImage();
    markDirty(OutlinePathsA);
    update();
}

void EditorObjectImageItem::setUseMask(bool use)
{
    if (use == m_useMask)
        return;
    m_useMask = use;
    rebuildDisplayImage();
    markDirty(OutlinePathsA);
    update();
}

void EditorObjectImageItem::setKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspectRatio)
        return;
    m_keepAspectRatio = keep;
    // Switching the option on adjusts the box at once. A distorted object is left alone, as its
    // corners no longer follow the picture's proportions.
    if (keep && !isDistortionEnabled())
        fitToNaturalAspect(false);
    update();
}

void EditorObjectImageItem::setBmpAntiAlias(bool on)
{
    if (on == m_bmpAntiAlias)
        return;
    m_bmpAntiAlias = on;
    update();
}

// Sizes

void EditorObjectImageItem::setImageSize(const QSizeF& size, Qt::AspectRatioMode aspectMode)
{
    if (m_mode == Vector)
        return;
    // Sizes the box around the item's origin. A picture of 400 x 200 fitted into 100 x 100 with
    // the aspect ratio kept gives 100 x 50, so the rectangle (-50, -25, 100, 50).
    QSizeF s(m_image.size());
    s.scale(size, aspectMode);
    setRect(QRectF(-s.width() / 2.0, -s.height() / 2.0, s.width(), s.height()));
}

void EditorObjectImageItem::setImageScale(double factor)
{
    if (m_mode == Vector)
        return;
    const QSizeF s = QSizeF(m_image.size()) * factor;
    setRect(QRectF(-s.width() / 2.0, -s.height() / 2.0, s.width(), s.height()));
}

double EditorObjectImageItem::imageScale() const
{
    if (m_mode == Vector)
        return 1.0;
    // Compares areas, so unequal scaling of the sides gives their geometric mean: 400 x 200 pixels
    // shown in 200 x 100 give the root of 20000 / 80000, or 0.5. Without pixels the answer is 1
    // rather than a division by zero.
    const double pixels = double(m_image.width()) * double(m_image.height());
    if (pixels < 1.0)
        return 1.0;
    const QRectF r = rect();
    return std::sqrt(std::abs(r.width() * r.height()) / pixels);
}

void EditorObjectImageItem::fitToNaturalAspect(bool tolerant)
{
    const QSizeF natural = naturalSize();
    const QRectF current = rect();
    if (natural.isEmpty() || current.isEmpty())
        return;
    // The tolerant form accepts less than 10 percent deviation. Against a natural ratio of 2, a
    // box of 2.1 is off by 0.05 and is corrected; one of 2.3 is off by 0.15, so the box stays and
    // the option is switched off instead.
    if (tolerant) {
        const double ratio = std::abs(current.width() / current.height());
        const double naturalRatio = std::abs(natural.width() / natural.height());
        if (std::abs(1.0 - ratio / naturalRatio) >= 0.1) {
            m_keepAspectRatio = false;
            return;
        }
    }
    QSizeF fitted = natural;
    // The fitted size stays inside the current box and keeps its centre, so the object does not
    // grow.
    fitted.scale(current.normalized().size(), Qt::KeepAspectRatio);
    const QPointF c = current.center();
    setRectAnchored(QRectF(c.x() - fitted.width() / 2.0, c.y() - fitted.height() / 2.0, fitted.width(),
                           fitted.height()));
}

// Geometry

QPainterPath EditorObjectImageItem::clipPath(const QRectF& r) const
{
    QPainterPath path;
    // An empty path stands for no clip, both here in shape mode and for the type without one.
    // Callers test for that instead of looking at the type.
    if (m_decorationMode != 0)
        return path;
    const double side = std::min(r.width(), r.height());
    if (m_clipType == RoundClip && m_roundAmount > 0) {
        // An amount of 100 gives a radius of half the shorter side. The default 20 on a side of
        // 100 gives 10.
        const double radius = m_roundAmount * side / 200.0;
        path.addRoundedRect(r, radius, radius, Qt::AbsoluteSize);
    } else if (m_clipType == CircleClip) {
        const QPointF c = r.center();
        path.addEllipse(QRectF(c.x() - side / 2.0, c.y() - side / 2.0, side, side));
    } else if (m_clipType == EllipseClip) {
        path.addEllipse(r);
    }
    return path;
}

// The box of the stencil around the origin, so r is expected to be centred there. Without
// stretching, 200 x 100 becomes a square of 100; a margin of 40 then takes 100 * 40 / 400 = 10 off
// each edge, leaving 80 x 80.
QRectF EditorObjectImageItem::stencilRect(const QRectF& r) const
{
    QRectF s = r;
    if (!m_shapeStretch) {
        const double side = std::min(r.width(), r.height());
        s = QRectF(-side / 2.0, -side / 2.0, side, side);
    }
    const double dx = s.width() * m_shapeMargin / 400.0;
    const double dy = s.height() * m_shapeMargin / 400.0;
    return s.adjusted(dx, dy, -dx, -dy);
}

// The outline of the stencil or the clip, centred on the origin in both cases. The shape's own
// flip is applied after scaling, just as paintFill() does for the drawn stencil, so both stay
// aligned.
QPainterPath EditorObjectImageItem::decorationPath(const QRectF& r) const
{
    if (m_decorationMode == 1) {
        if (m_shapeViewBox.width() <= 0 || m_shapeViewBox.height() <= 0)
            return {};
        const QRectF s = stencilRect(r);
        QTransform t;
        t.scale(s.width() / m_shapeViewBox.width(), s.height() / m_shapeViewBox.height());
        t.translate(-m_shapeViewBox.width() / 2.0, -m_shapeViewBox.height() / 2.0);
        return m_shapeTransform.map(t.map(m_shapeOutline));
    }
    const QPainterPath clip = clipPath(r);
    if (clip.isEmpty())
        return {};
    return clip.translated(-r.center());
}

bool EditorObjectImageItem::hasActiveDecoration(const QRectF& r) const
{
    // True even for a shape that could not be read; contentPath() then gets an empty path and
    // falls back to the traced picture.
    if (m_decorationMode == 1)
        return true;
    return !clipPath(r).isEmpty();
}

// Traces the alpha of the display picture when the cache is marked or the picture has another
// size. The path is in picture pixels, and callers scale it to the box.
QPainterPath EditorObjectImageItem::tracedOutline() const
{
    auto* self = const_cast<EditorObjectImageItem*>(this);
    EffectPathCache& cache = self->outline().pathsA;
    if (cache.dirty || cache.rect.size() != QSizeF(m_displayImage.size())) {
        const QPainterPath traced = alphaOutlinePath(m_displayImage);
        cache.store({traced}, QRectF(QPointF(0, 0), QSizeF(m_displayImage.size())));
        // The outline band is built from this path, so it has to be made again after a new
        // tracing.
        self->markDirty(OutlinePathsB);
    }
    return cache.paths.isEmpty() ? QPainterPath() : cache.paths.first();
}

// A box dragged past its opposite edge keeps negative sides. This mirrors about the centre of the
// normalised box: for a raw box from 100 to 0, x = 10 goes to 90. An upright box gives the
// identity.
QTransform EditorObjectImageItem::rectMirror(const QRectF& r) const
{
    const QRectF raw = rect();
    const bool mx = raw.left() > raw.right();
    const bool my = raw.top() > raw.bottom();
    QTransform t;
    if (!mx && !my)
        return t;
    t.translate(r.center().x(), r.center().y());
    t.scale(mx ? -1.0 : 1.0, my ? -1.0 : 1.0);
    t.translate(-r.center().x(), -r.center().y());
    return t;
}

QPainterPath EditorObjectImageItem::contentPath(const QRectF& r, bool toItem) const
{
    QPainterPath path;
    // The silhouette comes from the first source that has one: the drawing's own path, then the
    // clip or shape of a bitmap, then the traced picture. An SVG is left out of the tracing, so
    // without a path of its own it has no silhouette.
    if (m_mode == Vector) {
        const EffectPathCache& cache = outline().pathsA;
        if (!cache.paths.isEmpty())
            path = fitCentred(cache.paths.first(), cache.rect.size(), r.size());
    } else if (hasActiveDecoration(r)) {
        path = decorationPath(QRectF(-r.width() / 2.0, -r.height() / 2.0, r.width(), r.height()));
    }
    if (path.isEmpty() && !m_displayImage.isNull() && !(m_mode == Vector && m_vector->kind() == EditorObjectImageVector::Svg))
        path = fitCentred(tracedOutline(), QSizeF(m_displayImage.size()), r.size());
    // Without toItem the path stays centred on the origin, without flip or distortion, as the
    // inner effects use it. With it the order matters: the flip works about the origin and comes
    // before the move, the distortion needs item coordinates, and the mirroring of an inverted box
    // comes last.
    if (toItem && !path.isEmpty()) {
        if (!m_flipTransform.isIdentity())
            path = m_flipTransform.map(path);
        path.translate(r.center());
        if (isDistorted())
            path = distortionTransform(r).map(path);
        path = rectMirror(r).map(path);
    }
    return path;
}

double EditorObjectImageItem::outlineWidth() const
{
    return hasOutline() ? outline().effectiveWidth(rect().normalized().size()) : 0.0;
}

QPainterPath EditorObjectImageItem::outlinePath(const QPainterPath& path, const QRectF& r) const
{
    // Returns the path itself when there is no outline, so callers can use the result as the full
    // silhouette either way.
    if (!hasOutline())
        return path;
    auto* self = const_cast<EditorObjectImageItem*>(this);
    EffectPathCache& cache = self->outline().pathsB;
    // A band of the same size is moved rather than built again: cached around (50, 50) and asked
    // for around (60, 50), it is shifted by 10. Changes of the path itself must mark
    // OutlinePathsB, since the path is not compared.
    if (!cache.dirty && !cache.paths.isEmpty() && cache.rect.size() == r.size())
        return cache.paths.first().translated(r.center() - cache.rect.center());
    const double w = outline().effectiveWidth(r.size());
    const QPainterPath band = pathToOutline(path, w / 2.0, std::min(r.width(), r.height()));
    cache.store({band}, r);
    return band;
}

// Overrides

void EditorObjectImageItem::updateEffectGeometry()
{
    const QRectF r = rect().normalized();
    updateEffectGeometryFor(std::min(r.width(), r.height()), 0.0);
}

QString EditorObjectImageItem::title() const
{
    return m_sticker.isEmpty() ? tr("object/image") : tr("object/sticker");
}

QImage EditorObjectImageItem::titleImage(const QSize& size) const
{
    QImage thumb(size, QImage::Format_ARGB32_Premultiplied);
    if (thumb.isNull())
        return thumb;
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_mode == Vector) {
        const QSizeF natural = naturalSize();
        if (natural.isEmpty())
            return thumb;
        // A drawing is fitted whole into the thumbnail; the bitmap below takes the larger factor
        // and fills it. A picture of 200 x 100 in 50 x 50 is scaled by 0.5 to 100 x 50 and drawn
        // from x = -25, losing both ends.
        const double scale = std::min(size.width() / natural.width(), size.height() / natural.height());
        const QSizeF s = natural * scale;
        m_vector->render(&painter, QRectF((size.width() - s.width()) / 2.0, (size.height() - s.height()) / 2.0,
                                          s.width(), s.height()));
        return thumb;
    }
    if (m_image.isNull())
        return thumb;
    const double scale = std::max(double(size.width()) / m_image.width(), double(size.height()) / m_image.height());
    const QSizeF s = QSizeF(m_image.size()) * scale;
    painter.drawImage(QRectF((size.width() - s.width()) / 2.0, (size.height() - s.height()) / 2.0, s.width(),
                             s.height()),
                      m_image);
    return thumb;
}

bool EditorObjectImageItem::hasContent() const
{
    // A drawing is judged by its stored source, so an object whose drawing is still being read
    // already counts as having content.
    if (m_mode == Bitmap)
        return !m_image.isNull();
    return !m_sticker.isEmpty() || !m_svgData.isEmpty() || !m_emfData.isEmpty();
}

bool EditorObjectImageItem::allowsFreeAspect() const
{
    return !(m_keepAspectRatio && !isDistortionEnabled());
}

void EditorObjectImageItem::setRect(const QRectF& r, Qt::Alignment fixedSides)
{
    QRectF target = r;
    const QSizeF natural = naturalSize();
    // The ratio is skipped while there is no natural size, for instance during a read, and the box
    // is taken as given.
    if (m_keepAspectRatio && !isDistortionEnabled() && !natural.isEmpty())
        target = fitAspectRatio(r, fixedSides, natural.width(), natural.height());
    EditorObjectItem::setRect(target, fixedSides);
}

QRectF EditorObjectImageItem::sceneBoundsOf(const QRectF& r) const
{
    const QRectF n = r.normalized();
    const double m = std::min(n.width(), n.height()) / 2.0;
    const double e = outlineExtent();
    if (useBackground())
        return mapToScene(expandedQuadPercent(n, marginTop(), marginBottom(), marginLeft(), marginRight(), m, e))
                .boundingRect();
    // Without a background the bounds follow the real silhouette, grown by the half of the outline
    // that lies outside it. An empty silhouette falls through to the base class.
    if (hasOutline()) {
        const QPainterPath silhouette = shape(QSizeF());
        if (!silhouette.isEmpty())
            return mapToScene(silhouette).boundingRect().adjusted(-e, -e, e, e);
    }
    return EditorObjectItem::sceneBoundsOf(r);
}

// Flips collect in a transform about the picture's centre. The traced path stays valid, as
// contentPath() applies the flip afterwards; the band made from the flipped path does not.
void EditorObjectImageItem::flip(bool horizontal)
{
    m_flipTransform.scale(horizontal ? -1.0 : 1.0, horizontal ? 1.0 : -1.0);
    markDirty(OutlinePathsB);
    update();
}

void EditorObjectImageItem::resetFlip()
{
    m_flipTransform = QTransform();
    markDirty(OutlinePathsB);
    update();
}

QPainterPath EditorObjectImageItem::backgroundShape(const QSizeF& minimumSize) const
{
    Q_UNUSED(minimumSize)
    if (!useBackground())
        return {};
    const QRectF r = rect().normalized();
    const double m = std::min(r.width(), r.height()) / 2.0;
    QPainterPath path;
    // The margins are laid around the upright box and mirrored afterwards, so they end up on the
    // same side of the picture as when painted.
    path.addPolygon(rectMirror(r).map(
            expandedQuadPercent(r, marginTop(), marginBottom(), marginLeft(), marginRight(), m, outlineExtent())));
    path.closeSubpath();
    return path;
}

QPainterPath EditorObjectImageItem::shape(const QSizeF& minimumSize) const
{
    if (hasOutline()) {
        const QRectF r = rect().normalized();
        // A drawing or a plain bitmap answers with its silhouette as it is. A clipped or shaped
        // bitmap is widened to the minimum size first, which keeps tiny objects within reach of
        // the mouse.
        if (m_mode == Vector || !hasActiveDecoration(r)) {
            const QPainterPath silhouette = contentPath(r, true);
            if (!silhouette.isEmpty())
                return silhouette;
        } else {
            const QRectF wide = widenedRect(minimumSize).normalized();
            QPainterPath path = decorationPath(QRectF(-wide.width() / 2.0, -wide.height() / 2.0, wide.width(),
                                                      wide.height()));
            if (!path.isEmpty())
                return rectMirror(r).map(path.translated(wide.center()));
        }
    }
    return EditorObjectItem::shape(minimumSize);
}

double EditorObjectImageItem::outlineExtent() const
{
    return outlineWidth() / 2.0;
}

bool EditorObjectImageItem::contains(const QPointF& point, const QSizeF& minimumSize) const
{
    // Hits are tested against the box with its margins, not the silhouette, so clicks on
    // transparent parts of the picture count too.
    const QRectF r = widenedRect(minimumSize).normalized();
    const double m = useBackground() ? std::min(r.width(), r.height()) / 2.0 : 0.0;
    const double top = useBackground() ? marginTop() : 0.0;
    const double bottom = useBackground() ? marginBottom() : 0.0;
    const double left = useBackground() ? marginLeft() : 0.0;
    const double right = useBackground() ? marginRight() : 0.0;
    const QPolygonF quad = rectMirror(r).map(expandedQuadPercent(r, top, bottom, left, right, m, outlineExtent()));
    return quad.containsPoint(point, Qt::OddEvenFill);
}

QRectF EditorObjectImageItem::contentBounds(const QRectF& r, int mode) const
{
    QRectF bounds = r;
    const QRectF n = r.normalized();
    const double m = std::min(n.width(), n.height()) / 2.0;
    const double e = outlineExtent();
    // Bit 2 of mode adds the background margins and bit 1 the outline; the outer shadow is added
    // whatever the mode.
    if ((mode & 2) && useBackground()) {
        bounds = expandedQuadUniform(r, marginTop(), marginBottom(), marginLeft(), marginRight(), m, e).boundingRect();
        const QPointF c = r.center();
        // The box is made symmetric about the centre of r. For r from 0 to 100 with 20 added on
        // the left, the reaches are 70 and 50; the larger one is used on both sides, giving -20 to
        // 120.
        const double dx = std::max(c.x() - bounds.left(), bounds.right() - c.x());
        const double dy = std::max(c.y() - bounds.top(), bounds.bottom() - c.y());
        bounds = QRectF(c.x() - dx, c.y() - dy, 2 * dx, 2 * dy);
    }
    if ((mode & 1) && hasOutline()) {
        // A mirrored box has negative sides, and the signs have to follow so that it grows instead
        // of shrinking.
        const double sx = bounds.width() < 0 ? -e : e;
        const double sy = bounds.height() < 0 ? -e : e;
        bounds.adjust(-sx, -sy, sx, sy);
    }
    if (shadowMode() == OuterShadow) {
        const double length = std::max(0.0, shadow().outerLengthEffective) + 1.0;
        bounds = bounds.normalized().adjusted(-length, -length, length, length);
    }
    return bounds;
}

EditorObjectImageItem* EditorObjectImageItem::clone() const
{
    auto* copy = new EditorObjectImageItem;
    // The copy takes the converted metafile and the drawing already read along instead of reading
    // them again (a drawing's pictures decode slowly); one still being read it waits for too.
    copy->m_preparedEmf = m_preparedEmf;
    // The renderer is shared, not duplicated. That works because setShapeFile() and takeShape()
    // replace the pointer and do not load into the existing renderer.
    if (!m_shapeTask.running()) {
        // The shape already read is drawn by the copy too; one still being read it reads itself.
        copy->m_shapeFile = m_shapeFile;
        copy->m_stencilRenderer = m_stencilRenderer;
        copy->m_shapeOutline = m_shapeOutline;
        copy->m_shapeViewBox = m_shapeViewBox;
    }
    // Offers the running read to the copy. readVectorLater() accepts it if the copy asks for the
    // same bytes.
    if (m_readWatcher) {
        copy->m_followFuture = m_readWatcher->future();
        copy->m_followHold = m_readHold;
        copy->m_followBytes = m_readBytes;
    } else if (m_vector->kind() != EditorObjectImageVector::None) {
        copy->m_pendingDrawing = m_vector->drawing();
        // An SVG's silhouette is already in the cache and goes along, with the flag set even if it
        // is empty, so that the copy does not trace it again.
        if (m_vector->kind() == EditorObjectImageVector::Svg) {
            copy->m_pendingSilhouette = outline().pathsA.paths.value(0);
            copy->m_hasPendingSilhouette = true;
        }
    }
    // The copy loads from the saved map, and the loaders pick up what was placed in its fields
    // above.
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    // Whatever the load did not use is removed, so it cannot be mistaken for the result of a later
    // load.
    copy->m_pendingDrawing.reset();
    copy->m_pendingSilhouette = QPainterPath();
    copy->m_hasPendingSilhouette = false;
    copy->m_followHold.reset();
    copy->m_followFuture = QFuture<ReadDrawing>();
    copy->m_followBytes.clear();
    // The copy shows at once, even while its colour filter is still running.
    copy->m_displayImage = m_displayImage;
    copy->m_scaledCache.clear();
    // The raster is passed on with its size and scale, so the copy's first repaint finds it up to
    // date. A copy that is still reading has no drawing the raster could belong to.
    if (m_mode == Vector && copy->m_mode == Vector && !copy->readsContent()) {
        copy->m_vectorRaster = m_vectorRaster;
        copy->m_rasterSize = m_rasterSize;
        copy->m_rasterScale = m_rasterScale;
    }
    return copy;
}

void EditorObjectImageItem::onRectChanged(const QRectF& r)
{
    Q_UNUSED(r)
    if (!m_shapeStretch)
        markStencilDirty();
    // The raster of a drawing is not listed, as paintFill() notices a new size by itself.
    markDirty(ShadowImage | LongShadowCaches | InnerGlowImage | InnerShadowImage | EmbossImage);
    updateEffectGeometry();
}

void EditorObjectImageItem::onRotationChanged(int degrees)
{
    Q_UNUSED(degrees)
    if (shadowMode() == DropShadow || shadowMode() == LongShadow) {
        markDirty(LongShadowCaches);
        updateEffectGeometry();
    }
}

void EditorObjectImageItem::onDistortionChanged(bool enabledSwitched)
{
    prepareGeometryChange();
    // The distortion is part of the raster, so the size is cleared to force a new one although the
    // box may be unchanged.
    m_rasterSize = QSizeF();
    markStencilDirty();
    markDirty(ShadowImage | LongShadowCaches | InnerGlowImage | InnerShadowImage | EmbossImage);
    // When the distortion is switched off the ratio counts again. The tolerant form is used, so a
    // box that has moved far from the natural ratio is not squeezed back.
    if (enabledSwitched && m_keepAspectRatio && !isDistortionEnabled())
        fitToNaturalAspect(true);
    updateEffectGeometry();
    update();
}

void EditorObjectImageItem::outlineChanged(int code)
{
    // For the other codes the band is kept, as it depends on the silhouette and the width but not
    // on the brush.
    if (code == 1 || code == 4)
        markDirty(OutlinePathsB);
    EditorObjectItem::outlineChanged(code);
}

// Painting

void EditorObjectImageItem::paintContent(QPainter* painter, const QRectF& r, const QRectF& exposed)
{
    Q_UNUSED(exposed)
    const bool outlined = hasOutline();
    // The fast mode draws picture and outline and leaves out inner effects and the long shadow.
    if (isFastMode()) {
        paintFill(painter, r, false);
        if (outlined)
            paintOutline(painter, r, false);
        return;
    }
    // One inner effect at most, by priority. Without an outline it lies over the painted
    // picture; with one it brings a fresh copy of the picture, so it never covers the outline.
    if (!outlined)
        paintFill(painter, r, false);
    if (innerGlow().enabled)
        paintInnerGlow(painter, r);
    else if (emboss().enabled)
        paintEmboss(painter, r);
    else if (innerShadow().enabled)
        paintInnerShadow(painter, r);
    else if (outlined)
        paintFill(painter, r, false);
    if (outlined)
        paintOutline(painter, r, false);
    // Painted last although it lies behind: it is composed under the pixels already there.
    if (shadowMode() == LongShadow)
        paintLongShadow(painter, r);
}

QImage EditorObjectImageItem::renderFill(const QRectF& r, const QSize& size, double divisor)
{
    // A picture of the fill at 1/divisor, with the centre of r on the centre of the image. That is
    // the same placement the emboss relief uses, so light and colours line up.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(1.0 / divisor, 1.0 / divisor);
    p.translate(-r.center());
    paintFill(&p, r, false);
    return image;
}

namespace {

// The side of an inner effect's picture for its content reaching from the centre: at least 10.
int innerEffectSide(double length)
{
    // Tested before the cast, as an int cannot hold such values. Otherwise the length is rounded
    // up: 12.2 gives 13, while 3 is raised to 10.
    if (!std::isfinite(length) || length > 1.0e6)
        return 10;
    return std::max(10, int(std::ceil(length)));
}

} // namespace

void EditorObjectImageItem::paintInnerGlow(QPainter* painter, const QRectF& r)
{
    // The effect is drawn at 1/d of the size and enlarged when painted, which keeps large objects
    // affordable.
    const int d = std::max(1, innerGlow().renderDivisor(r));
    const double reference = std::min(r.width(), r.height());
    // Stroke and blur are percentages of the shorter side: on a side of 200 a length of 50 gives w
    // = 30, and a radius of 20 gives b = 24.
    const double w = 0.3 * reference * innerGlow().length / 100.0;
    const double b = 0.6 * reference * innerGlow().radius / 100.0;
    const QPainterPath path = contentPath(r, false);
    const QRectF bounds = path.boundingRect();
    // The image is centred on the origin, not on the path, so a path off to one side needs room
    // for twice its offset. A centred path 100 wide with b = 24 and d = 2 needs 50 + 24 = 74
    // pixels.
    const QSize size(innerEffectSide(bounds.width() / d + 2.0 * b / d + 2.0 * std::abs(bounds.center().x())),
                     innerEffectSide(bounds.height() / d + 2.0 * b / d + 2.0 * std::abs(bounds.center().y())));
    const QImage& image = innerEffectImage(innerGlow().image, size, innerGlow().color, centredPlace(size, d),
                                           [&] { return path; }, w, QPainter::Antialiasing, innerGlow().radius,
                                           b / d);
    paintEffectImage(painter, r, image, QPointF(0, 0), 100, d);
}

void EditorObjectImageItem::paintInnerShadow(QPainter* painter, const QRectF& r)
{
    const int d = std::max(1, innerShadow().renderDivisor(r));
    const double reference = std::min(r.width(), r.height());
    // Already in pixels of the reduced image: a side of 200, a radius of 20 and d = 2 give 12. So
    // h is not divided again for the size or the blur.
    const double h = 0.6 * reference * innerShadow().radius / 100.0 / d;
    const QPainterPath path = contentPath(r, false);
    const QRectF bounds = path.boundingRect();
    const QSize size(innerEffectSide(bounds.width() / d + 2.0 * h + 2.0 * std::abs(bounds.center().x())),
                     innerEffectSide(bounds.height() / d + 2.0 * h + 2.0 * std::abs(bounds.center().y())));
    const QImage& image = innerEffectImage(innerShadow().image, size, innerShadow().color, centredPlace(size, d),
                                           [&] { return path; }, 0.0, QPainter::Antialiasing, innerShadow().radius,
                                           h);
    paintEffectImage(painter, r, image, innerShadowOffset(h), 100, d);
}

EditorObjectItem::EmbossRelief EditorObjectImageItem::embossRelief(const QRectF& r)
{
    EmbossRelief relief;
    // Just a fill other than a pattern is reduced. A picture or a pattern is rendered at full
    // size, since it would lose its detail when enlarged again.
    const bool divided = m_fillBrushEnabled && m_fillBrush.type() != CoBrush::Pattern;
    relief.divisor = divided ? std::max(1, emboss().renderDivisor(r)) : 1;
    const int d = relief.divisor;
    // How far the relief reaches: a side of 200 and a length of 50 give 30. The image is larger by
    // that much on all sides, and the depth is then converted to its scale.
    const double depth = 0.3 * std::min(r.width(), r.height()) * emboss().length / 100.0;
    relief.size = QSize(innerEffectSide((r.width() + 2 * depth) / d), innerEffectSide((r.height() + 2 * depth) / d));
    relief.depth = depth / d;
    // The relief follows the silhouette at the image's scale, centred like the fill.
    relief.path = QTransform::fromScale(1.0 / d, 1.0 / d).map(contentPath(r, false));
    return relief;
}

void EditorObjectImageItem::paintEmboss(QPainter* painter, const QRectF& r)
{
    const EmbossRelief relief = embossRelief(r);
    // The fill is rendered at exactly the relief's size and divisor, because the light map is
    // applied to it pixel by pixel.
    const QImage fill = renderFill(r, relief.size, relief.divisor);
    if (fill.isNull())
        return;
    const QImage result = applyEmbossLight(fill, embossLightMap(relief), emboss().brightness);
    paintEffectImage(painter, r, result, QPointF(0, 0), emboss().opacity, relief.divisor);
}

QPainterPath EditorObjectImageItem::shadowSilhouette(const QRectF& r) const
{
    const QPainterPath silhouette = contentPath(r, true);
    return hasOutline() ? outlinePath(silhouette, r) : silhouette;
}

void EditorObjectImageItem::paintLongShadow(QPainter* painter, const QRectF& r)
{
    // Type 0 is a shadow made of extruded paths; the others are made from a picture of the
    // silhouette.
    if (longShadow().type != 0) {
        paintImageLongShadow(painter, r);
        return;
    }
    // Draws into a layer of its own, where the opacity can be applied once to the whole shadow.
    // Applied to the single faces, it would add up where they overlap.
    const auto extrude = [this, &r](QPainter* p) {
        paintExtrudedLongShadow(p, r);
        // The layer holds the shadow alone: its alpha takes the brush's opacity.
        const int o = longShadow().brush.opacity();
        // DestinationIn multiplies the layer by the alpha of the fill: an opacity of 128 keeps
        // about half. The grey itself leaves no trace. The area comes from the paths that were
        // cached by the call above.
        if (o < 255) {
            QRectF area;
            for (const QPainterPath& path : longShadow().paths.paths)
                area |= path.boundingRect();
            QColor grey(Qt::gray);
            grey.setAlpha(std::clamp(o, 0, 255));
            p->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p->fillRect(area, grey);
        }
    };
    if (paintLayerBehind(painter, QImage::Format_ARGB32_Premultiplied,
                         QPainter::Antialiasing | QPainter::SmoothPixmapTransform, extrude))
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    paintExtrudedLongShadow(painter, r);
    painter->restore();
}

void EditorObjectImageItem::paintExtrudedLongShadow(QPainter* painter, const QRectF& r)
{
    EffectPathCache& cache = longShadow().paths;
    // Rebuilt when the rectangle changed or LongShadowCaches was marked; the paths are kept in
    // item coordinates.
    if (cache.needsUpdate(r)) {
        const QPainterPath near = shadowSilhouette(r);
        // The offset has to be brought up to date before the far silhouette is derived from it.
        longShadow().updateOffset(std::min(r.width(), r.height()), r);
        const QPainterPath far = longShadowFar(near, longShadow().offset, longShadow().perspective);
        QVector<QPainterPath> paths;
        for (const QPainterPath& face : extrudePath(near, far))
            paths.append(face);
        // The far silhouette closes the end of the extrusion; the faces span the way to it from
        // the near one.
        paths.append(far);
        cache.store(paths, r);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(longShadowBrush(r, QSize(), QSizeF(0, 0), 0.0));
    for (const QPainterPath& path : cache.paths)
        painter->drawPath(path);
    painter->restore();
}

void EditorObjectImageItem::paintImageLongShadow(QPainter* painter, const QRectF& r)
{
    // These bounds are in the painter's device coordinates. An empty silhouette casts no shadow,
    // and no picture is made for it.
    const QRectF bounds = transformedBounds(shadowSilhouette(r).boundingRect(), painter->transform(), 0);
    if (bounds.isEmpty())
        return;
    paintSilhouetteLongShadow(painter, r, bounds);
}

void EditorObjectImageItem::paintFill(QPainter* painter, const QRectF& r, bool forEffect)
{
    // The picture is drawn around the origin after moving the painter to the centre of r, so flips
    // and stencil transforms turn about the picture's middle.
    const QRectF r0(-r.width() / 2.0, -r.height() / 2.0, r.width(), r.height());
    if (m_mode == Vector) {
        painter->save();
        painter->translate(r.center());
        if (!m_flipTransform.isIdentity())
            painter->setTransform(m_flipTransform, true);
        // In fast mode the raster at hand is stretched to the new box instead of being drawn
        // again, which keeps dragging smooth.
        if (!isFastMode()) {
            const bool changed = !(qFuzzyCompare(r0.width(), m_rasterSize.width()) &&
                                   qFuzzyCompare(r0.height(), m_rasterSize.height()));
            // The new size is noted before rastering, since rasterizeVector() takes its dimensions
            // from it. Without a change it still checks the view scale.
            if (changed) {
                m_rasterSize = r0.size();
                m_rasterScale = 0.0;
            }
            rasterizeVector(changed);
        }
        painter->setRenderHint(QPainter::Antialiasing);
        if (forEffect) {
            // For an effect the alpha is written as grey over whatever is there, and no fill is
            // applied.
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            painter->drawImage(r0, alphaAsGrey(m_displayImage));
        } else {
            painter->drawImage(r0, m_displayImage);
            if (m_fillBrushEnabled) {
                // SourceIn keeps the alpha of the drawing and replaces its colours, so the drawing
                // appears in the fill's colours.
                painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter->fillRect(r0, m_fillBrush.toQBrush(refSize(), r.size()));
            }
        }
        painter->restore();
        return;
    }

    if (m_displayImage.isNull())
        return;
    painter->save();
    const QPainterPath clip = clipPath(r0);
    const int degrees = int(rotation());
    // An undistorted picture at a multiple of 90 degrees has edges along the pixel grid and stays
    // crisp without smoothing. Slanted edges and clip curves need it.
    const bool antialias = isDistorted() || degrees % 90 != 0 || (m_decorationMode == 0 && !clip.isEmpty());
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    if (isDistorted())
        painter->setTransform(distortionTransform(r), true);
    if (!m_bmpAntiAlias)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->translate(r.center());
    if (m_decorationMode == 0 && !clip.isEmpty())
        painter->setClipPath(clip, Qt::ReplaceClip);
    double sx = r0.width() / m_displayImage.width();
    double sy = r0.height() / m_displayImage.height();
    const double view = viewScale();
    if (view > 0.0 && view < 1.0) {
        sx *= view;
        sy *= view;
    }
    // The larger of both factors decides, so the cached picture is not too coarse in either
    // direction. 1000 x 1000 pixels in a box of 500 x 250 at a view scale of 0.5 give 0.25 and
    // 0.125, and 0.25 is used.
    m_scaledCache.setScale(std::max(sx, sy));
    if (scene()) {
        // Shifts the painter by the fraction that separates the item's corner from a whole scene
        // unit: a corner at 10.3 moves by -0.3. Without it the picture would be blurred by
        // resampling between pixels.
        const QPointF p = mapToScene(boundingRect().topLeft());
        painter->translate(qRound(p.x()) - p.x(), qRound(p.y()) - p.y());
    }
    QImage picture = m_displayImage;
    if (m_bmpAntiAlias) {
        const QImage scaled = m_scaledCache.image(QStringLiteral("main"), m_displayImage, !isFastMode());
        if (!scaled.isNull())
            picture = scaled;
    }
    // The stencil is drawn first and the picture follows with SourceIn, so it appears where the
    // stencil left alpha. This needs a buffer that holds nothing else.
    if (stencilValid()) {
        painter->save();
        if (!m_shapeTransform.isIdentity())
            painter->setTransform(m_shapeTransform, true);
        m_stencilRenderer->render(painter, stencilRect(r0));
        painter->restore();
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    }
    // Set after the stencil has been drawn, so flipping the picture does not flip the shape around
    // it.
    if (!m_flipTransform.isIdentity())
        painter->setTransform(m_flipTransform, true);
    if (forEffect)
        picture = alphaAsGrey(picture);
    painter->drawImage(r0, picture);
    if (m_fillBrushEnabled && !forEffect) {
        // The clip is no longer needed: SourceIn confines the colour to the pixels already
        // painted, including their soft edges.
        painter->setClipping(false);
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The draw sequence mirrored the painter for an inverted box; the fill keeps its way round.
        const QRectF raw = rect();
        QBrush fill = m_fillBrush.toQBrush(refSize(), raw.normalized().size());
        if (raw.left() > raw.right() || raw.top() > raw.bottom())
            fill.setTransform(fill.transform()
                              * QTransform::fromScale(raw.left() > raw.right() ? -1.0 : 1.0,
                                                      raw.top() > raw.bottom() ? -1.0 : 1.0));
        painter->fillRect(r0, fill);
    }
    painter->restore();
}

void EditorObjectImageItem::paintOutline(QPainter* painter, const QRectF& r, bool forEffect)
{
    if (!hasOutline())
        return;
    // An SVG without a readable silhouette gets no outline, as it is not traced either.
    if (m_mode == Vector && outline().pathsA.paths.isEmpty() && m_vector->kind() == EditorObjectImageVector::Svg)
        return;
    const double w = outline().effectiveWidth(r.size());
    const QPainterPath silhouette = contentPath(r, true);
    if (silhouette.isEmpty())
        return;
    const QPainterPath band = outlinePath(silhouette, r);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (forEffect) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->setBrush(Qt::white);
    } else {
        // Opaque pixels of the picture stay in front and the band shows where the picture is
        // transparent, so the inner half of the outline appears behind the picture.
        painter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        // The brush is sized for the silhouette plus half the width on both sides: 100 x 50 with w
        // = 10 gives 110 x 60, so a gradient spans the whole band.
        const QSizeF grown = silhouette.boundingRect().size() + QSizeF(w, w);
        painter->setBrush(outline().brush.toQBrush(refSize(), grown));
    }
    painter->drawPath(band);
    painter->restore();
}

void EditorObjectImageItem::paintOverlayMask(QPainter* painter, const QRectF& r)
{
    painter->save();
    // The pixels are replaced, not blended, so the picture's alpha arrives unchanged.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (isDistorted())
        painter->setTransform(distortionTransform(r), true);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(r.center());
    if (!m_flipTransform.isIdentity())
        painter->setTransform(m_flipTransform, true);
    const QRectF r0(-r.width() / 2.0, -r.height() / 2.0, r.width(), r.height());
    QImage picture = m_displayImage;
    if (m_mode == Bitmap) {
        const QImage scaled = m_scaledCache.image(QStringLiteral("main"), m_displayImage, false);
        if (!scaled.isNull())
            picture = scaled;
    }
    painter->drawImage(r0, picture);
    painter->restore();
}

void EditorObjectImageItem::paintShadowShape(QPainter* painter, const QRectF& r)
{
    // The complete look is painted first and then recoloured with SourceIn, so the shadow takes
    // the exact alpha of picture and outline.
    if (shadowMode() == DropShadow) {
        paintFill(painter, r, false);
        if (hasOutline())
            paintOutline(painter, r, false);
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter->setPen(Qt::NoPen);
        painter->setBrush(shadow().dropColor);
        painter->drawRect(boundsWithShadow(r));
        painter->restore();
    } else if (shadowMode() == OuterShadow) {
        const double w = outlineWidth();
        const double length = std::max(0.0, shadow().outerLengthEffective);
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setBrush(shadow().outerColor);
        // Half of the pen lies outside the silhouette: an outline of 4 and a length of 10 give a
        // width of 24, which reaches 12 out, past the 2 of the outline by 10. A length below 0
        // counts as 0.
        QPen pen(shadow().outerColor, w + 2.0 * length, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->drawPath(contentPath(r, true));
        painter->restore();
    }
}

void EditorObjectImageItem::paintAfter(QPainter* painter, const QRectF& r)
{
    if (!useBackground())
        return;
    const double m = std::min(r.width(), r.height()) / 2.0;
    const double e = outlineExtent();
    const QRectF b = expandedQuadUniform(r, marginTop(), marginBottom(), marginLeft(), marginRight(), m, e)
                             .boundingRect();
    const QPointF c = r.center();
    // The brush is centred on the object, but uneven margins reach further on one side. With
    // reaches of 70 and 50 the box is 120 wide and dx is 20; 140 is twice the longer reach, so the
    // brush covers both sides.
    const double dx = std::abs((c.x() - b.left()) - (b.right() - c.x()));
    const double dy = std::abs((c.y() - b.top()) - (b.bottom() - c.y()));
    CoBrush brush = backgroundBrush();
    QBrush fill = brush.toQBrush(refSize(), b.size() + QSizeF(dx, dy));
    QTransform t = fill.transform();
    t.translate(c.x(), c.y());
    fill.setTransform(t);
    painter->save();
    painter->setPen(Qt::NoPen);
    // Called after the picture, so the background is put underneath what is already painted.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter->setOpacity(brush.opacity() / 255.0);
    painter->setBrush(fill);
    painter->drawPolygon(expandedQuadPercent(r, marginTop(), marginBottom(), marginLeft(), marginRight(), m, e));
    painter->restore();
}

// Property maps

void EditorObjectImageItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("decorationMode"), m_decorationMode == 1 ? QStringLiteral("shape") : QStringLiteral("clip"));
    map.insert(QStringLiteral("clipType"), clipTypeName(m_clipType));
    map.insert(QStringLiteral("roundAmount"), m_roundAmount);
    map.insert(QStringLiteral("shapeFile"), m_shapeFile);
    map.insert(QStringLiteral("shapeStretch"), m_shapeStretch);
    map.insert(QStringLiteral("shapeMargin"), m_shapeMargin);
    map.insert(QStringLiteral("shapeTransform"), m_shapeTransform);
    map.insert(QStringLiteral("fillBrushEnabled"), m_fillBrushEnabled);
    map.insert(QStringLiteral("fillBrush"), m_fillBrush.toString());
    // Keys of the content are written just when there is some; loadProperties() takes a missing
    // key as empty.
    if (!m_sticker.isEmpty())
        map.insert(QStringLiteral("sticker"), m_sticker);
    if (!m_svgData.isEmpty())
        map.insert(QStringLiteral("svgData"), m_svgData);
    if (!m_emfData.isEmpty())
        map.insert(QStringLiteral("emfData"), m_emfData);
    map.insert(QStringLiteral("mode"), m_mode == Vector ? QStringLiteral("vector") : QStringLiteral("bitmap"));
    saveVariables(map);
    map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    map.insert(QStringLiteral("useFilterColor"), m_useFilterColor);
    map.insert(QStringLiteral("filterColor"), m_filterColor);
    if (m_mode == Bitmap) {
        map.insert(QStringLiteral("bmpAntiAlias"), m_bmpAntiAlias);
        map.insert(QStringLiteral("useMask"), m_useMask);
        map.insert(QStringLiteral("mask"), m_mask);
    }
    map.insert(QStringLiteral("transform"), m_flipTransform);
    // The decoded picture is saved for bitmap stickers as well, which spares loadProperties() from
    // decoding the file again.
    if (!m_image.isNull())
        map.insert(QStringLiteral("image"), m_image);

    // Mode 1 keeps the look without the content. "fillBrush" is not in the list and stays, while
    // "fillBrushEnabled" is removed, so the brush travels without being switched on.
    if (mode == 1) {
        static const char* const contentKeys[] = {
                "decorationMode", "clipType", "roundAmount", "shapeFile", "shapeStretch", "shapeMargin",
                "shapeTransform", "fillBrushEnabled", "sticker", "svgData", "emfData", "mode", "image",
                "shadowMode", "keepAspectRatio", "bmpAntiAlias", "transform", "useBackground",
                "useFilterColor", "filterColor", "useMask", "mask"};
        for (const char* key : contentKeys)
            map.remove(QString::fromLatin1(key));
    }
}

void EditorObjectImageItem::loadProperties(const QVariantMap& map, int mode)
{
    Q_UNUSED(mode)
    prepareGeometryChange();
    m_decorationMode = map.value(QStringLiteral("decorationMode")).toString() == QLatin1String("shape") ? 1 : 0;
    // Read before the clip type, which depends on it.
    m_roundAmount = map.value(QStringLiteral("roundAmount"), 20).toInt();
    m_clipType = clipTypeFromName(map.value(QStringLiteral("clipType")).toString(), m_roundAmount);
    const QString shapeFile = map.value(QStringLiteral("shapeFile")).toString();
    m_shapeStretch = map.value(QStringLiteral("shapeStretch"), false).toBool();
    m_shapeMargin = map.value(QStringLiteral("shapeMargin"), 0).toInt();
    // Held in a local until the end, because setShapeFile() and readShapeLater() both reset
    // m_shapeTransform.
    const QTransform shapeTransform = map.value(QStringLiteral("shapeTransform")).value<QTransform>();
    m_fillBrushEnabled = map.value(QStringLiteral("fillBrushEnabled"), false).toBool();
    m_fillBrush = CoBrush(map.value(QStringLiteral("fillBrush"), whiteBrush().toString()).toString());
    // A gradient stored under its own key is taken over when the fill is off. It replaces the
    // brush but does not switch the fill on.
    if (!m_fillBrushEnabled && map.contains(QStringLiteral("fillGradient"))) {
        CoGradientData gradient;
        gradient.fromVariant(map.value(QStringLiteral("fillGradient")));
        gradient.setEnabled(true);
        m_fillBrush.setGradient(gradient);
        m_fillBrush.setType(CoBrush::Gradient);
    }
    const QString sticker = map.value(QStringLiteral("sticker")).toString();
    const QByteArray svgData = map.value(QStringLiteral("svgData")).toByteArray();
    const QByteArray emfData = map.value(QStringLiteral("emfData")).toByteArray();
    const QString modeName = map.value(QStringLiteral("mode")).toString();
    // "svg" is accepted as another name for "vector". The content found below can still change the
    // mode.
    m_mode = (modeName == QLatin1String("vector") || modeName == QLatin1String("svg")) ? Vector : Bitmap;

    loadVariables(map);
    m_keepAspectRatio = map.value(QStringLiteral("keepAspectRatio"), true).toBool();
    m_bmpAntiAlias = map.value(QStringLiteral("bmpAntiAlias"), true).toBool();
    m_flipTransform = map.value(QStringLiteral("transform")).value<QTransform>();
    m_image = qvariant_cast<QImage>(map.value(QStringLiteral("image")));
    m_useFilterColor = map.value(QStringLiteral("useFilterColor"), false).toBool();
    m_filterColor = map.value(QStringLiteral("filterColor")).toMap();
    m_useMask = map.value(QStringLiteral("useMask"), false).toBool();
    m_mask = map.value(QStringLiteral("mask")).toMap();
    markDirty(OutlinePathsA);

    // Content already shown (an undo step, a copy of this object) is kept; new bytes are read on a
    // pool thread when this runs on the GUI thread, the window serving meanwhile.
    const bool later = onGuiThread() && !m_pendingDrawing;
    if (!sticker.isEmpty()) {
        // The same sticker keeps its drawing. Dropping the raster is enough to have it drawn again
        // for the loaded size and distortion.
        if (sticker == m_sticker) {
            dropVectorRaster();
        } else if (isSvgStickerPath(sticker) && later) {
            readVectorLater(QByteArray(), QByteArray(), sticker);
        } else if (m_image.isNull() && later && !ResourcePicture::isResource(sticker)) {
            readVectorLater(QByteArray(), QByteArray(), sticker);
        } else if (!isSvgStickerPath(sticker) && !m_image.isNull()) {
            // A bitmap sticker's picture came with the map: the file is not decoded again.
            stopReading();
            m_sticker = sticker;
            m_svgData.clear();
            m_emfData.clear();
            m_preparedEmf = {};
            m_mode = Bitmap;
            m_vector->clear();
            dropVectorRaster();
            emit titleTextChanged();
        } else {
            setStickerFile(sticker);
        }
    } else {
        m_sticker.clear();
        if (!svgData.isEmpty()) {
            // Equal bytes alone are not enough: the drawing must be shown or on its way, or the
            // object would stay empty.
            if (svgData == m_svgData && (m_readWatcher || m_vector->kind() == EditorObjectImageVector::Svg)) {
                m_image = QImage();
                dropVectorRaster();
            } else if (later) {
                readVectorLater(svgData, QByteArray());
            } else {
                setSvgData(svgData);
            }
        } else if (!emfData.isEmpty()) {
            if (emfData == m_emfData && (m_readWatcher || m_vector->kind() == EditorObjectImageVector::Metafile)) {
                m_image = QImage();
                dropVectorRaster();
            } else if (later) {
                readVectorLater(QByteArray(), emfData);
            } else {
                setEmfData(emfData);
            }
        } else {
            // A map without vector content ends here. A running read is stopped, as it would bring
            // back the drawing that has just been replaced.
            stopReading();
            m_svgData.clear();
            m_emfData.clear();
            m_preparedEmf = {};
            if (m_mode == Vector && m_image.isNull())
                m_vector->clear();
            // A picture in the map decides for the bitmap mode, whatever mode name was stored.
            if (!m_image.isNull())
                m_mode = Bitmap;
            dropVectorRaster();
        }
    }
    // Compared with the current path, so that an undo step or a copy does not read the same shape
    // again.
    if (m_mode == Bitmap && shapeFile != m_shapeFile) {
        // The program's own shapes are small and read at once; one from elsewhere may hold
        // pictures that decode for seconds.
        if (later && !shapeFile.isEmpty() && !ResourcePicture::isResource(shapeFile))
            readShapeLater(shapeFile);
        else
            setShapeFile(shapeFile);
    }
    // Set after the shape methods have run, which would otherwise have reset it; the caches are
    // marked once it is in place.
    m_shapeTransform = shapeTransform;
    markStencilDirty();
    updateEffectGeometry();
    // Comes last, when image, filter and mask have been loaded. A drawing whose raster was dropped
    // has no picture yet; the next repaint makes it.
    rebuildDisplayImage();
    update();
}
