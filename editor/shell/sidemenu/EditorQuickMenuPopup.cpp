/*
 * Shows a quick menu in a popup window under a title row that serves as a drag handle. popup()
 * creates the menu frame, forwards its clicks as selected() and places the window on the first
 * call with an anchor. An event filter on the title button moves the window during a drag.
 */
#include "editor/shell/sidemenu/EditorQuickMenuPopup.h"

#include "editor/shell/sidemenu/EditorQuickMenuFrame.h"
#include "common/widgets/CoIconButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

EditorQuickMenuPopup::EditorQuickMenuPopup(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("editorQuickMenuPopup"));
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the window size to the layout's size hint, so it grows when popup() adds the menu
    // frame.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QFrame(this);
    title->setObjectName(QStringLiteral("title"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleButton = new CoIconButton(title);
    m_titleButton->setText(QCoreApplication::translate("EditorQuickMenuPopup", "editor/quickmenu"));
    // The title's width is ignored, so the menu below decides how wide the popup gets.
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleButton->setCursor(Qt::SizeAllCursor);
    // The button covers the title row and receives the mouse events there, so dragging has to be
    // caught on it.
    m_titleButton->installEventFilter(this);
    titleLayout->addWidget(m_titleButton, 1, Qt::AlignVCenter);
    m_closeButton = new CoIconButton(QStringLiteral("titlebar_close"), title);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    titleLayout->addWidget(m_closeButton);
    layout->addWidget(title);
}

// In an area of 1920 by 1080 at the origin, a 300 by 400 popup anchored at (200, 900) starts at
// (-100, 900). The left edge moves x to 0, and since 1300 exceeds bottom(), 1079, y becomes 679.
QPoint EditorQuickMenuPopup::placement(const QPoint& anchorTopRight, const QSize& size, const QRect& r)
{
    QPoint p(anchorTopRight.x() - size.width(), anchorTopRight.y());
    // right() and bottom() are the last pixels inside; the left and top edges win.
    if (p.x() + size.width() > r.right())
        p.setX(r.right() - size.width());
    if (p.x() < r.left())
        p.setX(r.left());
    if (p.y() + size.height() > r.bottom())
        p.setY(r.bottom() - size.height());
    if (p.y() < r.top())
        p.setY(r.top());
    return p;
}

void EditorQuickMenuPopup::popup(const QuickMenuSectionList& sections, QWidget* anchor)
{
    m_frame = new EditorQuickMenuFrame(this);
    connect(m_frame, &EditorQuickMenuFrame::clicked, this, &EditorQuickMenuPopup::selected);
    // Connected after selected(), so receivers hear of the choice before the window closes.
    connect(m_frame, &EditorQuickMenuFrame::clicked, this, &QWidget::close);
    m_frame->setMenus(sections);
    layout()->addWidget(m_frame);

    // Without an anchor the flag stays false, and a later call that has one still places the
    // window. Once placed, a position the user dragged it to is kept.
    if (!m_positioned && anchor) {
        m_positioned = true;
        QScreen* screen = anchor->screen();
        const QRect r = screen ? screen->availableGeometry() : QRect();
        // The hint counts the menu only because the frame was filled and added to the layout
        // above.
        const QSize s = sizeHint();
        const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), 0));
        // With no screen the rectangle is invalid, and the corner is used without clamping.
        move(r.isValid() ? placement(corner, s, r) : QPoint(corner.x() - s.width(), corner.y()));
    }
    show();
}

bool EditorQuickMenuPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            m_dragging = true;
            // Global coordinates are needed, as local ones would shift with the moving window.
            // Pressed at (500, 300) with the window at (400, 290), a move to (520, 310) puts it at
            // (420, 300).
            m_pressPosition = e->globalPos();
            m_startPosition = pos();
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging)
                move(m_startPosition + static_cast<QMouseEvent*>(event)->globalPos() - m_pressPosition);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    // Events are passed on, so the button still handles its own presses and releases.
    return QFrame::eventFilter(watched, event);
}
