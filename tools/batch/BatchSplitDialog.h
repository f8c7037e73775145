#pragma once

#include "common/widgets/CoDialog.h"

#include <QSize>
#include <QStringList>
#include <QVariantMap>

class BatchFilenameListModel;
class BatchProcessor;
class BatchSplitPreviewFrame;
class CoTabWidget;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeView;
class SaveNameConfig;

// Cuts photos into a grid of tiles: by cell size or by columns and rows, with the grid shown
// over a preview of the selected photo. The split button asks for the save options and
// prepares a BatchProcessor with one job per tile that the caller starts.
class BatchSplitDialog : public CoDialog {
    Q_OBJECT
public:
    explicit BatchSplitDialog(const QString& settingsKey, QWidget* parent = nullptr);

    int exec(const QStringList& files);
    BatchProcessor* batchProcessor() const { return m_processor; }
    QVariantMap parameters() const;
    // One entry per tile: each path as many times as it has tiles (one when its size is unknown).
    QStringList tileJobs(const QStringList& paths) const;
    static SaveNameConfig tileNameConfig();
    // Makes a tab current as a click on it would: 0 cell size, 1 columns and rows.
    void setMode(int mode);
    void setGrid(int columns, int rows);

    BatchFilenameListModel* model() const { return m_model; }
    QTreeView* listView() const { return m_list; }
    CoTabWidget* tabWidget() const { return m_tabs; }
    BatchSplitPreviewFrame* previewFrame() const { return m_preview; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QLabel* cellSizeLabel(int mode) const { return mode == 0 ? m_cellLabel : m_tileCellLabel; }
    QLabel* dropHint() const { return m_dropHint; }
    QSpinBox* cellWidthSpin() const { return m_cellWidth; }
    QSpinBox* cellHeightSpin() const { return m_cellHeight; }
    QSpinBox* columnsSpin() const { return m_columns; }
    QSpinBox* rowsSpin() const { return m_rows; }
    QSize photoSize() const { return m_photoSize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSelectionChanged();
    void onButtonClicked();
    void onAccepted();
    void onTabButtonClicked(int id);
    void onValueChanged();

private:
    void selectRows(int first, int last);
    void updateButtons();
    void loadPreview();
    void updateGrid();

    QString m_settingsKey;
    BatchFilenameListModel* m_model = nullptr;
    BatchProcessor* m_processor = nullptr;
    QSize m_photoSize;
    QTreeView* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_removeAll = nullptr;
    QPushButton* m_split = nullptr;
    CoTabWidget* m_tabs = nullptr;
    QSpinBox* m_cellWidth = nullptr;
    QSpinBox* m_cellHeight = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    QLabel* m_cellLabel = nullptr;
    QLabel* m_tileCellLabel = nullptr;
    BatchSplitPreviewFrame* m_preview = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_dropHint = nullptr;
};
