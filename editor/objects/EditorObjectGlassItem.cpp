/*
 * Draws a lens that enlarges a spot of the photo. paintContent() derives a source region from the
 * zoom and the spot, then combines that part of the photo with the lens shape, which m_shapeFile
 * selects: two are drawn in code, the others come from a frame and a mask SVG. The spot is
 * handlePos(0), which is the lens centre until a user's moveHandle() detaches it. No enlarged
 * picture is kept, so most setters store a value and ask for a repaint; a new shape name must also
 * go through loadFrameFiles(), or the renderers would still hold the old frame.
 */
#include "editor/objects/EditorObjectGlassItem.h"

#include "common/graphics/HandlePixmap.h"
#include "common/graphics/SvgGuard.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/objects/ObjectMapValues.h"
#include "image/Holder.h"

#include <QDir>
#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <cmath>

namespace {
// A percentage: 200 makes paintContent() enlarge by 200 / 100 = 2.
constexpr int DefaultScale = 200;
// Relative to the lens size, not in pixels: thousandths of the shorter side for "basic-01",
// two-hundredths of the radius for "basic-02".
constexpr int DefaultStrokeWidth = 10;
// Names with this prefix are drawn by paintContent() itself and have no SVG files.
const char* const BasicPrefix = "basic-";
} // namespace

QString EditorObjectGlassItem::frameFolder()
{
    return QStringLiteral(":/res/object/magnifier");
}

EditorObjectGlassItem::EditorObjectGlassItem(IMG::Holder* imageSource, QGraphicsItem* parent)
    : EditorObjectItem(parent)
    , m_imageSource(imageSource)
{
    m_handleImage = graphicsHandlePixmap(4).pixmap;
    m_frameRenderer = new QSvgRenderer(this);
    m_maskRenderer = new QSvgRenderer(this);
    // The composition modes of the lens act on its own pixels only.
    setOffScreenBufferEnabled(true);
}

EditorObjectGlassItem::~EditorObjectGlassItem() = default;

void EditorObjectGlassItem::setScale(int scale)
{
    // The lens divides by its scale; a scale that is not positive is refused.
    if (scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    update(boundingRect());
}

void EditorObjectGlassItem::setShapeFile(const QString& shapeFile)
{
    // Returning early for the same name also avoids reading and parsing both SVG files again.
    if (shapeFile == m_shapeFile)
        return;
    m_shapeFile = shapeFile;
    loadFrameFiles();
    update(boundingRect());
}

void EditorObjectGlassItem::setStrokeWidth(int width)
{
    if (width == m_strokeWidth)
        return;
    m_strokeWidth = width;
    update(boundingRect());
}

void EditorObjectGlassItem::setStrokeColor(const QColor& color)
{
    if (color == m_strokeColor)
        return;
    m_strokeColor = color;
    update(boundingRect());
}

// False for the "basic-" lenses too, because loadFrameFiles() gives both renderers empty data for
// them.
bool EditorObjectGlassItem::isFrameValid() const
{
    return m_frameRenderer->isValid() && m_maskRenderer->isValid();
}

// Attaches the spot to the lens centre again. stateChanged is emitted just when the spot really
// was detached, so repeated calls stay silent.
void EditorObjectGlassItem::resetPosition()
{
    if (!m_positionChanged)
        return;
    m_positionChanged = false;
    m_position = QPointF(0, 0);
    update(boundingRect());
    emit stateChanged();
}

// Keeps both renderers in step with m_shapeFile. A refused name empties them as well, so the frame
// of an earlier shape cannot stay visible under the new name.
void EditorObjectGlassItem::loadFrameFiles()
{
    if (m_shapeFile.startsWith(QLatin1String(BasicPrefix))) {
        m_frameRenderer->load(QByteArray());
        m_maskRenderer->load(QByteArray());
        return;
    }
    // A saved lens names its frame by path; only the frames of the resource folder are read, so a
    // project cannot point the lens at any other file.
    const QString folder = frameFolder() + QLatin1Char('/');
    // The last comparison demands a path that is already in its clean form: folder + "../x.svg"
    // becomes ":/res/object/x.svg" and fails the folder test, while folder + "./x.svg" cleans to a
    // valid name but differs from the one given.
    const QString clean = QDir::cleanPath(m_shapeFile);
    if (!clean.startsWith(folder) || !clean.endsWith(QLatin1String(".svg")) || clean != m_shapeFile) {
        m_frameRenderer->load(QByteArray());
        m_maskRenderer->load(QByteArray());
        return;
    }
    SvgGuard::loadFile(*m_frameRenderer, m_shapeFile);
    // The last four characters are the ".svg" tested above, so "ring.svg" leads to the mask
    // "ring-m.svg".
    SvgGuard::loadFile(*m_maskRenderer, m_shapeFile.left(m_shapeFile.size() - 4) + QStringLiteral("-m.svg"));
}

QPointF EditorObjectGlassItem::lensCentreInScene() const
{
    return mapToScene(rect().center());
}

QString EditorObjectGlassItem::title() const
{
    return tr("object/magnifier");
}

QImage EditorObjectGlassItem::titleImage(const QSize& size) const
{
    QImage image = ResourcePicture::image(themeImagePath(QStringLiteral("batch_thumbnail_magnifier_nor.png")));
    if (image.isNull())
        return image;
    // With a ratio of 1 the requested size holds in pixels and in logical units alike.
    image.setDevicePixelRatio(1);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap* EditorObjectGlassItem::handlePixmap(int index) const
{
    return index == 0 ? &m_handleImage : nullptr;
}

// The origin is given in item coordinates, whereas handlePos() answers in scene coordinates. The
// pointer may be null when the caller just wants to know whether there is a guide.
bool EditorObjectGlassItem::handleGuideOrigin(int index, QPointF* origin) const
{
    if (index != 0)
        return false;
    if (origin)
        *origin = rect().center();
    return true;
}

QPointF EditorObjectGlassItem::handlePos(int index) const
{
    if (index != 0)
        return QPointF(0, 0);
    return m_positionChanged ? m_position : lensCentreInScene();
}

// The first move by the user detaches the spot for good, until resetPosition() or a load. Before
// that, a move by the program ignores scenePos and puts the spot on the lens centre.
void EditorObjectGlassItem::moveHandle(int index, const QPointF& scenePos, double, bool byUser)
{
    if (index != 0)
        return;
    if (byUser)
        m_positionChanged = true;
    m_position = m_positionChanged ? scenePos : lensCentreInScene();
    update(boundingRect());
}

void EditorObjectGlassItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    // The rectangle is made square before the base class stores it, as the lens does not allow a
    // free aspect.
    EditorObjectItem::setRect(fitAspectRatio(rect, fixedSides, 1, 1), fixedSides);
}

void EditorObjectGlassItem::scaleBy(double factor)
{
    // A detached spot is a scene position of its own and has to be scaled along; an attached one
    // is derived from the lens and follows by itself.
    EditorObjectItem::scaleBy(factor);
    if (m_positionChanged)
        m_position *= factor;
}

// The radii are at least 1, so a lens of no size still gives a path that can be hit. The minimum
// size asked for is not used.
QPainterPath EditorObjectGlassItem::shape(const QSizeF&) const
{
    const QRectF r = rect().normalized();
    QPainterPath path;
    path.addEllipse(r.center(), std::max(1.0, r.width() / 2), std::max(1.0, r.height() / 2));
    return path;
}

QRectF EditorObjectGlassItem::contentBounds(const QRectF& rect, int) const
{
    return rect;
}

EditorObjectItem* EditorObjectGlassItem::clone() const
{
    auto* copy = new EditorObjectGlassItem(m_imageSource);
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    return copy;
}

void EditorObjectGlassItem::paintContent(QPainter* painter, const QRectF& r, const QRectF&)
{
    const QImage image = m_imageSource ? m_imageSource->image() : QImage();
    const QRectF imageRect = m_imageSource ? m_imageSource->imageRect() : QRectF();
    // Loaded maps are checked, but a lens must never divide by a scale that is not positive.
    const double d = (m_scale > 0 ? m_scale : DefaultScale) / 100.0;
    const QPointF p = handlePos(0);

    // The region shown, in photo pixels. A lens of 200 x 200 with d = 2 needs 100 x 100; with an
    // imageRect of (-400, -300, 800, 600) and the spot at (100, 50) the centre moves from (0, 0)
    // to (500, 350), so source is (450, 300, 100, 100).
    QRectF source(0, 0, r.width() / d, r.height() / d);
    source.moveCenter(imageRect.center());
    source.translate(p.x() - imageRect.left(), p.y() - imageRect.top());
    const QRectF inside = source.intersected(QRectF(0, 0, image.width(), image.height()));
    // The part of the lens that has photo behind it, in item coordinates. If source starts at -20
    // and is 100 wide, inside starts at 0 and is 80 wide; with d = 2 and r.left() = -100 the
    // covered part runs from -60 to 100, leaving the left 40 units empty.
    const QRectF covered(inside.left() * d + r.left() - source.left() * d,
                         inside.top() * d + r.top() - source.top() * d, inside.width() * d, inside.height() * d);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const auto drawPicture = [&] {
        if (!image.isNull() && !inside.isEmpty())
            painter->drawImage(r, image, source);
    };
    const QPainterPath ellipse = shape(QSizeF(0, 0));

    if (m_shapeFile == QLatin1String("basic-01")) {
        if (m_strokeWidth < 1) {
            painter->setClipPath(ellipse);
            drawPicture();
        } else {
            // The rim's pen width. A stroke width of 10 on a lens of 200 gives 4; the clip to the
            // ellipse hides the outer half, so 2 remain visible. A very thin rim is cut to 0,
            // which Qt draws as a line one pixel wide.
            const int s = int(2.0 * m_strokeWidth * std::min(r.width(), r.height()) / 1000.0);
            // The white disc ends a quarter of the pen width inside the ellipse, so the edge of
            // the photo lies hidden under the rim.
            const double a = s / 4.0;
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::white);
            // The white may cover just what the photo will cover. SourceIn changes the pixels the
            // photo is drawn on, so white beyond the photo's edge would stay visible.
            painter->setClipRect(covered);
            painter->drawEllipse(r.center(), std::max(1.0, r.width() / 2 - a), std::max(1.0, r.height() / 2 - a));
            painter->setClipping(false);
            painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
            drawPicture();
            // Back to normal drawing, or the rim would be cut to what is already painted.
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->setClipPath(ellipse);
            painter->setPen(QPen(m_strokeColor, s));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(ellipse);
        }
    } else if (m_shapeFile == QLatin1String("basic-02")) {
        if (m_strokeWidth < 1) {
            painter->setClipPath(ellipse);
            drawPicture();
        } else {
            // Where the fade begins, as a fraction of the radius: a width of 10 gives 0.95, a
            // width of 200 fades from the centre. The bounds on the stops below keep larger widths
            // within the range a gradient accepts.
            const double f = 1.0 - m_strokeWidth / 200.0;
            QRadialGradient gradient(r.center(), r.width() / 2);
            gradient.setColorAt(0, QColor(255, 255, 255, 255));
            gradient.setColorAt(qBound(0.0, f, 1.0), QColor(255, 255, 255, 255));
            const QEasingCurve easing(QEasingCurve::InOutQuad);
            // Nineteen stops bend the fade into an eased curve from the rim inwards. For f = 0.95,
            // i = 1 sits at 0.9975 with alpha 1, i = 10 at 0.975 with alpha 127 and i = 19 at
            // 0.9525 with alpha 253; the twentieth step is the opaque stop at f.
            for (int i = 1; i <= 19; ++i) {
                const double at = 1.0 - i * (1.0 - f) / 20.0;
                gradient.setColorAt(qBound(0.0, at, 1.0),
                                    QColor(255, 255, 255, int(255 * easing.valueForProgress(i / 20.0))));
            }
            gradient.setColorAt(1, QColor(255, 255, 255, 0));
            painter->setClipRect(covered);
            painter->fillRect(r, gradient);
            painter->setClipping(false);
            painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
            drawPicture();
        }
    } else {
        // The mask's alpha decides where the photo appears. When the files were refused the mask
        // paints nothing, and SourceIn then leaves no photo either.
        painter->setClipRect(covered);
        m_maskRenderer->render(painter, r);
        painter->setClipping(false);
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        drawPicture();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_frameRenderer->render(painter, r);
    }
    painter->restore();
}

void EditorObjectGlassItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("scale"), m_scale);
    map.insert(QStringLiteral("shapeFile"), m_shapeFile);
    map.insert(QStringLiteral("strokeWidth"), m_strokeWidth);
    // Written as a number that includes the alpha, which loadProperties() reads back with
    // fromRgba().
    map.insert(QStringLiteral("strokeColor"), uint(m_strokeColor.rgba()));
    map.insert(QStringLiteral("position"), m_position);
    map.insert(QStringLiteral("positionChanged"), m_positionChanged);
    // Mode 1 leaves the spot out: it belongs to this lens's place on the photo, not to its look.
    if (mode == 1) {
        map.remove(QStringLiteral("position"));
        map.remove(QStringLiteral("positionChanged"));
    }
}

// Fields are set directly rather than through the setters, so the frame files are read once, at
// the end, when m_shapeFile is known. No repaint is requested here.
void EditorObjectGlassItem::loadProperties(const QVariantMap& map, int)
{
    const int scale = map.value(QStringLiteral("scale"), DefaultScale).toInt();
    // A stored scale of 0 or below would divide the lens by zero: it falls back to the default.
    m_scale = scale > 0 ? scale : DefaultScale;
    m_shapeFile = map.value(QStringLiteral("shapeFile"), QStringLiteral("basic-01")).toString();
    m_strokeWidth = map.value(QStringLiteral("strokeWidth"), DefaultStrokeWidth).toInt();
    // Tested by presence, since a stored 0 is a valid colour, fully transparent black, and must
    // not turn into the white default.
    m_strokeColor = map.contains(QStringLiteral("strokeColor"))
                        ? QColor::fromRgba(map.value(QStringLiteral("strokeColor")).toUInt())
                        : QColor(Qt::white);
    m_position = map.value(QStringLiteral("position"), QPointF(0, 0)).toPointF();
    m_positionChanged = map.value(QStringLiteral("positionChanged"), false).toBool();
    loadFrameFiles();
}
