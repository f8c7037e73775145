#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

class CoWaitingWidget;
class CopyToHelper;
class FileItem;
class MacrosHelper;
class MoveToHelper;
class QAction;
class QMenu;
class QPoint;
class QWidget;
class ViewerActionHandler;

// The commands of every picture page: the actions with their titles, shortcuts and submenus,
// the file context menu and the metadata menu enabled for the current selection. A trigger is
// offered to the page's handler first and otherwise runs the set's own default.
class ViewerActions : public QObject {
    Q_OBJECT
public:
    ViewerActions(const QList<int>& excludedCodes, bool withShortcuts, QWidget* parent);

    void setHandler(ViewerActionHandler* handler) { m_handler = handler; }
    void setWaitingWidget(CoWaitingWidget* widget);

    void showContextMenu(const QPoint& globalPos, int selectedCount, const FileItem& item, bool showFlagGroups);
    void showMetadataMenu(const QPoint& globalPos, int selectedCount, const FileItem& item);
    // Opens the metadata edit dialog over the files and writes what it hands back.
    void editMetadata(const QList<QString>& files);

    // The enabled and checked states a context menu gets (also the metadata rules); the menu
    // itself is not shown.
    void prepareContextMenu(int selectedCount, const FileItem& item, bool showFlagGroups);
    void prepareMetadataMenu(int selectedCount, const FileItem& item);
    // Everything enabled again, as after a context menu.
    void enableAll();

    // The file commands; each does nothing for an empty list. All but delete and rename run on
    // the batch runner and are reported when it is not installed.
    void deleteFiles(const QList<QString>& files);
    void duplicateFiles(const QList<QString>& files);
    void setFlag(const QList<QString>& files, int code);
    // Turns the files in place, losslessly where the format allows; fileChanged for each one.
    void rotateFiles(const QList<QString>& files, int code);
    void resizeFiles(const QList<QString>& files);
    void changeFormat(const QList<QString>& files);
    void splitFiles(const QList<QString>& files);
    void renameFiles(const QList<QString>& files);
    // Opens the image stacks dialog over the files; mode "hdr" or "focus".
    void mergeFiles(const QList<QString>& files, const QString& mode);
    void advancedRename(const QList<QString>& files);

    // The metadata commands (35 edit, 36 delete, 38 delete GPS, 39 copy, 40 paste, 41 capture
    // time); each but the copy writes in one batch run. The deletions ask first.
    void runMetadataCommand(const QList<QString>& files, int code);
    // Copies the first file's information and metadata to the clipboard.
    void copyMetadata(const QList<QString>& files);
    void pasteMetadata(const QList<QString>& files);
    void editCaptureTime(const QList<QString>& files);
    // Codes 43 to 48 set the rating 0 to 5, without a question.
    void setRating(const QList<QString>& files, int code);

    CopyToHelper* copyToHelper() const { return m_copyTo; }
    MoveToHelper* moveToHelper() const { return m_moveTo; }
    MacrosHelper* macrosHelper() const { return m_macros; }

    QAction* action(int code) const { return m_actions.value(code); }
    QList<QAction*> actionList() const { return m_list; }
    QMenu* metadataMenu() const { return m_metadataMenu; }

signals:
    void batchStarted();
    void batchFinished();
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void fileRenamed(QString srcFilePath, QString dstFilePath);
    void fileSelectionRequested(QList<QString> pathList);

public slots:
    void triggerAction(int code);
    void onActionTriggered();
    void onBatchStarted();
    void onBatchFinished();
    void onAboutToShowOpenWith();
    void onAboutToShowCopyOrMoveTo();
    void onAboutToShowMacros();
    void onFlagSucceeded(QString srcFilePath);
    void onFlagFinished();
    void onAdvancedRenameButtonClicked();
    void onRenameSucceeded(QString srcFilePath, QString dstFilePath);
    void onRenameRestored(QString srcFilePath, QString dstFilePath);

private:
    QAction* makeAction(int code, const QString& title, const QKeySequence& key, bool page, bool checkable);
    void addTop(int code, const QString& title, const QKeySequence& key = QKeySequence(), bool page = false);
    void addSeparator();
    QMenu* addHolder(int code, const QString& title);
    QAction* addEntry(QMenu* menu, int code, const QString& title, const QKeySequence& key = QKeySequence(),
                      bool page = false, bool checkable = false);
    void addLabel(QMenu* menu, const QString& title);
    void runDefault(int code);
    // Runs a batch of the named worker over the files (flagRun: the flag run's slots).
    bool runBatch(const QString& workerClass, const QList<QString>& files, const QVariantMap& parameters,
                  bool flagRun, const QVariantList& values = QVariantList());
    // Runs one of the batch dialogs and starts what it prepared.
    void runBatchDialog(const QString& dialogClass, const QString& settingsKey, const QList<QString>& files);
    void connectBatch(QObject* processor);
    bool batchRunnerReady();
    void setEnabled(int code, bool enabled);
    void setChecked(int code, bool checked);
    void attachDestinationMenus();
    void detachDestinationMenus();

    QWidget* m_parent = nullptr;
    QPointer<CoWaitingWidget> m_waiting;
    ViewerActionHandler* m_handler = nullptr;
    QHash<int, QAction*> m_actions;
    QList<QAction*> m_list;
    QMenu* m_metadataMenu = nullptr;
    QSet<int> m_excluded;
    bool m_withShortcuts = true;
    CopyToHelper* m_copyTo = nullptr;
    MoveToHelper* m_moveTo = nullptr;
    MacrosHelper* m_macros = nullptr;
    int m_runningFlag = -1;
    QList<QString> m_flaggedPaths;
};
