/*
 * Shows a magnified patch of pixels beside the cursor, with the centre pixel framed and its colour
 * written below. The order is fixed: prepareImage clears the sample image, the pixels are drawn
 * into it, then refresh reads the centre, builds the text, places the widget and asks for a paint.
 * magnify runs these steps for a given image and hides the widget when the point lies outside it.
 */
#include "common/pickers/CoColorMagnifier.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

QFont readoutFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(9);
    return font;
}

} // namespace

CoColorMagnifier::CoColorMagnifier(QWidget* parent)
    : QWidget(parent)
{
    // The widget sits close to the cursor, so mouse events must pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    prepareImage(1.0);
    resize(sizeHint());
}

QSize CoColorMagnifier::sizeHint() const
{
    const int h9 = QFontMetrics(readoutFont(font())).height();
    return QSize(m_cell * m_radius * 2, int(1.5 * h9 + m_cell * m_radius * 2));
}

QImage& CoColorMagnifier::prepareImage(double scale)
{
    m_scale = scale > 0 ? scale : 1.0;
    // The extra pixel gives an exact centre at scale 1: a radius of 5 makes 11 pixels, with 5 on
    // either side of index 5.
    const int side = int(2 * m_radius * m_scale + 1);
    if (m_image.width() != side || m_image.height() != side)
        m_image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // Parts that the caller does not cover, such as those past an image's edge, stay black.
    m_image.fill(Qt::black);
    return m_image;
}

QColor CoColorMagnifier::color() const
{
    return QColor::fromRgba(m_centre);
}

void CoColorMagnifier::refresh(const QPoint& pos, const QRect& bounds)
{
    if (!m_image.isNull())
        m_centre = m_image.pixel(m_image.width() / 2, m_image.height() / 2);
    // Two hex digits per channel, zero-padded: 255, 128, 0 reads 0xff8000. Alpha is left out.
    m_readout = QStringLiteral("0x%1%2%3")
                    .arg(qRed(m_centre), 2, 16, QLatin1Char('0'))
                    .arg(qGreen(m_centre), 2, 16, QLatin1Char('0'))
                    .arg(qBlue(m_centre), 2, 16, QLatin1Char('0'));

    QRect area = bounds;
    // Without bounds the parent's rectangle limits the place, and without a parent the screen
    // under pos. pos must be in the same coordinates as that area, since move uses it too.
    if (area.isEmpty() && parentWidget())
        area = parentWidget()->rect();
    if (area.isEmpty()) {
        if (QScreen* screen = QGuiApplication::screenAt(pos))
            area = screen->geometry();
    }

    const int w = width();
    const int h = height();
    int x = pos.x() + 32;
    int y = pos.y();
    if (!area.isEmpty()) {
        // Beside the cursor while it fits, else on its other side; pushed up at the bottom.
        if (!(pos.x() + w + 32 < area.right()))
            x = pos.x() - w - 32;
        if (y + h >= area.bottom())
            y = area.bottom() - h;
    }
    update();
    move(x, y);
}

void CoColorMagnifier::magnify(const QImage& image, const QPoint& point, double zoom, const QPoint& pos)
{
    if (point.x() < 0 || point.y() < 0 || point.x() >= image.width() || point.y() >= image.height()) {
        if (isVisible())
            hide();
        return;
    }
    if (isHidden()) {
        show();
        // Over its siblings: a view's viewport may be made after the magnifier.
        raise();
    }
    QImage& target = prepareImage(1.0);
    const double z = zoom > 0 ? zoom : 1.0;
    // Half the source span: at radius 5, zoom 1 samples 11 source pixels and zoom 2 samples 2 *
    // 2.5 + 1 = 6, stretched over the same target.
    const double h = ((2 * m_radius + 1 - 1) / 2) / z;
    {
        // Smoothing is off so that the centre keeps a real source colour. The block ends the
        // painter before refresh reads the image.
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(target.rect()), image, QRectF(point.x() - h, point.y() - h, 2 * h + 1, 2 * h + 1));
    }
    refresh(pos, QRect());
}

void CoColorMagnifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = contentsRect();
    const int area = 2 * m_cell * m_radius;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Each source pixel covers cell / scale pixels; the centre pixel sits at the area's centre.
    const double b = m_cell / m_scale;
    // The image is one source pixel larger than the area and shifted by half of one, which centres
    // its middle pixel; the clip below cuts off the overhang.
    const QRectF imageRect(r.left() - b / 2, r.top() - b / 2, area + b, area + b);
    painter.save();
    painter.setClipRect(QRect(r.left(), r.top(), r.width(), area));
    painter.drawImage(imageRect, m_image);
    painter.restore();

    const QPointF c = imageRect.center();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(QRectF(c.x() - m_cell / 2.0, c.y() - m_cell / 2.0, m_cell, m_cell));
    painter.setPen(Qt::white);
    painter.drawRect(QRectF(c.x() - m_cell / 2.0 - 1, c.y() - m_cell / 2.0 - 1, m_cell + 2, m_cell + 2));

    const QColor centre = color();
    const QRect strip(r.left(), r.top() + area, r.width(), r.height() - area);
    painter.setPen(Qt::NoPen);
    // Rebuilt from the three channels, so the strip is opaque even when the sampled pixel is not.
    painter.fillRect(strip, QColor(qRed(m_centre), qGreen(m_centre), qBlue(m_centre)));
    // Picks dark text and line on a bright strip and light ones on a dark strip.
    const bool light = centre.value() >= 128;
    painter.setPen(light ? QColor(0, 0, 0, 32) : QColor(255, 255, 255, 32));
    painter.drawLine(strip.topLeft(), strip.topRight());
    painter.setPen(light ? Qt::black : Qt::white);
    painter.setFont(readoutFont(font()));
    painter.drawText(strip, Qt::AlignCenter, m_readout);
}
