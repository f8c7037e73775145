/*
 * Routes both the rows of the open list and the closed face to the subclass's drawItem(). The rows
 * get there through a private delegate, the face through paintEvent(); row sizes come from
 * itemSizeHint(). Separator rows stay with the base delegate and do not reach the hooks.
 */
#include "common/widgets/CoCustomDrawComboBox.h"

#include "common/widgets/CoComboBoxDelegate.h"

#include <QPainter>
#include <QStyleOptionComboBox>

namespace {

// Draws the rows of a CoCustomDrawComboBox through the combo box's own hooks.
class _CustomDrawComboBoxDelegate : public CoComboBoxDelegate {
public:
    _CustomDrawComboBoxDelegate(CoCustomDrawComboBox* comboBox)
        : CoComboBoxDelegate(comboBox)
        , m_comboBox(comboBox)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        CoComboBoxDelegate::paint(painter, option, index);
        // The base has already painted the row, so the subclass draws on top of its background and
        // selection.
        if (!isSeparator(index))
            m_comboBox->drawItem(painter, option, index, option.rect);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!isSeparator(index))
            return m_comboBox->itemSizeHint(option, index);
        return CoComboBoxDelegate::sizeHint(option, index);
    }

private:
    // Not owned. The combo box is the delegate's parent and so outlives it.
    CoCustomDrawComboBox* m_comboBox;
};

} // namespace

CoCustomDrawComboBox::CoCustomDrawComboBox(QWidget* parent)
    : CoTrackingComboBox(parent)
{
    // QComboBox deletes the delegate it owned before.
    setItemDelegate(new _CustomDrawComboBoxDelegate(this));
}

void CoCustomDrawComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The current text and icon are emptied because drawItem() supplies the face.
    option.currentText.clear();
    option.currentIcon = QIcon();
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QStyleOptionViewItem itemOption;
    itemOption.initFrom(this);
    itemOption.rect = field;
    // The edit field's rectangle is passed, which leaves the arrow's area to the style.
    drawItem(&painter, itemOption, QModelIndex(), field);
}
