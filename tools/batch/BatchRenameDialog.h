#pragma once

#include "common/widgets/CoDialog.h"

#include <QList>
#include <QPair>
#include <QStringList>

class BatchProcessor;
class BatchRenameListModel;
class QLabel;
class QPushButton;
class QTreeView;
class SaveNameConfig;
class SaveNameWidget;

// Renames files by a name pattern through a BatchProcessor with a BatchRenameWorker. Modal:
// "convert" prepares the run for the caller. Modeless: it starts each run itself and drops the
// renamed files when the run's dialog is gone.
class BatchRenameDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchRenameDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files);
    // Appends files to the list (the modeless dialog's callers), selecting them.
    void addFiles(const QStringList& files);
    BatchProcessor* batchProcessor() const { return m_processor; }
    // (source, destination) for each listed file under the current naming.
    QList<QPair<QString, QString>> renamePairs() const;

    BatchRenameListModel* model() const { return m_model; }
    QTreeView* listView() const { return m_list; }
    SaveNameWidget* nameWidget() const { return m_name; }
    QLabel* dropHint() const { return m_dropHint; }
    // A naming from which every file gets a name of its own in its folder.
    static bool isValidNaming(const SaveNameConfig& config);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSelectionChanged();
    void onConfigChanged();
    void onButtonClicked();
    void onAccepted();
    void onFinished();
    void onBatchStarted();
    void onBatchFinished();
    void onBatchDestroyed();
    void onBatchSuccess(QString srcFilePath, QString dstFilePath);
    void onBatchError(QString srcFilePath, QString dstFilePath);
    void onBatchRestored(QString srcFilePath, QString dstFilePath);

private:
    void updateButtons();
    void selectRows(int first, int last);
    void adjustColumns();

    QString m_settingsKey;
    BatchRenameListModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    SaveNameWidget* m_name = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_removeAll = nullptr;
    QPushButton* m_convert = nullptr;
    QLabel* m_dropHint = nullptr;
    BatchProcessor* m_processor = nullptr;
};
