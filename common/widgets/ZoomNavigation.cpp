/*
 * Shows a miniature of some content and converts between content coordinates, a clip kept relative
 * to the content's top-left corner, and navigator pixels. setImage fixes the scale; widgetClip
 * then gives the pixel rectangle for painting and, enlarged if tiny, for hit testing. A drag does
 * not move the mark itself: it emits clipChanged, and the mark follows once setClipRect is called
 * in return. Hovering fades the picture between half and full opacity, and the toggle button
 * shrinks the overlay to the button alone.
 */
#include "common/widgets/ZoomNavigation.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

ZoomNavigation_Widget::ZoomNavigation_Widget(QWidget* parent)
    : QWidget(parent)
{
}

// Write side of the opacity property, so each step of the fade lands here and repaints.
void ZoomNavigation_Widget::setOpacity(float opacity)
{
    m_opacity = opacity;
    update();
}

void ZoomNavigation_Widget::setPixmaps(const QPixmap& pixmap, const QPixmap& dimmed, const QSizeF& contentSize)
{
    m_pixmap = pixmap;
    m_dimmedPixmap = dimmed;
    m_contentSize = contentSize;
    update();
}

void ZoomNavigation_Widget::setClip(const QRectF& clip)
{
    QRectF c = clip;
    // Keeps the mark at least one pixel wide around its old centre: x 10 with width 0.4 has centre
    // 10.2 and becomes 9.7 with width 1.
    if (c.width() <= 1.0) {
        const double centre = c.center().x();
        c.setWidth(1.0);
        c.moveLeft(centre - 0.5);
    }
    if (c.height() <= 1.0) {
        const double centre = c.center().y();
        c.setHeight(1.0);
        c.moveTop(centre - 0.5);
    }
    m_clip = c;
    update();
}

void ZoomNavigation_Widget::setHoverFrame(bool on)
{
    if (on == m_hoverFrame)
        return;
    m_hoverFrame = on;
    update();
}

void ZoomNavigation_Widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (m_opacity != 1.0f)
        p.setOpacity(m_opacity);
    const int w = width();
    const int h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 128));
    // Leaves a one-pixel border free for the hover frame.
    p.drawRect(QRect(1, 1, w - 2, h - 2));
    const double x0 = (w - m_contentSize.width()) * 0.5;
    const double y0 = (h - m_contentSize.height()) * 0.5;
    // Content too narrow for a picture becomes a vertical line, half transparent over its length
    // and solid over the visible part. The next branch does the same for flat content.
    if (m_contentSize.width() <= 1.0) {
        p.setPen(QColor(255, 255, 255, 128));
        p.drawLine(QPointF(w / 2, y0), QPointF(w / 2, y0 + m_contentSize.height()));
        p.setPen(QColor(255, 255, 255, 255));
        p.drawLine(QPointF(w / 2, int(m_clip.top())), QPointF(w / 2, m_clip.bottom() - 1));
    } else if (m_contentSize.height() <= 1.0) {
        p.setPen(QColor(255, 255, 255, 128));
        p.drawLine(QPointF(x0, h / 2), QPointF(x0 + m_contentSize.width(), h / 2));
        p.setPen(QColor(255, 255, 255, 255));
        p.drawLine(QPointF(int(m_clip.left()), h / 2), QPointF(m_clip.right() - 1, h / 2));
    } else {
        const QRectF content(x0, y0, m_contentSize.width(), m_contentSize.height());
        // Order matters: the dimmed picture covers the whole content, then the bright one is drawn
        // over it inside the clip.
        if (!m_dimmedPixmap.isNull())
            p.drawPixmap(content, m_dimmedPixmap, QRectF(m_dimmedPixmap.rect()));
        p.setClipRect(m_clip);
        if (!m_pixmap.isNull())
            p.drawPixmap(content, m_pixmap, QRectF(m_pixmap.rect()));
        // Clipping must be off before the outline, whose right and bottom lines fall just outside
        // the clip rectangle.
        p.setClipping(false);
        p.setPen(QColor(255, 255, 255, 255));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_clip);
    }
    if (m_hoverFrame) {
        p.setPen(QColor(255, 255, 255, 128));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the given width and height, hence the minus one.
        p.drawRect(QRect(0, 0, w - 1, h - 1));
    }
}

ZoomNavigation::ZoomNavigation(QWidget* parent)
    : QFrame(parent)
{
    m_pictureWidget = new ZoomNavigation_Widget(this);
    // Moves without a pressed button are needed for the cursor shape. The picture does not handle
    // them, so they pass on to this frame, which tracks the mouse as well.
    m_pictureWidget->setMouseTracking(true);
    m_pictureWidget->setFixedSize(m_navigatorSize);
    m_buttonHolder = new QWidget(this);
    m_buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    m_toggleButton = new CoIconButton(QStringLiteral("common_navigation_toggle_right"), m_buttonHolder);
    m_toggleButton->setObjectName(QStringLiteral("toggleButton"));
    m_toggleButton->setCheckable(true);
    m_toggleButton->setChecked(false);
    m_toggleButton->setCursor(Qt::ArrowCursor);
    connect(m_toggleButton, &CoIconButton::clicked, this, &ZoomNavigation::onButtonClicked);
    m_buttonHolder->setFixedSize(m_toggleButton->sizeHint());
    setMouseTracking(true);
    // The name has to match the Q_PROPERTY of ZoomNavigation_Widget.
    m_opacityAnimation = new QPropertyAnimation(m_pictureWidget, "opacity", this);
    m_opacityAnimation->setDuration(300);
    m_opacityAnimation->setEasingCurve(QEasingCurve::InOutQuad);
}

// Places the frame so that its aligned corner meets the anchor. With right and bottom alignment,
// anchor (500, 400) and size 102 x 102 give a top-left corner of (398, 298).
void ZoomNavigation::relayout()
{
    const bool collapsed = m_toggleButton->isChecked();
    const QSize size = collapsed ? m_buttonHolder->size() : m_navigatorSize;
    int x = m_anchor.x();
    if (!(m_alignment & Qt::AlignLeft))
        x -= size.width();
    int y = m_anchor.y();
    if (!(m_alignment & Qt::AlignTop))
        y -= size.height();
    setGeometry(x, y, size.width(), size.height());
    if (collapsed) {
        m_pictureWidget->hide();
        m_buttonHolder->move(0, 0);
    } else {
        m_pictureWidget->show();
        // At (0, 0) picture and frame coordinates coincide, so widgetClip() serves both painting
        // and mouse tests.
        m_pictureWidget->move(0, 0);
        m_buttonHolder->move(m_navigatorSize.width() - m_buttonHolder->width(), 0);
    }
    // The button overlaps the picture's top right corner and must lie above it.
    m_buttonHolder->raise();
}

void ZoomNavigation::moveTo(int x, int y)
{
    m_anchor = QPoint(x, y);
    // Until this is set, changes of alignment or navigator size are stored without moving the
    // frame.
    m_anchored = true;
    relayout();
}

void ZoomNavigation::setAlignment(int alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    if (m_anchored)
        relayout();
    m_toggleButton->setIconName((alignment & Qt::AlignLeft) ? QStringLiteral("common_navigation_toggle_left")
                                                             : QStringLiteral("common_navigation_toggle_right"));
}

void ZoomNavigation::setNavigatorSize(const QSize& size)
{
    m_navigatorSize = size;
    m_pictureWidget->setFixedSize(size);
    if (m_anchored)
        relayout();
}

QSize ZoomNavigation::thumbnailPixelSize() const
{
    const double r = ::devicePixelRatio(const_cast<ZoomNavigation*>(this));
    // The two pixels are the border: 102 at a ratio of 1.5 gives 150 device pixels.
    return QSize(qRound((m_navigatorSize.width() - 2) * r), qRound((m_navigatorSize.height() - 2) * r));
}

void ZoomNavigation::setImage(const QRectF& contentRect, const QRectF& clip, const QImage& image)
{
    m_contentRect = contentRect;
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Largest size of the same proportions inside the border: 2000 x 1000 content in a 102 x 102
    // navigator becomes 100 x 50, with scale 0.05. qMax keeps the box positive for tiny
    // navigators.
    m_contentSize = contentRect.size().scaled(QSizeF(qMax(1, m_navigatorSize.width() - 2), qMax(1, m_navigatorSize.height() - 2)),
                                              Qt::KeepAspectRatio);
    m_scale = contentRect.width() > 0 ? m_contentSize.width() / contentRect.width() : 1.0;
    m_clip = clip.translated(-m_contentRect.topLeft());
    QPixmap pixmap = QPixmap::fromImage(m_image);
    // The copy shares its data until the painter below writes to it, so the bright pixmap is
    // unchanged.
    QPixmap dimmed = pixmap;
    if (!dimmed.isNull()) {
        QPainter p(&dimmed);
        p.setPen(Qt::NoPen);
        p.fillRect(dimmed.rect(), QColor(0, 0, 0, 96));
    }
    m_pictureWidget->setPixmaps(pixmap, dimmed, m_contentSize);
    m_pictureWidget->setClip(widgetClip());
}

void ZoomNavigation::renderScene(QGraphicsScene* scene, const QRectF& clip, bool smooth)
{
    if (!scene)
        return;
    const QSize target = thumbnailPixelSize();
    const QRectF sceneRect = scene->sceneRect();
    QSize size = sceneRect.size().toSize().scaled(target, Qt::KeepAspectRatio);
    // Very long or flat scenes could round to a zero side, which would give a null image.
    size = size.expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        scene->render(&p, QRectF(image.rect()), sceneRect, Qt::KeepAspectRatio);
    }
    setImage(sceneRect, clip, image);
}

QRectF ZoomNavigation::widgetClip() const
{
    // Scales the clip and adds the margin that centres the content. With scale 0.05 and content
    // 100 x 50, a relative clip of (200, 100, 400, 200) becomes (11, 31, 20, 10).
    return QRectF(m_clip.x() * m_scale + (m_navigatorSize.width() - m_contentSize.width()) * 0.5,
                  m_clip.y() * m_scale + (m_navigatorSize.height() - m_contentSize.height()) * 0.5,
                  m_clip.width() * m_scale, m_clip.height() * m_scale);
}

void ZoomNavigation::setClipRect(QRectF clipRect)
{
    m_clip = clipRect.translated(-m_contentRect.topLeft());
    m_pictureWidget->setClip(widgetClip());
}

QRectF ZoomNavigation::hitRect() const
{
    QRectF r = widgetClip();
    // A tiny mark still offers an 11-pixel target: width 4 at x 20 has centre 22, so the area
    // starts at 17.
    if (r.width() < 11) {
        const double c = r.center().x();
        r.setWidth(11);
        r.moveLeft(c - 5);
    }
    if (r.height() < 11) {
        const double c = r.center().y();
        r.setHeight(11);
        r.moveTop(c - 5);
    }
    return r;
}

bool ZoomNavigation::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // Styling may change the button's size hint, so holder and frame are measured again once
        // the polish event arrives.
        m_buttonHolder->setFixedSize(m_toggleButton->sizeHint());
        relayout();
    }
    return QFrame::event(event);
}

void ZoomNavigation::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (m_pictureWidget->isHidden())
        return;
    if (hitRect().contains(event->pos())) {
        m_dragging = true;
        // Moves are measured from this clip and the press point rather than from the previous
        // move, so rounding does not add up during a drag.
        m_dragStartClip = m_clip;
        m_pressPos = event->pos();
        emit dragStarted();
        m_pictureWidget->setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomNavigation::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_pictureWidget->isHidden())
        return;
    if (m_dragging) {
        const double s = m_scale > 0 ? m_scale : 1.0;
        // Pixels go back to content units: 10 pixels at scale 0.05 are 200 units.
        const QPointF offset(qRound((event->pos().x() - m_pressPos.x()) / s),
                             qRound((event->pos().y() - m_pressPos.y()) / s));
        QRectF moved = m_dragStartClip;
        moved.moveCenter(m_dragStartClip.center() + offset);
        // Adds the content origin that setImage took off; m_clip stays as it is until setClipRect.
        emit clipChanged(moved.translated(m_contentRect.topLeft()));
        return;
    }
    const Qt::CursorShape shape = hitRect().contains(event->pos()) ? Qt::OpenHandCursor : Qt::CrossCursor;
    if (m_pictureWidget->cursor().shape() != shape)
        m_pictureWidget->setCursor(shape);
}

void ZoomNavigation::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_pictureWidget->isHidden())
        return;
    if (m_dragging) {
        emit dragFinished();
        m_pictureWidget->setCursor(Qt::OpenHandCursor);
    }
    m_dragging = false;
}

void ZoomNavigation::animateOpacity(float from, float to)
{
    // A running fade is cut off, and the new one begins at the given start value, not at the
    // opacity reached so far.
    m_opacityAnimation->stop();
    m_opacityAnimation->setStartValue(from);
    m_opacityAnimation->setEndValue(to);
    m_opacityAnimation->start();
}

void ZoomNavigation::enterEvent(QEvent* event)
{
    QFrame::enterEvent(event);
    m_hovering = true;
    m_buttonHolder->show();
    m_pictureWidget->setHoverFrame(true);
    animateOpacity(0.5f, 1.0f);
}

void ZoomNavigation::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    m_hovering = false;
    // When collapsed, the button is all that is left to click, so it stays visible without the
    // mouse.
    m_buttonHolder->setVisible(m_toggleButton->isChecked());
    m_pictureWidget->setHoverFrame(false);
    animateOpacity(1.0f, 0.5f);
}

void ZoomNavigation::onButtonClicked()
{
    clearHoverState(m_toggleButton);
    // The click has already flipped the checked state, so relayout sees the new one.
    relayout();
    m_buttonHolder->setVisible(m_hovering || m_toggleButton->isChecked());
}
