#pragma once

#include <QStyledItemDelegate>

// Draws a brush-shape item: the tip of the item's shape at half the cell width, turned by the
// angle the item's data points at, so every cell follows the popup's live rotation.
class BrushShapeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BrushShapeItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The item data role of the map with "angle".
    static constexpr int DataRole = Qt::UserRole + 1;
    static constexpr int ColorRole = Qt::UserRole + 2;
};
