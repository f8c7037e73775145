#pragma once

#include "common/widgets/CoCustomDrawComboBox.h"

class QComboBox;

// A combo box that draws each item as the QPixmap stored under Qt::UserRole + 1, centred at its
// logical size.
class CoPixmapComboBox : public CoCustomDrawComboBox {
public:
    static constexpr int PixmapRole = Qt::UserRole + 1;

    explicit CoPixmapComboBox(QWidget* parent = nullptr);

    void drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QRect& rect) override;
    QSize itemSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    QPixmap pixmapOf(const QModelIndex& index) const;
};
