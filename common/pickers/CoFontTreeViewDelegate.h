#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws a font row as the sample of its name in its own font (CoFontPathCache), scaled down
// to the row when taller.
class CoFontTreeViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CoFontTreeViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setHoverColor(const QColor& color);
    void setHoverTextColor(const QColor& color);
    QColor hoverColor() const { return m_hoverColor; }
    QColor hoverTextColor() const { return m_hoverTextColor; }

private:
    QColor m_hoverColor;
    QColor m_hoverTextColor;
    // Both colours count only once the style has set both (two calls).
    int m_colorSettings = 0;
};
