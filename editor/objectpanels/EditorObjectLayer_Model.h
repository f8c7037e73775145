/*
 * Declares a flat model that borrows its objects from the layer and owns just a small record per
 * row. Lookups run both ways, from index to object and from object to index, so callers need not
 * know the reversed stacking order. The slots are driven by the layer's signals and may also be
 * called directly to refresh the rows.
 */
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class EditorObjectControlItem;
class EditorObjectItem;

// The rows of the layer list: one per object of the layer, the top-most object first, each
// with its text and its thumbnail on a tile.
class EditorObjectLayer_Model : public QAbstractListModel {
    Q_OBJECT
public:
    static const char* const MimeType;

    EditorObjectLayer_Model(EditorObjectControlItem* objectLayer, QObject* parent = nullptr);
    ~EditorObjectLayer_Model() override;

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    QImage rowImage(EditorObjectItem* item) const;
    QModelIndex indexOfItem(EditorObjectItem* item) const;
    EditorObjectItem* itemAt(const QModelIndex& index) const;
    QImage tile() const { return m_tile; }

signals:
    void layerChanged();

public slots:
    void onLayerChanged();
    void onItemTitleTextChanged(EditorObjectItem* item);
    void onItemTitleImageChanged(EditorObjectItem* item);

private:
    // Text and icon are copies taken when the row was built or last refreshed, so reading data()
    // never renders a thumbnail.
    struct Row {
        EditorObjectItem* item = nullptr;
        QString text;
        QImage icon;
    };
    // Linear search; gives -1 when the object has no row.
    int rowOf(EditorObjectItem* item) const;

    EditorObjectControlItem* m_layer = nullptr;
    // Owned records, deleted on each rebuild and in the destructor.
    QList<Row*> m_rows;
    // Logical size; multiplied by the pixel ratio when a thumbnail is requested.
    QSize m_iconSize{24, 24};
    double m_pixelRatio = 1.0;
    // Shared background in physical pixels; rowImage paints on a copy, so it stays unchanged.
    QImage m_tile;
};
