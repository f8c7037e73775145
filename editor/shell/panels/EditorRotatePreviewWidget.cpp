/*
 * Draws the turned picture under a dashed grid and turns drags and trackpad rotation into a new
 * angle. It does not rotate pixels itself: it emits angleChanged, and the owner supplies a new
 * picture through setImage. The unturned size, held apart from the picture, fixes the drawing
 * scale, so the photo does not grow or shrink as the angle changes. Rotate mode follows the
 * pointer freely, while the other mode moves at quarter speed within 15 degrees either way.
 */
#include "editor/shell/panels/EditorRotatePreviewWidget.h"

#include "common/graphics/ScaledImageCache.h"
#include "editor/objects/EditorObjectItem.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kGridStep = 48;

// Non-negative remainder, so the grid starts inside the picture on either side of the centre.
int positiveMod(int value, int step)
{
    // The remainder takes the sign of the value in C++: -10 with a step of 48 gives -10, which
    // becomes 38.
    const int r = value % step;
    return r < 0 ? r + step : r;
}

} // namespace

EditorRotatePreviewWidget::EditorRotatePreviewWidget(bool rotateMode, QWidget* parent)
    : QFrame(parent)
    , m_cache(std::make_unique<ScaledImageCache>())
    , m_rotateMode(rotateMode)
{
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::OpenHandCursor);
}

EditorRotatePreviewWidget::~EditorRotatePreviewWidget() = default;

void EditorRotatePreviewWidget::setImage(const QImage& image)
{
    m_image = image;
    // Scaled copies are stored under one fixed key for whichever picture is shown, so the old copy
    // has to go with its picture.
    m_cache->clear();
    update();
}

double EditorRotatePreviewWidget::limited(double angle) const
{
    return m_rotateMode ? angle : std::clamp(angle, -15.0, 15.0);
}

bool EditorRotatePreviewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::RotateNativeGesture) {
            const double g = gesture->value();
            // The gesture reports a change in degrees, not a total. Outside rotate mode a twist of
            // 8 degrees moves the angle by 2.
            const double next = m_rotateMode ? EditorObjectItem::normalizeAngle(g + m_angle)
                                             : limited(EditorObjectItem::normalizeAngle(g * 0.25 + m_angle));
            // Pushing on against the limit leaves the angle as it is and so requests no further
            // run.
            if (next != m_angle) {
                m_angle = next;
                emit angleChanged(m_angle);
            }
        }
    }
    return QFrame::event(event);
}

void EditorRotatePreviewWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_lastPos = event->pos();
    m_baseAngle = m_angle;
    setCursor(Qt::ClosedHandCursor);
    QFrame::mousePressEvent(event);
}

void EditorRotatePreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    QFrame::mouseReleaseEvent(event);
}

void EditorRotatePreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    if (!m_dragging || pos == m_lastPos) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPointF c = QRectF(contentsRect()).center();
    // The turn is the difference between the pointer's directions from the centre, so the same
    // movement turns more when made close to it.
    const double d = (std::atan2(pos.y() - c.y(), pos.x() - c.x()) -
                      std::atan2(m_lastPos.y() - c.y(), m_lastPos.x() - c.x())) *
                     kDegreesPerRadian;
    // Crossing the left side of the centre makes atan2 jump, for example from 179 to -179, so d is
    // -358 for a real turn of 2. It must be normalised before the quartering: 2 gives 0.5, while
    // -358 would give -89.5 and hit the limit.
    const double next = m_rotateMode
                            ? EditorObjectItem::normalizeAngle(d + m_baseAngle)
                            : limited(EditorObjectItem::normalizeAngle(EditorObjectItem::normalizeAngle(d) * 0.25 +
                                                                       m_baseAngle));
    if (next != m_angle) {
        m_angle = next;
        emit angleChanged(m_angle);
    }
    // The panel may have put back a rounded angle: the next step adds to what it accepted.
    m_lastPos = pos;
    m_baseAngle = m_angle;
}

QRect EditorRotatePreviewWidget::targetRect() const
{
    const QRect c = contentsRect();
    QSize target;
    if (m_rotateMode) {
        // Fitting the diagonal lets the photo turn to any angle without leaving the widget. An
        // 800x600 photo has a diagonal of 1000, so in a 500 pixel square it is drawn at half size,
        // and so is its turned picture, whatever its dimensions.
        const int diag = qRound(std::sqrt(double(m_imageSize.width()) * m_imageSize.width() +
                                          double(m_imageSize.height()) * m_imageSize.height()));
        const int m = std::min(c.width(), c.height());
        const double s = m < diag ? double(m) / std::max(diag, 1) : 1.0;
        target = QSize(qRound(m_image.width() * s), qRound(m_image.height() * s));
    } else {
        // The unturned size is fitted, never enlarged, and its ratio is applied to the current
        // picture. The lower bound of 1 on the divisors covers a size that is still empty.
        QSize r = m_imageSize;
        if (c.width() < r.width() || c.height() < r.height())
            r.scale(c.size(), Qt::KeepAspectRatio);
        const double sx = double(r.width()) / std::max(m_imageSize.width(), 1);
        const double sy = double(r.height()) / std::max(m_imageSize.height(), 1);
        target = QSize(int(m_image.width() * sx), int(m_image.height() * sy));
    }
    return QRect(c.x() + (c.width() - target.width()) / 2, c.y() + (c.height() - target.height()) / 2,
                 target.width(), target.height());
}

void EditorRotatePreviewWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect c = contentsRect();
    const QRect target = targetRect();
    const double dpr = devicePixelRatioF();
    if (m_rotateMode) {
        const double s = m_image.width() > 0 ? double(target.width()) / m_image.width() : 1.0;
        // The cached copy is made in device pixels: half size on a screen with ratio 2 gives a
        // scale of 1.
        m_cache->setScale(dpr * s);
    } else {
        QSize r = m_imageSize;
        if (c.width() < r.width() || c.height() < r.height())
            r.scale(c.size(), Qt::KeepAspectRatio);
        const double sx = double(r.width()) / std::max(m_imageSize.width(), 1);
        const double sy = double(r.height()) / std::max(m_imageSize.height(), 1);
        // Rounding in the fitted size can make the two ratios differ slightly; the smaller one
        // serves both directions.
        m_cache->setScale(std::min(dpr * sx, dpr * sy));
    }
    if (!m_image.isNull()) {
        const QImage cached = m_cache->image(QStringLiteral("scaled"), m_image,
                                             painter.testRenderHint(QPainter::SmoothPixmapTransform));
        painter.drawImage(target, cached.isNull() ? m_image : cached);
    }

    // Smoothing would blur the thin grid lines.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen white(QColor(255, 255, 255, 160));
    QPen grey(QColor(128, 128, 128, 128));
    for (QPen* pen : {&white, &grey}) {
        // Other cap styles would lengthen the dashes into the gaps.
        pen->setCapStyle(Qt::FlatCap);
        pen->setDashPattern({3, 2});
    }
    const int cx = c.center().x();
    const int cy = c.center().y();
    const int left = target.left();
    const int top = target.top();
    const int right = target.left() + target.width() - 1;
    const int bottom = target.top() + target.height() - 1;
    // The grey grid lies one pixel right of and below the white one, so the lines show on both
    // dark and bright areas.
    for (int offset = 0; offset < 2; ++offset) {
        painter.setPen(offset == 0 ? white : grey);
        // The start is chosen so that a line falls on the centre: with the left edge at 100 and
        // the centre at 300, lines begin at 108 and reach 300 after four steps.
        for (int x = left + positiveMod(cx - left, kGridStep) + offset; x <= right; x += kGridStep)
            painter.drawLine(x, top + offset, x, bottom);
        for (int y = top + positiveMod(cy - top, kGridStep) + offset; y <= bottom; y += kGridStep)
            painter.drawLine(left + offset, y, right, y);
    }
}
