/*
 * Shows one picture in a frameless, application-modal window over the whole screen, with a close
 * button and a zoom bar that slides in at the bottom. Slider and view are linked both ways: the
 * slider sets the view's zoom, and onZoomChanged writes the view's zoom back to the slider. The
 * view covers the window and gets most events first, so an event filter on it and its viewport
 * handles resizing, the closing gestures and the pointer moves that drive the bar.
 */
#include "browser/viewer/FullScreenPreviewWidget.h"

#include "browser/viewer/FullScreenAnimator.h"

#include "common/graphics/GraphicsImageItem.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomSlider.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

FullScreenPreviewWidget::FullScreenPreviewWidget(QWidget* parent) : QWidget(parent)
{
    // Closing deletes the object, so it must be created with new and not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(300, 300);

    m_view = new GraphicsView(this);
    m_view->setPanMode(true);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the bar would not react to a
    // free pointer.
    m_view->viewport()->setMouseTracking(true);
    // The picture is drawn from copies scaled to the view, so a large photo zooms smoothly.
    m_item = new GraphicsImageItem();
    m_view->scene()->addItem(m_item);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_view);

    m_close = new CoIconButton(QStringLiteral("fullscreen_close"), this);
    m_close->setProperty("_style", QStringLiteral("minIcon"));
    m_bottom = new QFrame(this);
    m_bottom->setObjectName(QStringLiteral("bottom"));
    auto* row = new QHBoxLayout(m_bottom);
    row->setContentsMargins(0, 0, 0, 0);
    m_slider = new ZoomSlider(m_bottom);
    row->addStretch();
    row->addWidget(m_slider);
    row->addStretch();

    m_animator = new FullScreenAnimator(this);
    // Direction (0, 1) sends the bar out through the bottom edge. It starts hidden, since the
    // animator begins at position 1.
    m_animator->addWidget(m_bottom, 0, 1);
    // The "Back" curves overshoot: the bar rises slightly past its place before it settles, and
    // does the same before it leaves.
    m_animator->setEasingCurves(QEasingCurve(QEasingCurve::OutBack), QEasingCurve(QEasingCurve::InBack));

    connect(m_view, &GraphicsView::zoomChanged, this, &FullScreenPreviewWidget::onZoomChanged);
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_slider, &ZoomSlider::valueChanged, m_view, &GraphicsView::setZoom);
    connect(m_slider, &ZoomSlider::sliderPressed, m_view, &GraphicsView::enterFastMode);
    connect(m_slider, &ZoomSlider::sliderReleased, m_view, &GraphicsView::leaveFastMode);
}

QRectF FullScreenPreviewWidget::itemRect() const
{
    return m_item->boundingRect();
}

void FullScreenPreviewWidget::showImage(const QImage& image)
{
    // Changing window flags hides a widget, so this has to come before show. Qt::Window makes a
    // window of its own even when there is a parent.
    setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry().adjusted(0, 0, 1, 1));
    show();
    raise();
    activateWindow();
    m_view->setFocus(Qt::ActiveWindowFocusReason);

    // The order matters: the picture gives the scene rectangle, the rectangle gives the zoom
    // range, and only then does the slider hold a zoom that fits this picture.
    m_item->setImage(image);
    m_view->setSceneRectWithMargin(itemRect());
    updateZoomRange();
    m_view->setZoom(m_slider->sliderZoom());
    m_view->centerOn(m_item);
}

// Needs the current scene rectangle and view size. The view takes its limits from the slider, so
// the two cannot disagree about the range. Before a native window exists, the widget's own pixel
// ratio is used.
void FullScreenPreviewWidget::updateZoomRange()
{
    const qreal ratio = m_view->window()->windowHandle() ? m_view->window()->windowHandle()->devicePixelRatio()
                                                         : devicePixelRatioF();
    m_slider->updateRange(m_view->size(), ratio, m_view->sceneRect().size().toSize());
    m_view->setZoomRange(m_slider->minimumZoom(), m_slider->maximumZoom());
}

void FullScreenPreviewWidget::onZoomChanged(double zoom)
{
    m_view->setSceneRectWithMargin(itemRect());
    // A change that came from the slider already matches and stops here. For one made in the view,
    // the slider's signals are blocked, so that writing the value does not set the view's zoom a
    // second time.
    if (!qFuzzyCompare(m_slider->sliderZoom(), zoom)) {
        QSignalBlocker block(m_slider);
        m_slider->setValue(zoom);
    }
}

bool FullScreenPreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The view already has its new size when this event arrives. The event is not consumed, so the
    // view still handles it.
    if (watched == m_view && event->type() == QEvent::Resize) {
        updateZoomRange();
        m_view->setZoom(m_slider->sliderZoom());
        m_view->centerOn(m_item);
    } else if ((watched == m_view->viewport() || watched == m_view)
               && (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::ContextMenu)) {
        // The view takes the mouse itself; these close the preview wherever they happen.
        close();
        return true;
    } else if (watched == m_view && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        // Moves with a button down, such as panning, neither show nor hide the bar.
        if (move->buttons() == Qt::NoButton) {
            QRect r = m_animator->targetGeometry(m_bottom).adjusted(0, 0, 1, 1);
            const QPoint pos = m_view->viewport()->mapTo(this, move->pos());
            if (m_animator->isVisible()) {
                if (!r.contains(pos))
                    m_animator->setVisible(false);
            } else {
                // A hidden bar needs the pointer closer to the edge than a visible one. With a
                // window 1000 high and a bar of 40, the area starts at 960 and is 41 high; it
                // moves down by 4 * 41 / 5 = 32, so the bar appears from y = 992 on and stays
                // until the pointer goes above 960.
                r.translate(0, (4 * r.height()) / 5);
                if (r.contains(pos))
                    m_animator->setVisible(true);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FullScreenPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = m_bottom->sizeHint().height();
    // The target is the bar's shown place even while it is hidden; the animator adds the offset.
    m_animator->setTargetGeometry(m_bottom, QRect(0, height() - h, width(), h));
    m_close->move(width() - m_close->sizeHint().width() - 8, 8);
    m_close->raise();
    m_bottom->raise();
}

// Handles keys that reach the window rather than the view, whose Escape the event filter takes.
// Other keys are accepted without effect.
void FullScreenPreviewWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    event->accept();
}

void FullScreenPreviewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

void FullScreenPreviewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    close();
}
