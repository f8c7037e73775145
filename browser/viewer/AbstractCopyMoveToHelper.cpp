/*
 * Fills a menu with target folders and, once one is chosen, passes the menu's files to a subclass
 * that copies or moves them. The file list travels as a property of the menu and the target as a
 * property of the entry, and the slots read them back through sender(), so they do nothing unless
 * a triggered menu entry called them. Both slots put the folder in the stored history first and
 * then go through processIn to process, which the two subclasses implement with the shared copier.
 */
#include "browser/viewer/AbstractCopyMoveToHelper.h"

#include "browser/copy/FileCopier.h"
#include "browser/favorites/DirFavManager.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

namespace {

const QString HistoryKey = QStringLiteral("Viewer/CopyToPathHistory");
const QString LastFolderKey = QStringLiteral("Viewer/CopyToPath");

// The submenu's files and the sending entry, when the sender is an entry of a submenu.
bool senderEntry(QObject* sender, QAction** action, QStringList* files)
{
    // QMenu::addAction makes the menu the parent of the action it creates, and this lookup relies
    // on that. An action with another parent is rejected.
    auto* a = qobject_cast<QAction*>(sender);
    auto* menu = a ? qobject_cast<QMenu*>(a->parent()) : nullptr;
    if (!menu)
        return false;
    *action = a;
    *files = menu->property("_source").toStringList();
    return !files->isEmpty();
}

} // namespace

AbstractCopyMoveToHelper::AbstractCopyMoveToHelper(QObject* parent)
    : QObject(parent)
{
    m_copier = new FileCopier(parent);
}

QList<FS::PathInfo> AbstractCopyMoveToHelper::recentFolders()
{
    const QByteArray bytes = CoConfigStore::value(HistoryKey).toByteArray();
    if (bytes.isEmpty())
        return {};
    return FS::PathInfo::listFromByteArray(bytes);
}

void AbstractCopyMoveToHelper::addRecentFolder(const FS::PathInfo& folder)
{
    QList<FS::PathInfo> list = recentFolders();
    // Walking backwards keeps the indexes still to be visited valid after a removal. With equal
    // entries gone, the prepend moves a known folder to the front instead of listing it twice.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) == folder)
            list.removeAt(i);
    }
    list.prepend(folder);
    while (list.size() > MaxRecentFolders)
        list.removeLast();
    CoConfigStore::setValue(HistoryKey, FS::PathInfo::listToByteArray(list));
}

QString AbstractCopyMoveToHelper::entryText(const FS::PathInfo& folder)
{
    const QString name = displayNameOfPath(folder);
    // A name of 64 characters stays whole; one of 65 becomes 30 + 3 + 30 = 63, keeping its start
    // and end.
    if (name.size() > 64)
        return name.left(30) + QStringLiteral("...") + name.right(30);
    return name;
}

void AbstractCopyMoveToHelper::addFolderEntry(QMenu* menu, const FS::PathInfo& folder)
{
    QAction* entry = menu->addAction(folder.icon(), entryText(folder));
    entry->setProperty("_pathInfo", QVariant::fromValue(folder));
    connect(entry, &QAction::triggered, this, &AbstractCopyMoveToHelper::onTriggered);
}

void AbstractCopyMoveToHelper::buildMenu(const QStringList& files, QMenu* menu)
{
    if (!menu)
        return;
    // Entries are appended without clearing the menu, so filling the same menu twice repeats them.
    // An empty file list still gives a full menu, but its entries then do nothing.
    menu->setProperty("_source", files);
    QList<FS::PathInfo> recent = recentFolders();
    // The stored list is read back uncut, so the limit is applied again here, to the menu only.
    while (recent.size() > MaxRecentFolders)
        recent.removeLast();
    if (!recent.isEmpty()) {
        menu->addAction(tr("folder/recentfolders") + QStringLiteral(":"))->setEnabled(false);
        for (const FS::PathInfo& folder : qAsConst(recent))
            addFolderEntry(menu, folder);
        menu->addSeparator();
    }
    const QList<DirFavLink> favorites = DirFavManager::instance()->list();
    if (!favorites.isEmpty()) {
        menu->addAction(tr("favorites/favorites") + QStringLiteral(":"))->setEnabled(false);
        for (const DirFavLink& link : favorites)
            addFolderEntry(menu, link.path);
    }
    menu->addSeparator();
    QAction* choose = menu->addAction(tr("folder/choosefolder") + QStringLiteral("..."));
    connect(choose, &QAction::triggered, this, &AbstractCopyMoveToHelper::onOpenTriggered);
}

void AbstractCopyMoveToHelper::processIn(const QStringList& files, const QString& folder)
{
    if (folder.isEmpty())
        return;
    process(files, folder);
}

void AbstractCopyMoveToHelper::onTriggered()
{
    QAction* action = nullptr;
    QStringList files;
    if (!senderEntry(sender(), &action, &files))
        return;
    const FS::PathInfo folder = action->property("_pathInfo").value<FS::PathInfo>();
    // A folder without a real path stops here, before it can enter the history.
    const QString path = folder.realPath();
    if (path.isEmpty())
        return;
    addRecentFolder(folder);
    processIn(files, path);
}

void AbstractCopyMoveToHelper::onOpenTriggered()
{
    QAction* action = nullptr;
    QStringList files;
    if (!senderEntry(sender(), &action, &files))
        return;
    QString start = CoConfigStore::stringValue(LastFolderKey);
    if (start.isEmpty())
        start = picturesPath();
    // The dialog is given its start folder; the process's working directory stays as it is.
    const QString folder =
        QFileDialog::getExistingDirectory(nullptr, QString(), start, QFileDialog::ShowDirsOnly);
    // Cancelling the dialog gives an empty string, which leaves the remembered folder and the
    // history unchanged.
    if (folder.isEmpty())
        return;
    CoConfigStore::setValue(LastFolderKey, folder);
    addRecentFolder(FS::PathInfo::fromPath(folder));
    processIn(files, folder);
}

CopyToHelper::CopyToHelper(QObject* parent)
    : AbstractCopyMoveToHelper(parent)
{
}

void CopyToHelper::process(const QStringList& files, const QString& folder)
{
    m_copier->copy(files, folder);
}

MoveToHelper::MoveToHelper(QObject* parent)
    : AbstractCopyMoveToHelper(parent)
{
    connect(m_copier, &FileCopier::processed, this, &MoveToHelper::onProcessed);
}

void MoveToHelper::process(const QStringList& files, const QString& folder)
{
    m_copier->move(files, folder);
}

void MoveToHelper::onProcessed(bool success, QString srcFilePath, QString)
{
    // A failed move emits nothing here.
    if (success)
        emit fileChanged(srcFilePath, srcFilePath);
}
