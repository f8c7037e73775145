/*
 * Builds the action set of a picture page and carries out the commands behind it. The constructor
 * stores the actions by number, and that number decides what a trigger does: the page's handler
 * may take it, otherwise runDefault picks the method. Much of the file work goes to a batch
 * processor from viewerBatchRoutes(), whose signals come back through slots here and leave as
 * fileChanged, fileRenamed, batchStarted and batchFinished. For a context menu the entries are
 * first enabled to suit the selection, and submenus that fill themselves on opening are hung in
 * just before it shows.
 */
#include "browser/viewer/ViewerActions.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/MetadataWriteFormats.h"
#include "browser/viewer/ViewerActionHandler.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/viewer/AbstractCopyMoveToHelper.h"
#include "browser/viewer/MacrosHelper.h"
#include "browser/viewer/MetaDataEditDialog.h"
#include "browser/viewer/MetaDataPasteDialog.h"
#include "browser/viewer/MetaTimeEditDialog.h"
#include "browser/viewer/ViewerBatchRoutes.h"
#include "common/fs/PathInfo.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoDialog.h"
#include "common/widgets/HelpPage.h"

#include "image/ImageFormat.h"
#include "image/MediaFormat.h"
#include "common/fs/AtomicFile.h"
#include "common/fs/AtomicWrite.h"
#include "common/fs/FileOperations.h"
#include "image/Image.h"
#include "image/ImageInfo.h"
#include "image/ImageTransform.h"
#include "common/platform/FileClipboard.h"
#include "common/platform/FileManager.h"
#include "common/platform/OpenWith.h"
#include "common/platform/ShareService.h"
#include "browser/thumbnails/FileItem.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/RefusalNotice.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QUrl>
#include <QWidget>

namespace {

// Gives the free functions here the same translation context that the class uses.
QString tr(const char* key)
{
    return QCoreApplication::translate("ViewerActions", key);
}

// The leading spaces set an entry in under the disabled heading that addLabel puts above it.
QString indented(const char* key)
{
    return QStringLiteral("   ") + tr(key);
}

// Destination menus of the copy-to and move-to entries: code, copy, flag group.
const struct {
    int code;
    bool copy;
    // -1 stands for the selected files; 0 to 2 are passed to the handler's flaggedFiles.
    int flag;
} kDestinationMenus[] = {{14, true, -1}, {15, false, -1}, {58, true, 0}, {59, false, 0},
                         {62, true, 1},  {63, false, 1},  {66, true, 2}, {67, false, 2}};

// Operation names of the rotate worker for codes 29 to 33.
QString rotateOperation(int code)
{
    // Any code not named here ends as the horizontal flip, so callers must pass 29 to 33.
    switch (code) {
    case 29:
        return QStringLiteral("rotate90");
    case 30:
        return QStringLiteral("rotate270");
    case 31:
        return QStringLiteral("rotate180");
    case 32:
        return QStringLiteral("flipVertical");
    default:
        return QStringLiteral("flipHorizontal");
    }
}

} // namespace

// The order of the calls below is the order of the entries in the context menu, because m_list is
// shown as it was filled. With shortcuts on, a parent widget is required, since the second keys
// are added to it.
ViewerActions::ViewerActions(const QList<int>& excludedCodes, bool withShortcuts, QWidget* parent)
    : QObject(parent), m_parent(parent), m_withShortcuts(withShortcuts)
{
    // Has to come before the first addTop or addHolder, which look up the excluded codes while the
    // menu is being built.
    for (int code : excludedCodes)
        m_excluded.insert(code);

    addTop(0, tr("close"), QKeySequence(Qt::Key_Escape));
    addTop(1, tr("viewer/loupeview"), QKeySequence(Qt::Key_Space), true);
    addTop(2, tr("viewer/fullscreen"), QKeySequence(Qt::Key_Return), true);
    addTop(3, tr("slideshow/slideshow"), QKeySequence(Qt::CTRL + Qt::Key_S), true);
    addSeparator();
    addTop(5, tr("cmd/edit"), QKeySequence(Qt::SHIFT + Qt::Key_Return), true);
    addTop(6, tr("cmd/play"), QKeySequence(Qt::CTRL + Qt::Key_O), true);
    addTop(7, tr("editor/openwith") + QStringLiteral("..."));
    addTop(8, tr("showinfinder"));
    addTop(9, tr("viewer/showinfo"), QKeySequence(Qt::CTRL + Qt::Key_I), true);
    addSeparator();
    addTop(11, tr("filecopy/copy"), QKeySequence(QKeySequence::Copy), true);
    addTop(12, tr("filecopy/cut"), QKeySequence(QKeySequence::Cut), true);
    addTop(13, tr("filecopy/paste"), QKeySequence(QKeySequence::Paste), true);
    addTop(14, tr("filecopy/copyto"));
    addTop(15, tr("filecopy/moveto"));
    addSeparator();
    addTop(16, tr("delete"), QKeySequence(QKeySequence::Delete), true);
    addTop(17, tr("filecopy/duplicate"));
    addTop(18, tr("cmd/rename"), QKeySequence(Qt::CTRL + Qt::Key_E), true);
    addTop(19, tr("resize/resize"));
    addTop(20, tr("format/changeformat"));
    addTop(27, tr("macro/macros"));
    addTop(21, tr("split/split"));
    QMenu* merge = addHolder(22, tr("bracketing/photomerge"));
    addEntry(merge, 24, tr("bracketing/mergetohdr"));
    addEntry(merge, 23, tr("bracketing/focusstacking"));
    merge->addSeparator();
    addEntry(merge, 26, tr("label/help") + QStringLiteral(" (") + tr("bracketing/mergetohdr") + QStringLiteral(")"));
    addEntry(merge, 25,
             tr("label/help") + QStringLiteral(" (") + tr("bracketing/focusstacking") + QStringLiteral(")"));
    addSeparator();
    addTop(29, tr("rotate/right"), QKeySequence(Qt::CTRL + Qt::Key_BracketRight), true);
    addTop(30, tr("rotate/left"), QKeySequence(Qt::CTRL + Qt::Key_BracketLeft), true);
    QMenu* rotate = addHolder(28, tr("rotate/rotate"));
    addEntry(rotate, 31, tr("rotate/180"));
    addEntry(rotate, 32, tr("rotate/flipvertical"));
    addEntry(rotate, 33, tr("rotate/fliphorizontal"));
    // With both the metadata and the flag menu excluded, this separator and the one after the flag
    // menu would follow each other directly.
    if (!(m_excluded.contains(34) && m_excluded.contains(49)))
        addSeparator();

    m_metadataMenu = addHolder(34, tr("metadata/metadata"));
    addEntry(m_metadataMenu, 35, tr("metadata/edit"));
    addEntry(m_metadataMenu, 41, tr("metadata/editcapturetime"));
    m_metadataMenu->addSeparator();
    addLabel(m_metadataMenu, tr("rating/setrating") + QStringLiteral(":"));
    const char* ratings[] = {"rating/rating0", "rating/rating1", "rating/rating2",
                             "rating/rating3", "rating/rating4", "rating/rating5"};
    const Qt::Key digits[] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5};
    // The codes run from 43 to 48 in rating order: i = 3 gives code 46, "rating/rating3" and
    // Ctrl+Alt+3. setRating subtracts 43 again, so the order must stay.
    for (int i = 0; i < 6; ++i)
        addEntry(m_metadataMenu, 43 + i, indented(ratings[i]), QKeySequence(Qt::CTRL + Qt::ALT + digits[i]), true, true);
    m_metadataMenu->addSeparator();
    addEntry(m_metadataMenu, 37, tr("metadata/showgps"));
    addEntry(m_metadataMenu, 38, tr("metadata/deletegps"));
    m_metadataMenu->addSeparator();
    addEntry(m_metadataMenu, 39, tr("metadata/copy"));
    addEntry(m_metadataMenu, 40, tr("metadata/paste"));
    m_metadataMenu->addSeparator();
    addEntry(m_metadataMenu, 36, tr("metadata/delete"));

    QMenu* flags = addHolder(49, tr("flag/flag"));
    addLabel(flags, tr("flag/setflag") + QStringLiteral(":"));
    addEntry(flags, 52, indented("flag/unflagged"), QKeySequence(Qt::CTRL + Qt::Key_U), true, true);
    addEntry(flags, 50, indented("flag/picked"), QKeySequence(Qt::CTRL + Qt::Key_P), true, true);
    addEntry(flags, 51, indented("flag/rejected"), QKeySequence(Qt::CTRL + Qt::Key_J), true, true);
    flags->addSeparator();
    // One row per flag group, in the order unflagged, picked, rejected: the submenu's holder, then
    // select, delete, copy to and move to. The numbers must agree with runDefault and
    // kDestinationMenus.
    const int groups[][5] = {{55, 56, 57, 58, 59}, {53, 60, 61, 62, 63}, {54, 64, 65, 66, 67}};
    for (const auto& g : groups) {
        auto* menu = new QMenu(m_parent);
        // The title stays empty here because it carries a file count, which prepareContextMenu
        // fills in before the menu opens.
        QAction* holder = addEntry(flags, g[0], QString());
        holder->setMenu(menu);
        addEntry(menu, g[1], tr("object/figureselect"));
        addEntry(menu, g[2], tr("delete"));
        addEntry(menu, g[3], tr("filecopy/copyto"));
        addEntry(menu, g[4], tr("filecopy/moveto"));
    }
    addSeparator();
    // Code 68 (wallpaper): this desktop has no wallpaper setter, so the submenu is never built.
    addTop(74, tr("share/share"));
    // Without a share sheet the command is not shown at all.
    if (QAction* share = m_actions.value(74))
        share->setVisible(isShareAvailable());
    addTop(4, tr("preferences/settings"));

    // Second keys of full screen and rename, counted as those actions.
    if (m_withShortcuts) {
        // An excluded action is not in the map, so its second key is left out too.
        if (QAction* full = m_actions.value(2)) {
            auto* enter = new QAction(this);
            enter->setShortcut(QKeySequence(Qt::Key_Enter));
            enter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_parent->addAction(enter);
            // The extra key triggers the real action instead of the slot. onActionTriggered looks
            // its sender up in m_actions, where this helper action is not listed.
            connect(enter, &QAction::triggered, full, &QAction::trigger);
        }
        if (QAction* rename = m_actions.value(18)) {
            auto* f2 = new QAction(this);
            f2->setShortcut(QKeySequence(Qt::Key_F2));
            f2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_parent->addAction(f2);
            connect(f2, &QAction::triggered, rename, &QAction::trigger);
        }
    }

    m_copyTo = new CopyToHelper(m_parent);
    m_moveTo = new MoveToHelper(m_parent);
    // Both helpers, the macros and the plain batches report through the same fileChanged signal,
    // so the page has one place to react.
    connect(m_copyTo, &AbstractCopyMoveToHelper::fileChanged, this, &ViewerActions::fileChanged);
    connect(m_moveTo, &AbstractCopyMoveToHelper::fileChanged, this, &ViewerActions::fileChanged);
    m_macros = new MacrosHelper(m_parent);
    connect(m_macros, &MacrosHelper::started, this, &ViewerActions::onBatchStarted);
    connect(m_macros, &MacrosHelper::finished, this, &ViewerActions::onBatchFinished);
    connect(m_macros, &MacrosHelper::fileChanged, this, &ViewerActions::fileChanged);
}

// Creates an action and files it under its code. The code must be unique: a second action with the
// same number would replace the first in the map, and the first would then no longer be recognised
// when triggered. With page set, the action is also added to the parent widget, so its shortcut
// works without an open menu.
QAction* ViewerActions::makeAction(int code, const QString& title, const QKeySequence& key, bool page, bool checkable)
{
    auto* action = new QAction(title, this);
    action->setCheckable(checkable);
    if (m_withShortcuts && !key.isEmpty()) {
        action->setShortcut(key);
        // These shortcuts react while the focus is in the parent widget or its children. Code 0
        // keeps Qt's default context, which covers the whole window.
        if (code != 0)
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(action, &QAction::triggered, this, &ViewerActions::onActionTriggered);
    if (page && m_parent)
        m_parent->addAction(action);
    m_actions.insert(code, action);
    return action;
}

// An excluded top-level entry is not created at all, so it has no shortcut either, and later
// lookups by its code find null.
void ViewerActions::addTop(int code, const QString& title, const QKeySequence& key, bool page)
{
    if (m_excluded.contains(code))
        return;
    m_list.append(makeAction(code, title, key, page, false));
}

void ViewerActions::addSeparator()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_list.append(separator);
}

// Returns a menu even when the code is excluded, so the constructor can fill it without checks.
// The holder is not connected to onActionTriggered, because opening a submenu is not a command.
QMenu* ViewerActions::addHolder(int code, const QString& title)
{
    auto* menu = new QMenu(m_parent);
    if (!m_excluded.contains(code)) {
        auto* holder = new QAction(title, this);
        holder->setMenu(menu);
        m_actions.insert(code, holder);
        m_list.append(holder);
    }
    return menu;
}

// Does not look at the excluded codes. Entries of an excluded submenu therefore still exist, and
// their shortcuts and triggerAction keep working; excluding 34 hides the metadata menu but leaves
// the rating keys.
QAction* ViewerActions::addEntry(QMenu* menu, int code, const QString& title, const QKeySequence& key, bool page,
                                 bool checkable)
{
    QAction* action = makeAction(code, title, key, page, checkable);
    menu->addAction(action);
    return action;
}

void ViewerActions::addLabel(QMenu* menu, const QString& title)
{
    // A disabled action serves as a heading. It is not in m_actions, so enableAll does not turn it
    // into something clickable.
    auto* label = new QAction(title, this);
    label->setEnabled(false);
    menu->addAction(label);
}

void ViewerActions::setWaitingWidget(CoWaitingWidget* widget)
{
    m_waiting = widget;
}

// Takes the same route as a click, with the handler asked first. A code without an action does
// nothing.
void ViewerActions::triggerAction(int code)
{
    if (QAction* action = m_actions.value(code))
        action->activate(QAction::Trigger);
}

void ViewerActions::onActionTriggered()
{
    auto* sender = qobject_cast<QAction*>(this->sender());
    int code = -1;
    // The map goes from code to action, so the code is found by searching for the sender. Senders
    // not in the map leave it at -1 and are ignored.
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        if (it.value() == sender) {
            code = it.key();
            break;
        }
    }
    if (code < 0)
        return;
    // The page has the first say; true from the handler means the action is done and the default
    // must not run as well.
    if (m_handler && m_handler->handleAction(code))
        return;
    runDefault(code);
}

void ViewerActions::runDefault(int code)
{
    if (!m_handler)
        return;
    // The selection is read when the command runs, not when the menu was prepared. It may be
    // empty, so the cases or the methods they call check for that.
    const QList<QString> files = m_handler->selectedFiles();
    switch (code) {
    case 7:
        // The desktop opens the file with its own choice of program.
        if (files.size() == 1)
            QDesktopServices::openUrl(QUrl::fromLocalFile(files.first()));
        break;
    case 8:
        // With several files selected, the first one is shown.
        if (!files.isEmpty())
            FS::revealInExplorer(FS::PathInfo::fromPath(files.first()));
        break;
    case 11:
        // The message appears when the copy reports success; cutting below gives no message.
        if (!files.isEmpty() && copyFilesToClipboard(files, false))
            CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_parent), tr("clipboard/copycomplete"), true, 0);
        break;
    case 12:
        if (!files.isEmpty())
            copyFilesToClipboard(files, true);
        break;
    case 74:
        if (!files.isEmpty())
            shareFiles(files);
        break;
    case 16:
        deleteFiles(files);
        break;
    case 57:
    case 61:
    case 65:
        // Deletes a whole flag group instead of the selection: 57 is group 0, 61 group 1 and 65
        // group 2.
        deleteFiles(m_handler->flaggedFiles(code == 57 ? 0 : code == 61 ? 1 : 2));
        break;
    case 17:
        duplicateFiles(files);
        break;
    case 18:
        renameFiles(files);
        break;
    case 19:
        resizeFiles(files);
        break;
    case 20:
        changeFormat(files);
        break;
    case 21:
        splitFiles(files);
        break;
    case 24:
        mergeFiles(files, QStringLiteral("hdr"));
        break;
    case 23:
        mergeFiles(files, QStringLiteral("focus"));
        break;
    case 26:
        openHelpPage(QStringLiteral("viewer_mergetohdr"));
        break;
    case 25:
        openHelpPage(QStringLiteral("viewer_focusstacking"));
        break;
    case 50:
    case 51:
    case 52:
        setFlag(files, code);
        break;
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
        if (!files.isEmpty())
            rotateFiles(files, code);
        break;
    case 35:
    case 36:
    case 38:
    case 39:
    case 40:
    case 41:
        runMetadataCommand(files, code);
        break;
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
        setRating(files, code);
        break;
    case 56:
    case 60:
    case 64:
        // Selecting files is the page's business, so the group's paths are sent out as a request:
        // 56 is group 0, 60 group 1 and 64 group 2.
        emit fileSelectionRequested(m_handler->flaggedFiles(code == 56 ? 0 : code == 60 ? 1 : 2));
        break;
    default:
        // The batch file and metadata operations run elsewhere.
        break;
    }
}

// Also tells the user and writes to the log when the runner is missing, so callers can simply
// return. Code that has another way to do the work asks ready() directly and avoids the message.
bool ViewerActions::batchRunnerReady()
{
    if (viewerBatchRoutes().ready())
        return true;
    appendLog(QStringLiteral("ViewerActions"), QStringLiteral("the batch runner is not installed"));
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_parent), tr("viewer/nobatchrunner"), true, 0);
    return false;
}

void ViewerActions::connectBatch(QObject* processor)
{
    // The processor is known here as a plain QObject, so the connections go by signature text. A
    // wrong or changed signature shows up at run time, not when compiling.
    connect(processor, SIGNAL(started()), this, SLOT(onBatchStarted()));
    connect(processor, SIGNAL(finished()), this, SLOT(onBatchFinished()));
    connect(processor, SIGNAL(success(QString, QString)), this, SIGNAL(fileChanged(QString, QString)));
}

// Starts a worker without a dialog of its own. True means the batch was handed to startBatch, not
// that any file succeeded; the results arrive through the signals. An empty list, a missing runner
// or a processor that could not be created gives false.
bool ViewerActions::runBatch(const QString& workerClass, const QList<QString>& files, const QVariantMap& parameters,
                             bool flagRun, const QVariantList& values)
{
    if (files.isEmpty() || !batchRunnerReady())
        return false;
    const ViewerBatchRoutes& routes = viewerBatchRoutes();
    QObject* processor = routes.createBatch(m_parent, workerClass, files, values, parameters, 1000, true);
    if (!processor)
        return false;
    // The signals are connected before startBatch, so none sent during the start is lost. A flag
    // run gathers its paths and reports them together at the end, where other runs pass each
    // success straight on as fileChanged.
    if (flagRun) {
        connect(processor, SIGNAL(started()), this, SLOT(onBatchStarted()));
        connect(processor, SIGNAL(finished()), this, SLOT(onFlagFinished()));
        // The slot takes one argument, so Qt drops the second path of the signal.
        connect(processor, SIGNAL(success(QString, QString)), this, SLOT(onFlagSucceeded(QString)));
    } else {
        connectBatch(processor);
    }
    routes.startBatch(processor);
    return true;
}

void ViewerActions::runBatchDialog(const QString& dialogClass, const QString& settingsKey,
                                   const QList<QString>& files)
{
    if (files.isEmpty() || !batchRunnerReady())
        return;
    const ViewerBatchRoutes& routes = viewerBatchRoutes();
    QObject* processor = nullptr;
    // Anything but result 1, or a missing processor, means there is nothing to start.
    if (routes.runDialog(dialogClass, settingsKey, m_parent, files, QList<QString>(), &processor) != 1 || !processor)
        return;
    connectBatch(processor);
    routes.startBatch(processor);
}

void ViewerActions::mergeFiles(const QList<QString>& files, const QString& mode)
{
    if (files.isEmpty() || !batchRunnerReady())
        return;
    const ViewerBatchRoutes& routes = viewerBatchRoutes();
    // This route is tested separately, and without it the command ends quietly. Its progress is
    // not connected to the batch slots here.
    if (routes.runImageStacks)
        routes.runImageStacks(mode, m_parent, files);
}

void ViewerActions::deleteFiles(const QList<QString>& files)
{
    if (files.isEmpty())
        return;
    // Asking is the default when the setting has not been stored.
    if (CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool()) {
        // One file is named by its path; for several the text gives their number.
        const QString text = files.size() == 1
                                 ? tr("fileop/querydelete").replace(QLatin1String("%1"), files.first())
                                 : tr("fileop/querydeletefiles").replace(QLatin1String("%1"), QString::number(files.size()));
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Yes | QMessageBox::No, m_parent);
        box.setObjectName(QStringLiteral("deleteQuestion"));
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    // Work continues with the paths that removeFiles returned, so a file missing from that list
    // keeps its flag and causes no signal.
    const QStringList gone = FS::removeFiles(files);
    for (const QString& path : gone) {
        // The flag is set back before the signal goes out, so receivers that read it see the new
        // state.
        ThumbnailDatabase::instance()->setFileFlag(path, 0, false);
        emit fileChanged(path, path);
    }
}

void ViewerActions::duplicateFiles(const QList<QString>& files)
{
    runBatch(QStringLiteral("BatchDuplicateWorker"), files, {{QStringLiteral("title"), tr("filecopy/duplicate")}}, false);
}

void ViewerActions::setFlag(const QList<QString>& files, int code)
{
    if (files.isEmpty())
        return;
    // The menu codes do not follow the flag values: 50 becomes 1, 51 becomes 2 and 52 becomes 0.
    const int flag = code == 50 ? 1 : code == 51 ? 2 : 0;
    QVariantMap parameters;
    parameters.insert(QStringLiteral("title"), tr("flag/setflag"));
    parameters.insert(QStringLiteral("flag"), flag);
    // The finished signal carries neither the flag nor the paths, so both are kept in members,
    // which must be set before the batch starts.
    m_runningFlag = flag;
    m_flaggedPaths.clear();
    runBatch(QStringLiteral("BatchFlagWorker"), files, parameters, true);
}

void ViewerActions::onFlagSucceeded(QString srcFilePath)
{
    m_flaggedPaths.append(srcFilePath);
}

void ViewerActions::onFlagFinished()
{
    // One notice covers the whole run and lists the files that succeeded; the others are left out.
    // The list is emptied afterwards so the next run starts fresh.
    ThumbnailDatabase::instance()->notifyFlagChanged(m_flaggedPaths, m_runningFlag);
    m_flaggedPaths.clear();
    if (m_waiting)
        m_waiting->hideWaitingIfVisible();
    emit batchFinished();
}

void ViewerActions::resizeFiles(const QList<QString>& files)
{
    runBatchDialog(QStringLiteral("BatchResizeDialog"), QStringLiteral("Viewer/Resize"), files);
}

void ViewerActions::changeFormat(const QList<QString>& files)
{
    runBatchDialog(QStringLiteral("BatchFormatDialog"), QStringLiteral("Viewer/Format"), files);
}

void ViewerActions::splitFiles(const QList<QString>& files)
{
    runBatchDialog(QStringLiteral("BatchSplitDialog"), QStringLiteral("Viewer/Split"), files);
}

// Renames one file in a small dialog and sends two or more to the batch rename. The dialog can
// also lead there through its expand button, which closes it with a mark that is read after exec
// returns.
void ViewerActions::renameFiles(const QList<QString>& files)
{
    if (files.isEmpty())
        return;
    if (files.size() >= 2) {
        advancedRename(files);
        return;
    }
    const QString oldPath = files.first();
    const QString fileName = QFileInfo(oldPath).fileName();
    // Splits at the last dot and keeps the dot with the extension: "photo.tar.gz" is edited as
    // "photo.tar" with ".gz" put back later. A name without a dot has an empty extension, and
    // ".profile" leaves the edit field empty.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? fileName.left(dot) : fileName;
    const QString extension = dot >= 0 ? fileName.mid(dot) : QString();

    CoDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("renameDialog"));
    dialog.setWindowTitle(tr("cmd/rename"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(tr("file/newname"), &dialog);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    auto* edit = new QLineEdit(base, &dialog);
    edit->setObjectName(QStringLiteral("nameEdit"));
    // Keeps slashes, backslashes, colons, question marks and asterisks from being typed. The empty
    // text still passes, so it is checked after the dialog closes.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\/\\\\\\:\\?\\*]*")), edit));
    edit->setMinimumWidth(320);
    layout->addWidget(edit);
    layout->addSpacing(16);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const QKeySequence expandKey(Qt::CTRL + Qt::Key_E);
    // The shortcut text brings its own parentheses.
    QPushButton* expand = buttons->addButton(QStringLiteral(" ") + tr("cmd/expand") + shortcutText(expandKey)
                                                 + QStringLiteral(" "),
                                             QDialogButtonBox::ResetRole);
    expand->setObjectName(QStringLiteral("expandButton"));
    expand->setShortcut(expandKey);
    // The batch rename needs the runner; without it the way there stays closed.
    expand->setEnabled(viewerBatchRoutes().ready());
    connect(expand, &QPushButton::clicked, this, &ViewerActions::onAdvancedRenameButtonClicked);
    auto* f2 = new QAction(&dialog);
    f2->setShortcut(QKeySequence(Qt::Key_F2));
    f2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dialog.addAction(f2);
    // F2 clicks the button instead of calling the slot, so it has no effect while the button is
    // disabled, and the slot finds the button as its sender.
    connect(f2, &QAction::triggered, expand, &QPushButton::click);
    layout->addWidget(buttons);

    if (dialog.exec() == QDialog::Accepted) {
        const QString text = edit->text();
        if (text.isEmpty())
            return;
        const FS::PathInfo info = FS::PathInfo::fromPath(oldPath);
        if (info.levelCount() == 0)
            return;
        FS::PathId newId;
        if (!info.rename(text + extension, &newId))
            return;
        // The copy keeps the parent folders and takes the new last id, so the old and the new path
        // can be read side by side.
        FS::PathInfo renamed = info;
        renamed.setLastId(newId);
        const QString from = info.filePath();
        const QString to = renamed.filePath();
        // The flag is stored by path and has to move to the new one. The new path comes first in
        // the call. This happens before fileRenamed, so receivers already find the flag there.
        ThumbnailDatabase::instance()->moveFileFlag(to, from, true);
        emit fileRenamed(from, to);
    } else if (dialog.property("_reqAdvanced").toBool() && m_handler) {
        // The selection is asked for again, since the dialog ran in between.
        advancedRename(m_handler->selectedFiles());
    }
}

void ViewerActions::onAdvancedRenameButtonClicked()
{
    auto* button = qobject_cast<QWidget*>(sender());
    auto* dialog = button ? qobject_cast<QDialog*>(button->window()) : nullptr;
    if (!dialog)
        return;
    // The mark must be set before reject(), because renameFiles is waiting in exec() and reads it
    // once the dialog has closed. Rejecting also keeps the typed name from being applied.
    dialog->setProperty("_reqAdvanced", true);
    dialog->reject();
}

// Works like runBatchDialog but connects its own slots: a rename has to carry the flag along, and
// the batch can report files that got their old name back.
void ViewerActions::advancedRename(const QList<QString>& files)
{
    if (files.isEmpty() || !batchRunnerReady())
        return;
    const ViewerBatchRoutes& routes = viewerBatchRoutes();
    QObject* processor = nullptr;
    if (routes.runDialog(QStringLiteral("BatchRenameDialog"), QStringLiteral("Viewer/Rename"), m_parent, files,
                         QList<QString>(), &processor)
            != 1
        || !processor)
        return;
    connect(processor, SIGNAL(started()), this, SLOT(onBatchStarted()));
    connect(processor, SIGNAL(finished()), this, SLOT(onBatchFinished()));
    connect(processor, SIGNAL(success(QString, QString)), this, SLOT(onRenameSucceeded(QString, QString)));
    connect(processor, SIGNAL(restored(QString, QString)), this, SLOT(onRenameRestored(QString, QString)));
    routes.startBatch(processor);
}

void ViewerActions::onRenameSucceeded(QString srcFilePath, QString dstFilePath)
{
    ThumbnailDatabase::instance()->moveFileFlag(dstFilePath, srcFilePath, true);
    emit fileRenamed(srcFilePath, dstFilePath);
}

// Undoes onRenameSucceeded for one file. The arguments keep the order of the first rename, so the
// flag moves from the destination back to the source, and the signal swaps them as well.
void ViewerActions::onRenameRestored(QString srcFilePath, QString dstFilePath)
{
    ThumbnailDatabase::instance()->moveFileFlag(srcFilePath, dstFilePath, true);
    emit fileRenamed(dstFilePath, srcFilePath);
}

void ViewerActions::rotateFiles(const QList<QString>& files, int code)
{
    if (files.isEmpty())
        return;
    // Asks the route itself instead of batchRunnerReady(), because a missing runner is no error
    // here and should bring no message.
    if (viewerBatchRoutes().ready()) {
        QVariantMap parameters;
        parameters.insert(QStringLiteral("title"), tr("rotate/rotate"));
        parameters.insert(QStringLiteral("operation"), rotateOperation(code));
        runBatch(QStringLiteral("BatchRotateWorker"), files, parameters, false);
        return;
    }
    // Without the runner the files are turned here, one after another.
    // Rotate right, left, 180°, flip vertically, flip horizontally.
    const int operation = code == 29 ? 4 : code == 30 ? 6 : code == 31 ? 5 : code == 32 ? 3 : 2;
    // The signals are sent directly, not through onBatchStarted, so the waiting widget stays out
    // of this path.
    emit batchStarted();
    QStringList failures;
    for (const QString& path : files) {
        const QString temporary = FS::tempFileFor(path, QStringLiteral("turn"));
        // Without a temporary name the transform is not tried. The result counts as 0 and the
        // folder's reason goes into the list; otherwise the transform fills in its own reason.
        QString why = temporary.isEmpty() ? FS::AtomicFile::folderRefusal(path) : QString();
        const int result = temporary.isEmpty() ? 0 : IMG::transformImageFile(operation, path, temporary, false, &why);
        if (result == 1)
            emit fileChanged(path, path);
        else
            failures.append(QFileInfo(path).fileName() + QStringLiteral(": ")
                            + (why.isEmpty() ? tr("error/unsupportedformat") : why));
    }
    // The end is announced before the notice is shown, so the page is not left in its busy state
    // behind it.
    emit batchFinished();
    // What was left as it was, and why.
    if (!failures.isEmpty())
        RefusalNotice::show(m_parent, tr("msg/failedtosave") + QLatin1Char('\n') + failures.join(QLatin1Char('\n')));
}

// Codes without an action are skipped, so the prepare methods can run through their full lists
// whatever was excluded.
void ViewerActions::setEnabled(int code, bool enabled)
{
    if (QAction* a = m_actions.value(code))
        a->setEnabled(enabled);
}

void ViewerActions::setChecked(int code, bool checked)
{
    if (QAction* a = m_actions.value(code))
        a->setChecked(checked);
}

// Enables the metadata entries for n selected files. The item describes one file, so its suffix
// and data count when a single file is selected. Two or more files enable the writing commands
// without a look at each of them.
void ViewerActions::prepareMetadataMenu(int n, const FileItem& item)
{
    const bool media = !IMG::videoFormatOfExtension(item.suffix).isEmpty()
                       || !IMG::audioFormatOfExtension(item.suffix).isEmpty();
    const bool single = n == 1 && !media;
    const bool many = n >= 2;
    // The mode is the same number that the command later sends as "operation": 1 delete, 2 delete
    // GPS, 3 edit or paste, 4 capture time, 5 rating. For one "dng" file, delete is off and edit
    // is on, because mode 1 does not take that suffix.
    auto supports = [&](int mode) { return metadataWriteSupported(mode, item.suffix); };
    setEnabled(34, single || many);
    setEnabled(35, many || (single && supports(3)));
    setEnabled(36, many || (single && supports(1) && item.exif != 0));
    setEnabled(37, single && item.gps != 0);
    setEnabled(38, many || (single && supports(2) && item.gps != 0));
    setEnabled(39, single);
    setEnabled(40, (many && clipboardHasExif()) || (single && supports(3) && clipboardHasExif()));
    setEnabled(41, many || (single && supports(4)));
    for (int r = 0; r <= 5; ++r) {
        setEnabled(43 + r, many || (single && supports(5)));
        // The check mark shows the rating of a single file, so a 3 checks code 46. Several files,
        // or one that cannot store a rating, show no mark.
        setChecked(43 + r, single && supports(5) && item.rating == r);
    }
}

// Sets the enabled state, check marks and group titles for the coming menu. The state lasts until
// enableAll runs, so showContextMenu calls it again after the menu closes.
void ViewerActions::prepareContextMenu(int n, const FileItem& item, bool showFlagGroups)
{
    const bool single = n == 1;
    const bool media = !IMG::videoFormatOfExtension(item.suffix).isEmpty()
                       || !IMG::audioFormatOfExtension(item.suffix).isEmpty();
    const bool animated = item.fileType == 0 && item.kind == 3 && item.imageCount > 1;
    setEnabled(1, true);
    for (int code : {2, 8, 9, 11, 12, 14, 15, 16, 17, 18})
        setEnabled(code, n >= 1);
    setEnabled(5, single && !media);
    setEnabled(6, single && (media || animated));
    setEnabled(7, single);
    setEnabled(13, clipboardHasLocalFiles());
    // A single video or audio file is refused, but several files pass, because the item tells
    // nothing about the rest of the selection.
    for (int code : {19, 20, 21})
        setEnabled(code, n >= 1 && !(single && media));
    for (int code : {22, 23, 24, 27})
        setEnabled(code, n >= 1 && !media);
    // For one file the format must be writable, as turning saves the picture again. Several files
    // are accepted unchecked.
    const bool rotatable =
        n >= 2 || (single && !media && IMG::canWriteFormat(IMG::formatOfExtension(item.suffix)));
    for (int code : {28, 29, 30, 31, 32, 33})
        setEnabled(code, rotatable);
    prepareMetadataMenu(n, item);
    setEnabled(49, true);
    // The position in this list is the flag value, so flag 0 belongs to 52, flag 1 to 50 and flag
    // 2 to 51.
    const int flagCodes[] = {52, 50, 51};
    for (int f = 0; f < 3; ++f) {
        setEnabled(flagCodes[f], n >= 1);
        setChecked(flagCodes[f], single && item.flag == f);
    }
    const int groupCodes[] = {55, 53, 54};
    const char* groupKeys[] = {"flag/unflagged", "flag/picked", "flag/rejected"};
    for (int f = 0; f < 3; ++f) {
        // The counts come from the page's listing, not the selection. A group without files is
        // disabled, and when groups are not shown its title has no count.
        const int count = m_handler ? m_handler->flaggedCount(f) : 0;
        setEnabled(groupCodes[f], showFlagGroups && count > 0);
        if (QAction* a = m_actions.value(groupCodes[f])) {
            QString title = tr(groupKeys[f]);
            if (showFlagGroups)
                title += QStringLiteral(" (") + tr("file/nfilesfmt").arg(count) + QStringLiteral(")");
            a->setText(title);
        }
    }
    setEnabled(68, single && !media);
    setEnabled(74, n >= 1 && isShareAvailable());
}

// Gives the actions new, empty menus that fill themselves on opening. Menus from an earlier round
// are replaced because they were filled for an older selection and carry the "_initialized" mark.
void ViewerActions::attachDestinationMenus()
{
    // Open with lists the desktop's programs for the file's type, filled when it opens.
    if (QAction* openWith = m_actions.value(7)) {
        QMenu* old = openWith->menu();
        auto* menu = new QMenu(m_parent);
        connect(menu, &QMenu::aboutToShow, this, &ViewerActions::onAboutToShowOpenWith);
        // The new menu is set before the old one is deleted, so the action does not point to a
        // deleted menu in between.
        openWith->setMenu(menu);
        delete old;
    }
    if (QAction* macros = m_actions.value(27)) {
        QMenu* old = macros->menu();
        auto* menu = new QMenu(m_parent);
        connect(menu, &QMenu::aboutToShow, this, &ViewerActions::onAboutToShowMacros);
        macros->setMenu(menu);
        delete old;
    }
    for (const auto& d : kDestinationMenus) {
        QAction* a = m_actions.value(d.code);
        if (!a)
            continue;
        QMenu* old = a->menu();
        auto* menu = new QMenu(m_parent);
        // One slot serves all eight menus and reads from these properties which helper and which
        // files to use.
        menu->setProperty("_copy", d.copy);
        menu->setProperty("_flag", d.flag);
        connect(menu, &QMenu::aboutToShow, this, &ViewerActions::onAboutToShowCopyOrMoveTo);
        a->setMenu(menu);
        delete old;
    }
}

void ViewerActions::detachDestinationMenus()
{
    if (QAction* openWith = m_actions.value(7)) {
        if (QMenu* menu = openWith->menu()) {
            // The menu is taken off the action first, and deleteLater puts the deletion off until
            // control is back in the event loop.
            openWith->setMenu(nullptr);
            menu->deleteLater();
        }
    }
    for (const auto& d : kDestinationMenus) {
        QAction* a = m_actions.value(d.code);
        if (!a || !a->menu())
            continue;
        QMenu* menu = a->menu();
        a->setMenu(nullptr);
        menu->deleteLater();
    }
}

void ViewerActions::enableAll()
{
    // A disabled action ignores its shortcut. Without this, a key would stay dead after a menu was
    // shown for an unsuitable selection.
    for (QAction* a : qAsConst(m_actions))
        a->setEnabled(true);
}

void ViewerActions::showContextMenu(const QPoint& globalPos, int selectedCount, const FileItem& item,
                                    bool showFlagGroups)
{
    // The order matters: states and submenus must be ready before exec, which blocks until the
    // menu closes, and the cleanup must follow it.
    prepareContextMenu(selectedCount, item, showFlagGroups);
    attachDestinationMenus();
    QMenu::exec(m_list, globalPos + QPoint(4, 0), nullptr, m_parent);
    detachDestinationMenus();
    enableAll();
}

void ViewerActions::showMetadataMenu(const QPoint& globalPos, int selectedCount, const FileItem& item)
{
    // Works even when the metadata entry is excluded from the context menu, because addHolder
    // creates the menu in either case.
    prepareMetadataMenu(selectedCount, item);
    m_metadataMenu->exec(globalPos + QPoint(4, 0));
}

void ViewerActions::runMetadataCommand(const QList<QString>& files, int code)
{
    if (files.isEmpty())
        return;
    switch (code) {
    case 35:
        editMetadata(files);
        break;
    case 39:
        copyMetadata(files);
        break;
    case 40:
        pasteMetadata(files);
        break;
    case 41:
        editCaptureTime(files);
        break;
    // Both deletions ask first and then run the same worker. They differ in the texts and in the
    // operation, 1 for all metadata and 2 for the GPS data.
    case 36:
    case 38: {
        QMessageBox box(QMessageBox::NoIcon, QString(),
                        tr(code == 36 ? "metadata/querydelete" : "metadata/querydeletegps"),
                        QMessageBox::Yes | QMessageBox::No, m_parent);
        box.setObjectName(QStringLiteral("metadataDeleteQuestion"));
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return;
        QVariantMap parameters;
        parameters.insert(QStringLiteral("title"), tr(code == 36 ? "metadata/delete" : "metadata/deletegps"));
        parameters.insert(QStringLiteral("operation"), code == 36 ? 1 : 2);
        runBatch(QStringLiteral("BatchExifWorker"), files, parameters, false);
        break;
    }
    default:
        break;
    }
}

void ViewerActions::copyMetadata(const QList<QString>& files)
{
    if (files.isEmpty())
        return;
    const QString& path = files.first();
    const IMG::Image image(path);
    // The full size is preferred, and the size of the loaded picture stands in when it is empty.
    // With several files selected, the first one is copied.
    const QSize size = image.fullSize().isEmpty() ? image.size() : image.fullSize();
    copyInfoToClipboard(m_parent, IMG::ImageInfo(path, size, image.dpi(), image.duration(), image.exif()));
}

void ViewerActions::pasteMetadata(const QList<QString>& files)
{
    if (files.isEmpty())
        return;
    auto* dialog = new MetaDataPasteDialog(m_parent);
    if (dialog->exec(files) == 1) {
        QVariantMap parameters;
        parameters.insert(QStringLiteral("title"), tr("metadata/paste"));
        // Pasting and editing are the same write for the worker, operation 3; they differ in the
        // dialog that supplies "data".
        parameters.insert(QStringLiteral("operation"), 3);
        parameters.insert(QStringLiteral("data"), dialog->pasteData());
        runBatch(QStringLiteral("BatchExifWorker"), files, parameters, false);
    }
    dialog->deleteLater();
}

void ViewerActions::editMetadata(const QList<QString>& files)
{
    if (files.isEmpty())
        return;
    auto* dialog = new MetaDataEditDialog(m_parent);
    if (dialog->exec(files) == 1) {
        QVariantMap parameters;
        parameters.insert(QStringLiteral("title"), tr("metadata/edit"));
        parameters.insert(QStringLiteral("operation"), 3);
        parameters.insert(QStringLiteral("data"), dialog->changedValues());
        runBatch(QStringLiteral("BatchExifWorker"), files, parameters, false);
    }
    // The values have been read by now, so the dialog can go. It is created for each call and
    // released on cancel too.
    dialog->deleteLater();
}

void ViewerActions::editCaptureTime(const QList<QString>& files)
{
    if (files.isEmpty())
        return;
    auto* dialog = new MetaTimeEditDialog(m_parent);
    if (dialog->exec(files)) {
        QList<QString> list;
        QVariantList dates;
        QVariantMap parameters;
        // The batch gets the list filled in by the dialog instead of the files passed in, because
        // the dates are returned together with that list.
        dialog->getResult(list, dates, parameters);
        parameters.insert(QStringLiteral("title"), tr("metadata/editcapturetime"));
        parameters.insert(QStringLiteral("operation"), 4);
        runBatch(QStringLiteral("BatchExifWorker"), list, parameters, false, dates);
    }
    dialog->deleteLater();
}

void ViewerActions::setRating(const QList<QString>& files, int code)
{
    // Other codes would give a rating outside 0 to 5. Code 43 stores 0 and code 48 stores 5.
    if (files.isEmpty() || code < 43 || code > 48)
        return;
    QVariantMap parameters;
    parameters.insert(QStringLiteral("title"), tr("rating/setrating"));
    parameters.insert(QStringLiteral("operation"), 5);
    parameters.insert(QStringLiteral("data"), code - 43);
    runBatch(QStringLiteral("BatchExifWorker"), files, parameters, false);
}

// Receives the start of plain batches, flag runs, renames and macros, so the waiting display is
// handled in one place. The widget is optional.
void ViewerActions::onBatchStarted()
{
    if (m_waiting)
        m_waiting->showWaitingIfInvisible(false, 500);
    emit batchStarted();
}

void ViewerActions::onBatchFinished()
{
    if (m_waiting)
        m_waiting->hideWaitingIfVisible();
    emit batchFinished();
}

void ViewerActions::onAboutToShowOpenWith()
{
    QAction* openWith = m_actions.value(7);
    QMenu* menu = openWith ? openWith->menu() : nullptr;
    if (!menu || menu->property("_initialized").toBool())
        return;
    // The mark is set before anything else can return, so the menu is filled at most once, even
    // when the selection does not fit or no program is found.
    menu->setProperty("_initialized", true);
    const QList<QString> files = m_handler ? m_handler->selectedFiles() : QList<QString>();
    if (files.size() != 1)
        return;
    const QString file = files.first();
    const QList<FS::DesktopApplication> programs = FS::applicationsFor(file);
    if (programs.isEmpty()) {
        // A disabled entry explains the empty list, where an empty menu would show nothing.
        menu->addAction(tr("msg/noapplication"))->setEnabled(false);
        return;
    }
    for (const FS::DesktopApplication& program : programs) {
        QAction* entry = menu->addAction(QIcon::fromTheme(program.iconName), program.name);
        // The id and the path are copied into the lambda, because it runs long after the loop
        // variables are gone.
        const QString id = program.id;
        connect(entry, &QAction::triggered, this, [this, id, file] {
            QString error;
            if (!FS::openFileWith(id, file, &error)) {
                appendLog(QStringLiteral("ViewerActions"), QStringLiteral("open with %1: %2").arg(id, error));
                CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_parent), tr("msg/failedtostart"), true, 0);
            }
        });
    }
}

void ViewerActions::onAboutToShowCopyOrMoveTo()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu || menu->property("_initialized").toBool())
        return;
    menu->setProperty("_initialized", true);
    if (!m_handler)
        return;
    // The copy-to menu of the picked group carries flag 1 and asks for flaggedFiles(1), while the
    // plain copy-to menu carries -1 and takes the selection.
    const int flag = menu->property("_flag").toInt();
    const QList<QString> files = flag < 0 ? m_handler->selectedFiles() : m_handler->flaggedFiles(flag);
    AbstractCopyMoveToHelper* helper = menu->property("_copy").toBool()
                                           ? static_cast<AbstractCopyMoveToHelper*>(m_copyTo)
                                           : static_cast<AbstractCopyMoveToHelper*>(m_moveTo);
    helper->buildMenu(QStringList(files), menu);
}

void ViewerActions::onAboutToShowMacros()
{
    // Finds the menu through its action, since a single entry carries macros. The selection is
    // read on opening and handed to the helper, which builds the entries.
    QAction* macros = m_actions.value(27);
    if (!macros || !macros->menu())
        return;
    QMenu* menu = macros->menu();
    if (menu->property("_initialized").toBool())
        return;
    menu->setProperty("_initialized", true);
    if (m_handler)
        m_macros->buildMenu(QStringList(m_handler->selectedFiles()), menu);
}
