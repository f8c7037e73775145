#pragma once

#include "common/widgets/CoTrackingComboBox.h"

class QStyleOptionViewItem;

// A combo box whose rows and closed face are drawn by the subclass.
class CoCustomDrawComboBox : public CoTrackingComboBox {
public:
    explicit CoCustomDrawComboBox(QWidget* parent = nullptr);

    // index is null for the current item drawn on the closed box's face.
    virtual void drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                          const QRect& rect) = 0;
    virtual QSize itemSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
