/*
 * Builds a frameless panel that sizes itself to its content and decides where it goes on screen.
 * setPlacement() only stores values; the window is moved when its Show event arrives, and
 * m_positioned then keeps later shows from moving it again. The docked state belongs to the dock
 * frame: button clicks and docked drags are handed to it, and its changed signal returns through
 * onDockChanged() to update the button and, if asked, place the window afresh. Subclasses fill the
 * panel in updateContent(), whose result decides in refresh() whether the window is shown at all.
 */
#include "editor/docking/EditorCommonPropertyDialog.h"

#include "editor/docking/EditorDockFrame.h"
#include "common/widgets/CoColorSpaceFix.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

EditorCommonPropertyDialog::EditorCommonPropertyDialog(QWidget* parent)
    : QFrame(parent)
{
    CoColorSpaceFix::instance();
    // The panel appears while the user works in another window, so showing it must not take the
    // keyboard focus from there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the layout's size hint as its fixed size, so it grows and shrinks with its
    // content and can't be resized by hand. place() relies on this when it uses sizeHint() as the
    // final size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* titleFrame = new QFrame(this);
    titleFrame->setObjectName(QStringLiteral("editorPropertyTitle"));
    m_titleLayout = new QHBoxLayout(titleFrame);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->setSpacing(0);

    m_titleButton = new CoIconButton(titleFrame);
    // With its width hint ignored, a long caption can't widen the window; the stretch of 1 gives
    // the button whatever width the other title buttons leave.
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleButton->setCursor(Qt::SizeAllCursor);
    // Mouse events on the caption go to the button, not to this window, so dragging has to be
    // picked up in eventFilter().
    m_titleButton->installEventFilter(this);
    m_titleLayout->addWidget(m_titleButton, 1, Qt::AlignVCenter);

    m_helpButton = new CoIconButton(QStringLiteral("titlebar_help"), titleFrame);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->hide();
    connect(m_helpButton, &CoIconButton::clicked, this, &EditorCommonPropertyDialog::onHelpButtonClicked);
    m_titleLayout->addWidget(m_helpButton);

    m_dockButton = new CoIconButton(QStringLiteral("titlebar_dock"), titleFrame);
    m_dockButton->setCheckable(true);
    m_dockButton->hide();
    connect(m_dockButton, &CoIconButton::clicked, this, &EditorCommonPropertyDialog::onDockButtonClicked);
    m_titleLayout->addWidget(m_dockButton);

    auto* closeButton = new CoIconButton(QStringLiteral("titlebar_close"), titleFrame);
    connect(closeButton, &CoIconButton::clicked, this, &QWidget::close);
    m_titleLayout->addWidget(closeButton);
    layout->addWidget(titleFrame);

    auto* propertyFrame = new QFrame(this);
    propertyFrame->setObjectName(QStringLiteral("editorPropertyFrame"));
    m_contentFrameLayout = new QVBoxLayout(propertyFrame);
    m_contentFrameLayout->setContentsMargins(0, 0, 0, 0);
    m_contentFrameLayout->setSpacing(0);
    auto* content = new QFrame(propertyFrame);
    content->setObjectName(QStringLiteral("editorPropertyContent"));
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentFrameLayout->addWidget(content);
    layout->addWidget(propertyFrame);
}

void EditorCommonPropertyDialog::setTitle(const QString& caption, const QString& helpId)
{
    m_titleButton->setText(caption);
    m_helpId = helpId;
    m_helpButton->setVisible(!helpId.isEmpty());
}

void EditorCommonPropertyDialog::setTitleMargins(int left, int top, int right, int bottom)
{
    m_titleLayout->setContentsMargins(left, top, right, bottom);
}

// The row is made on the first request, so a dialog that never asks for one has no 12 pixel gap
// under its content. Later calls return the same layout, still holding what was added before.
QLayout* EditorCommonPropertyDialog::bottomLayout()
{
    if (!m_bottomFrame) {
        m_bottomFrame = new QFrame(this);
        m_bottomFrame->setObjectName(QStringLiteral("editorPropertyBottom"));
        auto* bottom = new QHBoxLayout(m_bottomFrame);
        bottom->setContentsMargins(0, 12, 0, 0);
        m_contentFrameLayout->addWidget(m_bottomFrame);
    }
    return m_bottomFrame->layout();
}

void EditorCommonPropertyDialog::setBottomVisible(bool visible)
{
    // Without a bottom row the call has no effect, and the wish is not remembered for a row
    // created later.
    if (m_bottomFrame)
        m_bottomFrame->setVisible(visible);
}

void EditorCommonPropertyDialog::setPlacement(QWidget* anchor, int alignment, const QPointF& relativePosition,
                                              const QPoint& offset)
{
    m_anchor = anchor;
    // Only the AlignLeft and AlignTop flags are tested in place(); when one is missing, the
    // distance is measured from the anchor's right or bottom edge.
    m_alignment = alignment;
    m_relativePosition = relativePosition;
    m_offset = offset;
}

void EditorCommonPropertyDialog::setDockFrame(EditorDockFrame* frame)
{
    // Dropping the old connections also covers a repeated call with the same frame, which would
    // otherwise deliver each change twice.
    if (m_dockFrame)
        disconnect(m_dockFrame, nullptr, this, nullptr);
    m_dockFrame = frame;
    m_dockButton->setVisible(frame != nullptr);
    if (frame)
        connect(frame, &EditorDockFrame::changed, this, &EditorCommonPropertyDialog::onDockChanged);
}

void EditorCommonPropertyDialog::attachToDock(bool attach)
{
    // The frame answers setDialog() with its changed signal, which brings the dock button's
    // checked state and tooltip up to date.
    if (m_dockFrame)
        m_dockFrame->setDialog(attach ? this : nullptr);
}

bool EditorCommonPropertyDialog::isDocked() const
{
    // The frame's own flag is a lasting preference and can be true while it holds another dialog
    // or none, so the held dialog is compared as well.
    return m_dockFrame && m_dockFrame->isDocked() && m_dockFrame->dialog() == this;
}

bool EditorCommonPropertyDialog::refresh()
{
    // With the layout disabled, adding and removing many widgets in updateContent() causes no
    // relayout in between. activate() then computes the new size at once, before the window is
    // shown and placed by it.
    if (layout())
        layout()->setEnabled(false);
    const bool hasContent = updateContent();
    if (layout()) {
        layout()->setEnabled(true);
        layout()->activate();
    }
    setVisible(hasContent);
    return hasContent;
}

void EditorCommonPropertyDialog::onHelpButtonClicked()
{
    clearHoverState(m_helpButton);
    openHelpPage(m_helpId);
}

void EditorCommonPropertyDialog::onDockButtonClicked()
{
    if (m_dockFrame)
        m_dockFrame->toggle();
}

void EditorCommonPropertyDialog::onDockChanged(bool docked, bool resetPosition)
{
    m_dockButton->setChecked(docked);
    QString tip = QCoreApplication::translate("", docked ? "cmd/undock" : "cmd/dock");
    tip.replace(QLatin1Char('&'), QLatin1String("&&"));
    m_dockButton->setToolTip(tip);
    // Clearing the flag lets place() act once more: at once for a visible window, at the next Show
    // event for a hidden one.
    if (resetPosition) {
        m_positioned = false;
        if (isVisible())
            place();
    }
}

void EditorCommonPropertyDialog::place()
{
    if (m_positioned || !m_anchor)
        return;
    m_positioned = true;
    const QSize s = sizeHint();
    QWidget* a = m_anchor;
    // For an anchor 1000 wide, a hint 300 wide, a relative x of 1 and an offset of 10, right
    // alignment gives 1000 - 10 - 300 = 690. Left alignment with a relative x of 0 gives just the
    // offset, 10.
    const double x = (m_alignment & Qt::AlignLeft) ? s.width() * m_relativePosition.x() + m_offset.x()
                                                   : a->width() - m_offset.x() - s.width() * m_relativePosition.x();
    const double y = (m_alignment & Qt::AlignTop) ? s.height() * m_relativePosition.y() + m_offset.y()
                                                  : a->height() - m_offset.y() - s.height() * m_relativePosition.y();
    QPoint global = a->mapToGlobal(QPoint(int(x), int(y)));
    QScreen* screen = a->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // With a right edge at 1919, a 300 wide window wanted at x 1700 would reach 2000 and is
        // moved back to 1619. Vertically the top edge wins, so a window taller than the screen
        // keeps its title bar in view.
        const QRect r = screen->availableGeometry();
        if (global.x() + s.width() > r.right())
            global.setX(r.right() - s.width());
        if (global.y() + s.height() > r.bottom())
            global.setY(qMax(r.top(), r.bottom() - s.height()));
    }
    move(global);
}

bool EditorCommonPropertyDialog::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (isDocked()) {
            // Counting the docked position as placed matters after a drag out of the frame: the
            // window stays where it was dropped when it is hidden and shown again.
            m_positioned = true;
            m_dockFrame->reposition();
        } else {
            place();
        }
        if (m_dockFrame)
            m_dockFrame->dialogVisibilityChanged(this, false);
    } else if (event->type() == QEvent::Hide) {
        if (m_dockFrame)
            m_dockFrame->dialogVisibilityChanged(this, true);
    }
    return QFrame::event(event);
}

bool EditorCommonPropertyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleButton) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_dragging = true;
            // Global coordinates are used because the window moves under the cursor, which would
            // shift local ones during the drag.
            m_dragStartGlobal = mouse->globalPos();
            m_dragStartPos = pos();
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint target = m_dragStartPos + (mouse->globalPos() - m_dragStartGlobal);
            // The frame may undock the dialog during the drag. The next mouse move then takes the
            // other branch, and the window follows the cursor freely from the same start values.
            if (isDocked())
                m_dockFrame->dialogDragged(target);
            else
                move(target);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        }
    }
    return QFrame::eventFilter(watched, event);
}
