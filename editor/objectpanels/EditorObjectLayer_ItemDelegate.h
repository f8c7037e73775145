#pragma once

#include <QImage>
#include <QSize>
#include <QStyledItemDelegate>

// Paints a layer row: the thumbnail tile on the left, the visibility box on the right, a thin
// frame around the selected row and half opacity for a hidden object. No text is painted.
class EditorObjectLayer_ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EditorObjectLayer_ItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The box where a press toggles visibility, for a row's full visual rectangle.
    QRect checkBoxRect(const QRect& rowRect) const;
    QSize boxSize() const { return m_boxSize; }

private:
    QRect boxRectIn(const QRect& r) const;

    QImage m_visibleBox;
    QImage m_hiddenBox;
    QSize m_boxSize;
};
