#pragma once

#include "common/widgets/CoDialog.h"

#include <QStringList>
#include <QVariantMap>

class BatchFilenameListModel;
class SaveNameConfig;
class BatchProcessor;
class QSpinBox;
class QTabBar;
class QTreeView;
class SaveLocationWidget;
class SaveOptionWidget;

// Cuts photos into a grid of tiles: by cell size or by columns and rows. OK prepares a
// BatchProcessor with one job per tile that the caller starts.
class BatchSplitDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchSplitDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files);
    BatchProcessor* batchProcessor() const { return m_processor; }
    QVariantMap parameters() const;
    // One entry per tile: each path as many times as it has tiles (one when its size is unknown).
    QStringList tileJobs(const QStringList& paths) const;
    // The fixed naming of tiles: the source's name, "-" and a three-digit number from 1.
    static SaveNameConfig tileNameConfig();
    BatchFilenameListModel* model() const { return m_model; }
    void setMode(int mode);
    void setGrid(int columns, int rows);

public slots:
    void accept() override;

private:
    QString m_settingsKey;
    BatchFilenameListModel* m_model = nullptr;
    BatchProcessor* m_processor = nullptr;
    QTreeView* m_list = nullptr;
    QTabBar* m_tabs = nullptr;
    QSpinBox* m_cellWidth = nullptr;
    QSpinBox* m_cellHeight = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    SaveLocationWidget* m_location = nullptr;
    SaveOptionWidget* m_option = nullptr;
};
