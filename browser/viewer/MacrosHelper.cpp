/*
 * Fills a menu with the saved macros and plays a chosen one on the files the menu was built for.
 * The file list travels as a property of the menu, and the slots find it again through the action
 * that sent the signal, so one helper can serve several menus. Both ways of choosing a macro end
 * in play(), which checks the macro file, runs the dialog and relays the signals of the batch it
 * starts.
 */
#include "browser/viewer/MacrosHelper.h"

#include "browser/viewer/ViewerBatchRoutes.h"
#include "common/fs/PathInfo.h"
#include "common/platform/FileManager.h"
#include "common/shell/AppLog.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/HelpPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

QString tr(const char* key)
{
    return QCoreApplication::translate("MacrosHelper", key);
}

const QString MacroSuffix = QStringLiteral(".dmxmcr");

// Works because QMenu::addAction() makes the menu the parent of the action. A slot called without
// such a sender gets an empty list, and action is then left unset, so callers test the list first.
QStringList sourceOf(QObject* sender, QAction** action)
{
    auto* a = qobject_cast<QAction*>(sender);
    auto* menu = a ? qobject_cast<QMenu*>(a->parent()) : nullptr;
    if (!menu)
        return {};
    if (action)
        *action = a;
    return menu->property("_source").toStringList();
}

// Only a plain macro file directly inside the macro folder is played.
bool isSavedMacro(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || !info.fileName().endsWith(MacroSuffix, Qt::CaseInsensitive))
        return false;
    // Canonical paths resolve links and dots on both sides, so a file in a subfolder does not
    // match. The result is empty when the macro folder does not exist, and nothing is accepted
    // then.
    const QString folder = QFileInfo(macroFolderPath()).canonicalFilePath();
    return !folder.isEmpty() && info.canonicalPath() == folder;
}

} // namespace

MacrosHelper::MacrosHelper(QWidget* parent)
    : QObject(parent)
{
}

QStringList MacrosHelper::macroFiles()
{
    QStringList files;
    const QDir dir(macroFolderPath());
    // Links are left out here just as isSavedMacro() refuses them, so the menu offers no linked
    // entry that play() would turn down. A missing folder gives an empty list.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*") + MacroSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : entries)
        files << info.absoluteFilePath();
    return files;
}

void MacrosHelper::buildMenu(const QStringList& files, QMenu* menu)
{
    if (!menu)
        return;
    menu->setProperty("_source", files);
    const QStringList macros = macroFiles();
    for (const QString& path : macros) {
        // Only the last suffix is removed: "a.b.dmxmcr" is listed as "a.b". The full path goes
        // along as the data of the action.
        QAction* entry = menu->addAction(QFileInfo(path).completeBaseName());
        entry->setData(path);
        connect(entry, &QAction::triggered, this, &MacrosHelper::onTriggered);
    }
    if (!macros.isEmpty())
        menu->addSeparator();
    connect(menu->addAction(tr("macro/playmacro")), &QAction::triggered, this, &MacrosHelper::onOpenTriggered);
    connect(menu->addAction(tr("macro/macrofolder")), &QAction::triggered, this, &MacrosHelper::onFolderTriggered);
    menu->addSeparator();
    connect(menu->addAction(tr("label/help")), &QAction::triggered, this, &MacrosHelper::onHelpTriggered);
}

bool MacrosHelper::play(const QStringList& files, const QString& macroPath)
{
    if (files.isEmpty() || !isSavedMacro(macroPath))
        return false;
    const ViewerBatchRoutes& routes = viewerBatchRoutes();
    if (!routes.ready()) {
        appendLog(QStringLiteral("MacrosHelper"), QStringLiteral("no batch runner: macro not played"));
        return false;
    }
    QObject* processor = nullptr;
    auto* owner = qobject_cast<QWidget*>(parent());
    const int result = routes.runDialog(QStringLiteral("BatchResizeDialog"), QStringLiteral("Viewer/Macro"), owner,
                                        files, {macroPath}, &processor);
    // Only result 1 together with a processor counts as a start; otherwise the caller gets false
    // and no signal follows.
    if (result != 1 || !processor)
        return false;
    // The processor is known only as a QObject, so its signals are connected by name. This must
    // precede startBatch(), or a signal sent during the start would be lost.
    connect(processor, SIGNAL(started()), this, SIGNAL(started()));
    connect(processor, SIGNAL(finished()), this, SIGNAL(finished()));
    connect(processor, SIGNAL(success(QString, QString)), this, SIGNAL(fileChanged(QString, QString)));
    routes.startBatch(processor);
    return true;
}

void MacrosHelper::onTriggered()
{
    QAction* action = nullptr;
    const QStringList files = sourceOf(sender(), &action);
    if (files.isEmpty())
        return;
    play(files, action->data().toString());
}

void MacrosHelper::onOpenTriggered()
{
    // The list is copied before the file dialog opens, as sender() and the menu need not be valid
    // after its event loop.
    const QStringList files = sourceOf(sender(), nullptr);
    if (files.isEmpty())
        return;
    const QString path = QFileDialog::getOpenFileName(qobject_cast<QWidget*>(parent()), tr("macro/playmacro"),
                                                      macroFolderPath(),
                                                      QStringLiteral("(*") + MacroSuffix + QStringLiteral(")"));
    // The user can browse elsewhere in the dialog, but play() refuses a file that is not directly
    // in the macro folder.
    if (!path.isEmpty())
        play(files, path);
}

void MacrosHelper::onHelpTriggered()
{
    openHelpPage(QStringLiteral("viewer_macro"));
}

void MacrosHelper::onFolderTriggered()
{
    // Creates the folder on first use so that there is something to show; an existing one is left
    // as it is.
    QDir().mkpath(macroFolderPath());
    FS::revealInExplorer(FS::PathInfo::fromPath(macroFolderPath()));
}
