#pragma once

#include <QAbstractListModel>
#include <QModelIndexList>
#include <QSize>
#include <QStringList>

class QMimeData;

// Base of the icon strip models: holds the cell size in device pixels and the fill flag the view
// hands over, makes the drag data of the cells, and declares the strip's row operations.
class HIconListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The roles the base reads; concrete models answer them and define their own others.
    enum Role {
        FileNameRole = Qt::UserRole + 2,
        FilePathRole = Qt::UserRole + 3,
        // What a one-item drag carries: a QString (the item is its file) or a QImage.
        DragDataRole = Qt::UserRole + 6,
    };

    explicit HIconListModel(QObject* parent = nullptr);

    virtual void setCellSize(const QSize& size, bool fill);
    QSize cellSize() const { return m_cellSize; }
    bool cellFill() const { return m_cellFill; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // In the insert operations the row outputs may be null; given, they are -1 unless rows
    // were inserted.
    virtual void clear() = 0;
    virtual void moveRows(int first, int last, int to) = 0;
    virtual bool acceptsMimeData(const QMimeData* data) const = 0;
    virtual int insertMimeData(const QMimeData* data, int row, int* first, int* last) = 0;
    virtual int insertFiles(const QStringList& paths, int row, int* first, int* last) = 0;
    // Copies of the items after the last of them (the strip's duplicate command).
    virtual int duplicateItems(const QModelIndexList& indexes, int* first, int* last) = 0;

signals:
    void rowCountChanged(int rowCount);
    void orderChanged();

private:
    QSize m_cellSize{100, 100};
    bool m_cellFill = false;
};
