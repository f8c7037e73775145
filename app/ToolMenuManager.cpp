#include "ToolMenuManager.h"

#include <QAction>
#include <QWidget>

namespace {
struct MenuEntry {
    const char* textKey;
    const char* command;
};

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

QWidget* ToolMenuManager::parentWidget() const
{
    return qobject_cast<QWidget*>(parent());
}

bool ToolMenuManager::isCommandAvailable(const QString& command)
{
    // ScreenCaptureDialog, ColorPickerDialog and BatchRenameDialog are not built yet; their
    // entries are listed but not offered until they are.
    Q_UNUSED(command);
    return false;
}

void ToolMenuManager::populateMenu(QWidget* menu)
{
    if (!menu)
        return;
    for (const MenuEntry& entry : Entries) {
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
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    if (!isCommandAvailable(command))
        return;
    QWidget* window = nullptr;
    if (command == QLatin1String("screencapture"))
        window = m_captureDialog;
    else if (command == QLatin1String("colorpicker"))
        window = m_colorPicker;
    else if (command == QLatin1String("rename"))
        window = m_renameDialog;
    if (window) {
        window->show();
        window->raise();
    }
}

void ToolMenuManager::onScreenCaptured(QImage image, QString filename)
{
    QMimeData mimeData;
    mimeData.setImageData(image);
    if (!filename.isEmpty())
        mimeData.setData(QStringLiteral("application/x-duskmeadow-filename"), filename.toUtf8());
    emit tabRequested(QStringLiteral("editor"), mimeData, QStringLiteral("open"));
}
