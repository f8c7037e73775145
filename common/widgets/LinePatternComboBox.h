#pragma once

#include "common/widgets/CoCustomDrawComboBox.h"

// Chooses a dash pattern (see applyDashPattern); the empty value is a solid line.
class LinePatternComboBox : public CoCustomDrawComboBox {
public:
    explicit LinePatternComboBox(QWidget* parent = nullptr);

    void drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QRect& rect) override;
    QSize itemSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) override;
};
