/*
 * Builds a frameless tool window around an ImageInfoFrame and supplies what a window frame would
 * otherwise give: a title to drag by, a close button and a size grip. Content calls go straight to
 * the inner frame, and its signals are passed on as the dialog's own. Showing and hiding depend on
 * the enabled flag, and the first show with a living anchor places the window.
 */
#include "browser/viewer/ImageInfoDialog.h"

#include "browser/viewer/ImageInfoFrame.h"

#include "common/widgets/CoIconButton.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>

ImageInfoDialog::ImageInfoDialog(QWidget* parent) : QFrame(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    // Showing the window leaves the active window as it is, which is why the methods that open it
    // on request also ask for focus.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_title = new CoIconButton(this);
    m_title->setText(tr("label/information"));
    // The ignored horizontal size hint keeps a long title suffix from widening the dialog.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setCursor(Qt::SizeAllCursor);
    m_title->installEventFilter(this);
    auto* close = new CoIconButton(QStringLiteral("titlebar_close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);

    m_frame = new ImageInfoFrame(this);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The frame asks for 600 pixels of height by itself; this lowers it on small screens. An
    // available height of 700 gives 560, and 1080 gives 864, which is capped at 600.
    const int available = screen ? int(screen->availableGeometry().height() * 0.8) : 600;
    m_frame->setMinimumHeight(qMin(available, 600));
    connect(m_frame, &ImageInfoFrame::navigate, this, &ImageInfoDialog::navigate);
    connect(m_frame, &ImageInfoFrame::editMetaRequested, this, &ImageInfoDialog::editMetaRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleFrame = new QFrame(this);
    titleFrame->setObjectName(QStringLiteral("editorPropertyTitle"));
    auto* titleBox = new QHBoxLayout(titleFrame);
    titleBox->setContentsMargins(0, 0, 0, 0);
    titleBox->setSpacing(0);
    titleBox->addWidget(m_title, 1, Qt::AlignVCenter);
    titleBox->addWidget(close);
    auto* propertyFrame = new QFrame(this);
    propertyFrame->setObjectName(QStringLiteral("editorPropertyFrame"));
    auto* propertyBox = new QVBoxLayout(propertyFrame);
    propertyBox->setContentsMargins(0, 0, 0, 0);
    propertyBox->setSpacing(0);
    auto* content = new QFrame(propertyFrame);
    content->setObjectName(QStringLiteral("editorPropertyContent"));
    auto* contentBox = new QVBoxLayout(content);
    contentBox->setContentsMargins(0, 0, 0, 0);
    contentBox->setSpacing(0);
    contentBox->addWidget(m_frame);
    propertyBox->addWidget(content);
    layout->addWidget(titleFrame);
    layout->addWidget(propertyFrame);

    // The grip belongs to no layout, so event() moves it to the corner on each resize. Being
    // created last, it lies above its sibling widgets.
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(16, 16);
}

void ImageInfoDialog::setAnchor(QWidget* anchor, const QPoint& offset)
{
    m_anchor = anchor;
    m_anchorOffset = offset;
}

void ImageInfoDialog::clear()
{
    m_frame->clear();
}

void ImageInfoDialog::setImageInfo(const IMG::ImageInfo& info)
{
    m_frame->setImageInfo(info);
}

void ImageInfoDialog::setFiles(int count, quint64 totalBytes)
{
    m_frame->setFiles(count, totalBytes);
}

void ImageInfoDialog::setEditButtonVisible(bool visible)
{
    m_frame->setEditButtonVisible(visible);
}

void ImageInfoDialog::setNavigationVisible(bool visible)
{
    m_frame->setNavigationVisible(visible);
}

void ImageInfoDialog::setTitleSuffix(const QString& suffix)
{
    m_title->setText(tr("label/information") + suffix);
}

void ImageInfoDialog::setDialogEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        // Visibility must be read before hide(), or the dialog would not come back when enabled
        // again. The flag starts as true, so enabling a dialog that was never disabled shows it.
        m_wasVisible = isVisible();
        hide();
    } else if (m_wasVisible) {
        show();
    } else {
        hide();
    }
}

void ImageInfoDialog::setDialogVisible(bool visible)
{
    // While the dialog is disabled, a request to show it ends in hide().
    if (m_enabled && visible) {
        show();
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
    }
}

void ImageInfoDialog::toggleDialog()
{
    if (!m_enabled || isVisible()) {
        hide();
        return;
    }
    show();
    setFocus(Qt::OtherFocusReason);
}

// Needs a living anchor, which event() checks. Setting the flag makes this happen once, so later
// shows keep the place the user chose.
void ImageInfoDialog::placeAtAnchor()
{
    m_positioned = true;
    QScreen* screen = m_anchor->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize hint = sizeHint();
    // Starts left of the anchor offset by 30 percent of the dialog's width: with a width of 500
    // and an offset of 40, x is 110 pixels left of the anchor's edge.
    QPoint p = m_anchor->mapToGlobal(
        QPoint(m_anchorOffset.x() + int(-hint.width() * 0.3), m_anchorOffset.y() + 8));
    if (area.isValid()) {
        // Shifts the window back when it would pass the right or bottom edge. With a right edge at
        // 1919 and a width of 500, x = 1500 becomes 1419.
        if (p.x() + hint.width() > area.right())
            p.setX(area.right() - hint.width());
        if (p.y() + hint.height() > area.bottom())
            p.setY(area.bottom() - hint.height());
    }
    move(p);
}

bool ImageInfoDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (!m_positioned && m_anchor)
            placeAtAnchor();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        break;
    case QEvent::Resize:
        m_grip->move(width() - m_grip->width(), height() - m_grip->height());
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool ImageInfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Dragging works in global coordinates because the title moves along with the window, which
    // would distort local ones. A window at (100, 100) pressed at (300, 200) and dragged to (320,
    // 190) lands at (120, 90). The events are still passed on, so the button handles them too.
    if (watched == m_title) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragging = true;
            m_pressPosition = static_cast<QMouseEvent*>(event)->globalPos();
            m_startPosition = pos();
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            move(m_startPosition + (static_cast<QMouseEvent*>(event)->globalPos() - m_pressPosition));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        }
    }
    return QFrame::eventFilter(watched, event);
}
