#pragma once

#include "common/widgets/CoDialog.h"

#include <QList>
#include <QPair>
#include <QStringList>

class BatchProcessor;
class QTreeWidget;
class SaveNameWidget;

// Renames files by a name pattern through a BatchProcessor with a BatchRenameWorker. Modal:
// "convert" prepares the run for the caller. Modeless: it starts each run itself and drops the
// renamed files when the run's dialog is gone.
class BatchRenameDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchRenameDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files);
    void addFiles(const QStringList& files);
    BatchProcessor* batchProcessor() const { return m_processor; }
    // (source, destination) for each listed file under the current naming.
    QList<QPair<QString, QString>> renamePairs() const;
    QStringList files() const { return m_files; }

private slots:
    void onConfigChanged();
    void onAccepted();
    void onFinished();
    void onBatchSuccess(QString srcFilePath, QString dstFilePath);
    void onBatchRestored(QString srcFilePath, QString dstFilePath);
    void onBatchDestroyed();

private:
    void refreshList();

    QString m_settingsKey;
    QStringList m_files;
    QStringList m_renamed;
    BatchProcessor* m_processor = nullptr;
    QTreeWidget* m_list = nullptr;
    SaveNameWidget* m_name = nullptr;
};
