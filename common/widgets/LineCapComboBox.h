#pragma once

#include "common/widgets/CoCustomDrawComboBox.h"

// Chooses a line cap, "round" or "square", drawn as a dot of that shape.
class LineCapComboBox : public CoCustomDrawComboBox {
public:
    explicit LineCapComboBox(QWidget* parent = nullptr);

    void drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QRect& rect) override;
    QSize itemSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) override;
};
