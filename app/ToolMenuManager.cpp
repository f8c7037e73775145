/*
 * Fills a menu with the tool commands and opens the matching window when one is triggered. Each
 * action carries its command name in the "_cmd" property, and one slot serves them all by reading
 * that property from its sender. The windows are kept in guarded pointers between uses, and a
 * finished capture is wrapped as mime data and passed on through tabRequested().
 */
#include "app/ToolMenuManager.h"

#include "browser/viewer/ClipboardServices.h"
#include "tools/batch/BatchRenameDialog.h"
#include "tools/tabs/ColorPickerDialog.h"
#include "tools/tabs/ScreenCaptureDialog.h"

#include <QAction>
#include <QWidget>

namespace {
struct MenuEntry {
    const char* textKey;
    const char* command;
};

// The macro only marks the keys for translation; tr() looks them up when the menu is built, so the
// context string has to equal the class name.
const MenuEntry Entries[] = {
    {QT_TRANSLATE_NOOP("ToolMenuManager", "screencapture/title"), "screencapture"},
    {QT_TRANSLATE_NOOP("ToolMenuManager", "colorpicker/title"), "colorpicker"},
    {QT_TRANSLATE_NOOP("ToolMenuManager", "cmd/rename"), "rename"},
};
}

ToolMenuManager::ToolMenuManager(QObject* parent)
    : QObject(parent)
{
}

ScreenCaptureDialog* ToolMenuManager::captureDialog() const
{
    return m_captureDialog;
}

ColorPickerDialog* ToolMenuManager::colorPicker() const
{
    return m_colorPicker;
}

BatchRenameDialog* ToolMenuManager::renameDialog() const
{
    return m_renameDialog;
}

// Null when the manager's parent is not a widget; the tool windows are then created without a
// parent.
QWidget* ToolMenuManager::parentWidget() const
{
    return qobject_cast<QWidget*>(parent());
}

bool ToolMenuManager::isCommandAvailable(const QString& command)
{
    // Has to agree with Entries and with the branches in onMenuActionTriggered(): a command
    // missing here gets a disabled action and is refused by the slot.
    return command == QLatin1String("screencapture") || command == QLatin1String("colorpicker") ||
           command == QLatin1String("rename");
}

void ToolMenuManager::populateMenu(QWidget* menu)
{
    if (!menu)
        return;
    for (const MenuEntry& entry : Entries) {
        // Owned by the menu, so the actions go away with it.
        auto* action = new QAction(tr(entry.textKey), menu);
        const QString command = QString::fromLatin1(entry.command);
        action->setProperty("_cmd", command);
        action->setEnabled(isCommandAvailable(command));
        connect(action, &QAction::triggered, this, &ToolMenuManager::onMenuActionTriggered);
        menu->addAction(action);
    }
}

void ToolMenuManager::onMenuActionTriggered()
{
    // Without a sender the command is empty, which the check below rejects.
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    if (!isCommandAvailable(command))
        return;
    QWidget* parent = parentWidget();
    QWidget* window = nullptr;
    if (command == QLatin1String("screencapture")) {
        if (!m_captureDialog) {
            m_captureDialog = new ScreenCaptureDialog(parent);
            // Connected only when the window is created; connecting on each use would deliver one
            // capture several times.
            connect(m_captureDialog, &ScreenCaptureDialog::captured, this, &ToolMenuManager::onScreenCaptured);
        }
        window = m_captureDialog;
    } else if (command == QLatin1String("colorpicker")) {
        if (!m_colorPicker)
            m_colorPicker = new ColorPickerDialog(parent);
        window = m_colorPicker;
    } else if (command == QLatin1String("rename")) {
        if (!m_renameDialog)
            m_renameDialog = new BatchRenameDialog(QStringLiteral("Batch/Rename"), parent);
        window = m_renameDialog;
    }
    if (window) {
        window->show();
        // show() does nothing for a window that is already visible, so raise() brings it to the
        // front.
        window->raise();
    }
}

void ToolMenuManager::onScreenCaptured(QImage image, QString filename)
{
    // Lives on the stack: a receiver must take what it needs before the signal returns.
    QMimeData mimeData;
    setMimeImageData(&mimeData, image, filename);
    emit tabRequested(QStringLiteral("editor"), mimeData, QStringLiteral("open"));
}
