#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Wraps long values inside the value column and paints a thumbnail under its text. Text is
// always drawn as plain text.
class ImageInfoFrame_Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ImageInfoFrame_Delegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setWrapColumn(int column) { m_wrapColumn = column; }
    int wrapColumn() const { return m_wrapColumn; }
    void setWrapWidth(int width) { m_wrapWidth = width; }
    int wrapWidth() const { return m_wrapWidth; }
    QFont font() const { return m_font; }

private:
    int m_wrapColumn = -1;
    int m_wrapWidth = 0;
    QFont m_font;
};
