#pragma once

#include <QBrush>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

// Base of the icon strip delegates: the cell size and fill flag, the menu area of a cell, the
// scrolling flag (paint cheaply while set) and the four brushes the strip's style sheet sets.
class HIconListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HIconListItemDelegate(QObject* parent = nullptr);

    virtual QSize cellSize() const { return m_cellSize; }
    // Always reports cellSizeChanged, even for the same size.
    virtual void setCellSize(const QSize& size);
    virtual bool cellFill() const { return m_cellFill; }
    // Reports cellSizeChanged only when the flag changes.
    virtual void setCellFill(bool fill);
    // The caption area in cell coordinates; null when the cells have none.
    virtual QRect textRect() const { return m_textRect; }
    virtual void setTextRect(const QRect& rect) { m_textRect = rect; }
    // The menu area in cell coordinates; empty without a menu.
    virtual QRect menuRect() const { return QRect(); }
    bool isScrolling() const { return m_scrolling; }
    void setScrolling(bool scrolling) { m_scrolling = scrolling; }

    QBrush itemBorder() const { return m_itemBorder; }
    void setItemBorder(const QBrush& brush) { m_itemBorder = brush; }
    QBrush itemSelectionBorder() const { return m_itemSelectionBorder; }
    void setItemSelectionBorder(const QBrush& brush) { m_itemSelectionBorder = brush; }
    QBrush itemMenuBackground() const { return m_itemMenuBackground; }
    void setItemMenuBackground(const QBrush& brush) { m_itemMenuBackground = brush; }
    QBrush itemMenuSelectionBackground() const { return m_itemMenuSelectionBackground; }
    void setItemMenuSelectionBackground(const QBrush& brush) { m_itemMenuSelectionBackground = brush; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void cellSizeChanged(QSize cellSize, bool cellFill);

private:
    QSize m_cellSize{100, 100};
    bool m_cellFill = false;
    QRect m_textRect;
    bool m_scrolling = false;
    QBrush m_itemBorder{QColor(221, 221, 221)};
    QBrush m_itemSelectionBorder{QColor(145, 176, 225)};
    QBrush m_itemMenuBackground{Qt::transparent};
    QBrush m_itemMenuSelectionBackground{QColor(255, 255, 255, 128)};
};
