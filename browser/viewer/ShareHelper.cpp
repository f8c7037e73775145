/*
 * Creates the share actions and runs them against the page behind ShareAction. All of them end in
 * onActionTriggered, which reads the command name stored on the sending action. The picture is
 * asked for when a command runs, not when the menu is built, so it is the one current at that
 * moment, and a null picture ends the command without effect.
 */
#include "browser/viewer/ShareHelper.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/FullScreenPreviewWidget.h"
#include "browser/viewer/ShareAction.h"

#include "common/platform/ShareService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <QWidget>

ShareHelper::ShareHelper(ShareAction* target, QObject* parent) : QObject(parent), m_target(target) {}

// The command text must match one of the names compared in onActionTriggered, otherwise the action
// does nothing. The action belongs to this helper, so menus and widgets just refer to it.
QAction* ShareHelper::makeAction(const char* key, const char* command)
{
    auto* action = new QAction(QCoreApplication::translate("ShareHelper", key), this);
    action->setProperty("_shareCommand", QString::fromLatin1(command));
    connect(action, &QAction::triggered, this, &ShareHelper::onActionTriggered);
    return action;
}

void ShareHelper::addCopyAction(QMenu* menu, QWidget* widget)
{
    m_copy = makeAction("clipboard/copytoclipboard", "copy");
    m_copy->setShortcut(QKeySequence::Copy);
    if (menu)
        menu->addAction(m_copy);
    // Adding the action to a widget as well lets its shortcut work while the menu is closed.
    if (widget)
        widget->addAction(m_copy);
}

void ShareHelper::addFullScreenPreviewAction(QMenu* menu, QWidget* widget)
{
    m_preview = makeAction("viewer/fullscreenpreview", "fullscreenpreview");
    m_preview->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_F));
    if (menu)
        menu->addAction(m_preview);
    if (widget)
        widget->addAction(m_preview);
}

void ShareHelper::addOpenFromClipboardAction(QMenu* menu, QWidget* widget)
{
    // Shares m_paste with addPasteAction, so after calling both, setPasteEnabled and triggerPaste
    // reach the later action alone.
    m_paste = makeAction("editor/openfromclipboard", "paste");
    m_paste->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
    if (menu)
        menu->addAction(m_paste);
    if (widget)
        widget->addAction(m_paste);
}

void ShareHelper::addPasteAction(QWidget* first, QWidget* second)
{
    m_paste = makeAction("filecopy/paste", "paste");
    m_paste->setShortcut(QKeySequence::Paste);
    if (first)
        first->addAction(m_paste);
    if (second)
        second->addAction(m_paste);
}

void ShareHelper::addShareAction(QMenu* menu)
{
    m_share = makeAction("share/share", "share");
    // Without a share sheet the entry is not shown at all.
    m_share->setVisible(isShareAvailable());
    m_share->setEnabled(isShareAvailable());
    if (menu)
        menu->addAction(m_share);
}

void ShareHelper::setActionsEnabled(bool enabled)
{
    // Enabling the page's actions must not enable sharing where the platform has none. Paste is
    // left out here because it does not depend on a current picture and has its own switch.
    if (m_share)
        m_share->setEnabled(enabled && isShareAvailable());
    if (m_copy)
        m_copy->setEnabled(enabled);
    if (m_preview)
        m_preview->setEnabled(enabled);
}

void ShareHelper::setPasteEnabled(bool enabled)
{
    if (m_paste)
        m_paste->setEnabled(enabled);
}

void ShareHelper::triggerPaste()
{
    if (m_paste)
        m_paste->activate(QAction::Trigger);
}

void ShareHelper::onActionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !m_target)
        return;
    const QString command = action->property("_shareCommand").toString();
    if (command == QLatin1String("copy")) {
        QString name;
        const IMG::Image picture = m_target->shareImage(&name);
        if (!picture.isNull())
            copyImageToClipboard(m_targetWidget, picture.image(), name, QString());
    } else if (command == QLatin1String("paste")) {
        m_target->pasteMimeData(clipboardMimeData());
    } else if (command == QLatin1String("fullscreenpreview")) {
        // The picture is fetched when the timer fires. The timer is bound to this object, so
        // nothing runs if the helper is destroyed within the 100 ms.
        QTimer::singleShot(100, this, &ShareHelper::onFullScreenPreviewActionTriggered);
    } else if (command == QLatin1String("share")) {
        QString name;
        const IMG::Image picture = m_target->shareImage(&name);
        if (!picture.isNull())
            shareImage(picture.image());
    }
}

void ShareHelper::onFullScreenPreviewActionTriggered()
{
    if (!m_target)
        return;
    QString name;
    const IMG::Image picture = m_target->shareImage(&name);
    if (picture.isNull())
        return;
    // The preview gets the top-level window of the parent, or no parent when the helper's parent
    // is not a widget.
    auto* owner = qobject_cast<QWidget*>(parent());
    auto* preview = new FullScreenPreviewWidget(owner ? owner->window() : nullptr);
    preview->showImage(picture.image());
}
