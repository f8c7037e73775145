/*
 * Shows an SVG pattern on a button and opens a popup to change it. The pattern is rendered once
 * into m_faceTile, at the size of the button in device pixels, and painting only repeats that
 * tile. Whatever changes the path or the size has to go through updateImage(). The popup's changes
 * return through onPatternChanged(), which stores them and emits the resolved file.
 */
#include "common/pickers/CoPatternButton.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/SvgGuard.h"
#include "common/math/Geometry.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoPatternButtonPrivate.h"
#include "common/pickers/PatternCatalogue.h"
#include "common/widgets/IconTools.h"
#include "common/shell/Themes.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

CoPatternButton::CoPatternButton(QWidget* parent)
    : CoBrushItemButton(parent)
{
    connect(this, &CoPatternButton::clicked, this, &CoPatternButton::onButtonClicked);
    loadPatternCatalogue(CoBrush::patternPath());
}

CoPatternButton::~CoPatternButton() = default;

QString CoPatternButton::pattern() const
{
    return CoBrush::patternFile(m_pattern);
}

// Renders the face again but emits nothing.
void CoPatternButton::setPattern(const QString& path)
{
    m_pattern = path;
    updateImage();
}

void CoPatternButton::resizeEvent(QResizeEvent* event)
{
    CoBrushItemButton::resizeEvent(event);
    updateImage();
}

void CoPatternButton::updateImage()
{
    const QString file = CoBrush::patternFile(m_pattern);
    const double t = patternThumbnailScale(file);
    const double r = ::devicePixelRatio(this);
    // Bounded so a catalogue with an absurd thumbnail scale cannot ask for a giant image.
    const auto side = [&](int length) {
        const double base = qRound(length * r);
        // The product is limited to 1e9 before qRound, whose int result could otherwise overflow.
        // A length of 40 at ratio 1.5 gives 60, and a thumbnail scale of 0.5 makes the side 30.
        return int(std::min<double>(qRound(std::min(base * t, 1e9)), CoBrush::MaxTileSide));
    };
    const QSize target(side(width()), side(height()));
    // Cleared first, so a file that cannot be used leaves just the transparency pattern and not
    // the previous tile.
    m_faceTile = QImage();
    QSvgRenderer svg;
    if (SvgGuard::loadFile(svg, file) && usableViewBox(svg.viewBoxF()) && !target.isEmpty()) {
        const QSize tileSize = svg.viewBox().size().scaled(target, Qt::KeepAspectRatio);
        // Very thin drawings can round to nothing: 1000x1 fitted into 40x40 gives 40x0.
        if (!tileSize.isEmpty()) {
            QImage tile(tileSize, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it is made transparent before drawing.
            tile.fill(0);
            QPainter painter(&tile);
            svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(tileSize)));
            painter.end();
            m_faceTile = tile;
        }
    }
    update();
}

void CoPatternButton::drawContent(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QBrush(transparencyPatternPixmap()));
    if (m_faceTile.isNull())
        return;
    const double r = ::devicePixelRatio(this);
    QBrush brush(m_faceTile);
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    // The tile is in device pixels; at ratio 1.5 a 60 pixel tile covers 40 units, which keeps it
    // sharp.
    transform.scale(1.0 / r, 1.0 / r);
    brush.setTransform(transform);
    painter->fillRect(rect, brush);
}

void CoPatternButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new CoPatternButtonPrivate::Popup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->loadPatterns(CoBrush::patternPath());
    popup->setTracking(m_tracking);
    // The popup gets the resolved file, while m_pattern keeps the string as it was given.
    popup->setPattern(pattern(), m_scale, m_offset, m_angle);
    connect(popup, &CoPatternButtonPrivate::Popup::patternChanged, this, &CoPatternButton::onPatternChanged);
    popup->show();
    // A live preview starts from the default pattern while nothing is stored.
    if (m_tracking && m_pattern.isEmpty())
        emit patternChanged(CoBrush::patternFile(m_pattern));
}

void CoPatternButton::onPatternChanged(QString pattern, double scale, QPoint offset, int angle)
{
    if (pattern == m_pattern && scale == m_scale && offset == m_offset && angle == m_angle)
        return;
    const bool newPattern = pattern != m_pattern;
    m_pattern = pattern;
    m_scale = scale;
    m_offset = offset;
    m_angle = angle;
    // Scale, offset and angle do not show on the face, so only another pattern needs rendering.
    if (newPattern)
        updateImage();
    emit patternChanged(CoBrush::patternFile(m_pattern));
}
