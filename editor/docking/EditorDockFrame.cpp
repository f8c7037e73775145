/*
 * Reserves a column as wide as the attached dialog and moves that separate window over it.
 * Position changes arrive from two sides, the native window's signals and the frame's own Move
 * events, and both restart one timer that ends in reposition(). The docked flag outlives the
 * dialog: setDialog() applies the current flag to whichever dialog comes next, while setDocked()
 * changes it and can store it. Both report through the changed signal.
 */
#include "editor/docking/EditorDockFrame.h"

#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWindow>

namespace {
// The vertical offset is kept on the dialog itself, so each dialog keeps its own height in the
// column when another takes its place. An unset property reads as 0, the top.
const char* const OffsetProperty = "_dockOffsetY";
const QString DockingKey = QStringLiteral("Editor/Docking");
}

EditorDockFrame::EditorDockFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collapseButton = new CoIconButton(QStringLiteral("editor_collapse"), this);
    m_collapseButton->setProperty("_style", QStringLiteral("minIcon"));
    layout->addStretch(1);
    layout->addWidget(m_collapseButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_collapseButton, &CoIconButton::clicked, this, &EditorDockFrame::onCollapseButtonClicked);

    m_repositionTimer = new QTimer(this);
    m_repositionTimer->setSingleShot(true);
    // Each further move restarts the timer, so the dialog follows once, 100 ms after the last
    // change, instead of at every step.
    m_repositionTimer->setInterval(100);
    connect(m_repositionTimer, &QTimer::timeout, this, &EditorDockFrame::onTimeout);

    m_docked = CoConfigStore::value(DockingKey, true).toBool();
    connectWindow();
}

void EditorDockFrame::connectWindow()
{
    // This runs at every Show and ParentChange, so the former connections must go first or each
    // window change would be handled several times.
    for (const QMetaObject::Connection& c : qAsConst(m_windowConnections))
        disconnect(c);
    m_windowConnections.clear();
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle)
        return;
    m_windowConnections << connect(handle, &QWindow::xChanged, this, &EditorDockFrame::onWindowsChanged)
                        << connect(handle, &QWindow::yChanged, this, &EditorDockFrame::onWindowsChanged)
                        << connect(handle, &QWindow::widthChanged, this, &EditorDockFrame::onWindowsChanged)
                        << connect(handle, &QWindow::heightChanged, this, &EditorDockFrame::onWindowsChanged);
}

void EditorDockFrame::setDialog(QWidget* dialog)
{
    if (m_dialog && m_dialog != dialog)
        m_dialog->removeEventFilter(this);
    m_dialog = dialog;
    // The dialog's content changes after it is attached (another object, another tool): the
    // column follows its width, or the window would hang past the main window's edge.
    if (dialog)
        dialog->installEventFilter(this);
    if (dialog && m_docked) {
        reserveDialogWidth();
        show();
        reposition();
    } else {
        hide();
    }
    emit changed(m_docked, false);
    m_collapseButton->show();
}

// The reset is announced only when undocking. toggle() asks for it, so the dialog returns to its
// anchor; dialogDragged() does not, so the dialog stays under the cursor.
void EditorDockFrame::setDocked(bool docked, bool resetOffset, bool announceReset, bool save)
{
    m_docked = docked;
    if (m_dialog) {
        if (resetOffset)
            m_dialog->setProperty(OffsetProperty, 0);
        if (docked) {
            reserveDialogWidth();
            show();
            reposition();
        } else {
            hide();
        }
    } else {
        hide();
    }
    if (save)
        CoConfigStore::setValue(DockingKey, docked);
    emit changed(docked, !docked && announceReset);
}

void EditorDockFrame::reserveDialogWidth()
{
    if (!m_dialog)
        return;
    // Before its first show a window's width is not yet its own: the hint is what it will take.
    const int width = m_dialog->testAttribute(Qt::WA_Resized) || m_dialog->isVisible()
                              ? qMax(m_dialog->width(), m_dialog->minimumSizeHint().width())
                              : m_dialog->sizeHint().width();
    // Setting the minimum width triggers a new layout of the row, so an unchanged width is left
    // alone.
    if (width != minimumWidth())
        setMinimumWidth(width);
}

bool EditorDockFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && m_docked && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        reserveDialogWidth();
    return QFrame::eventFilter(watched, event);
}

void EditorDockFrame::toggle()
{
    setDocked(!m_docked, true, true, true);
}

void EditorDockFrame::reposition()
{
    if (!m_dialog || !m_docked)
        return;
    show();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // A frame whose corner is at (1600, 80) and a stored offset of 40 put the dialog at (1600,
    // 120).
    m_dialog->move(origin + QPoint(0, m_dialog->property(OffsetProperty).toInt()));
}

void EditorDockFrame::dialogDragged(const QPoint& position)
{
    if (!m_dialog)
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // While docked, the dialog slides only up and down; the horizontal distance is just measured.
    // With the frame at x 1600, a target of 1560 keeps it docked and 1550 reaches the 50 pixel
    // limit and undocks it. Undocking also sets the stored offset to 0, so the next docking starts
    // at the top.
    m_dialog->move(m_dialog->x(), position.y());
    m_dialog->setProperty(OffsetProperty, position.y() - origin.y());
    if (qAbs(position.x() - origin.x()) >= 50)
        setDocked(false, true, false, true);
}

void EditorDockFrame::dialogVisibilityChanged(QWidget* dialog, bool hidden)
{
    // Reports from a dialog other than the held one are ignored. The button shows only while the
    // held dialog is hidden and leaves the column empty.
    if (dialog && dialog == m_dialog)
        m_collapseButton->setVisible(hidden);
}

void EditorDockFrame::onTimeout()
{
    reposition();
}

void EditorDockFrame::onWindowsChanged()
{
    if (m_dialog && m_docked)
        m_repositionTimer->start();
}

void EditorDockFrame::onCollapseButtonClicked()
{
    hide();
}

bool EditorDockFrame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:   // the top-level window gets its native handle only when shown
        connectWindow();
        break;
    case QEvent::Move:
        // The frame can shift inside the main window without that window moving, for instance when
        // a neighbour in the row changes, and the QWindow signals would not tell.
        if (m_dialog && m_docked)
            m_repositionTimer->start();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}
