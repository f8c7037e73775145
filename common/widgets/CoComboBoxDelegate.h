#pragma once

#include <QStyledItemDelegate>

// Item delegate of the toolkit's combo boxes: separator rows become a thin line 9 pixels high.
class CoComboBoxDelegate : public QStyledItemDelegate {
public:
    explicit CoComboBoxDelegate(QObject* parent = nullptr);

    // A row marked as QComboBox::insertSeparator marks it.
    static bool isSeparator(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
