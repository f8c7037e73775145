/*
 * Declares the grid widget and the entry record it works on. The layout settings and entries are
 * plain public fields, so whoever changes them must call layoutItems afterwards, while the colour
 * setters repaint by themselves. Painting and mouse handling then rely on the rectangles stored in
 * each entry.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

class CoImageListItemDelegate;

namespace CoImageListWidgetPrivate {

// One tile: the caller's content together with the rectangles that layoutItems fills in, in widget
// coordinates. Until then the rectangles are empty and the entry cannot be hit.
struct ListEntry {
    QString categoryTitle;
    QRect headerRect;
    // Neighbouring entries with equal values share a line, so the list must be ordered by it.
    int row = 0;
    int column = 0;
    QRect hitRect;
    QRect tileRect;
    QString title;
    QString filePath;
    QRect imageRect;
    QRect titleRect;
    // Fills the strip behind the title.
    QColor color;
    // Handed to the delegate's paint unread.
    QVariant data;
};

// The laid-out grid inside the list's scroll area: it lays out, paints and hit-tests tiles.
class ListWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor normalColor READ normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor imageBackgroundColor READ imageBackgroundColor WRITE setImageBackgroundColor)
    Q_PROPERTY(QColor nameColor READ nameColor WRITE setNameColor)
    Q_PROPERTY(QColor groupColor READ groupColor WRITE setGroupColor)
public:
    explicit ListWidget(QWidget* parent = nullptr);

    QColor normalColor() const { return m_normalColor; }
    void setNormalColor(const QColor& c) { m_normalColor = c; update(); }
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& c) { m_hoverColor = c; update(); }
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor& c) { m_selectedColor = c; update(); }
    QColor imageBackgroundColor() const { return m_imageBackgroundColor; }
    void setImageBackgroundColor(const QColor& c) { m_imageBackgroundColor = c; update(); }
    QColor nameColor() const { return m_nameColor; }
    void setNameColor(const QColor& c) { m_nameColor = c; update(); }
    QColor groupColor() const { return m_groupColor; }
    void setGroupColor(const QColor& c) { m_groupColor = c; update(); }

    void layoutItems(int width = -1);
    QSize sizeHint() const override;
    int entryAt(const QPoint& pos) const;
    void updateEntry(int index);

    QFont m_font;
    QRect m_bounds;
    // The image area of a tile before any shrinking to fit; layoutItems adds 8 pixels for the
    // border.
    QSize m_itemSize = QSize(100, 100);
    // Taken off each side of the image area when painting: a width of 10 leaves 80 of 100.
    QSize m_imageInset = QSize(0, 0);
    int m_columns = 3;
    bool m_textVisible = false;
    bool m_textOverImage = false;
    bool m_categoryHeaders = false;
    bool m_headerTitles = true;
    // Equals m_current when no other tile is hovered. Both start at 0 even with no entries, so
    // pathAt checks the range and returns an empty path.
    int m_hovered = 0;
    int m_current = 0;
    // Set by a press; together with m_hoverFreezeOnClick it makes mouseMoveEvent ignore other
    // tiles.
    bool m_selectionCommitted = false;
    bool m_hoverFreezeOnClick = true;
    bool m_hoverPreview = true;
    QList<ListEntry> m_entries;
    // When null, tiles are painted without image or image background. This class does not delete
    // it.
    CoImageListItemDelegate* m_delegate = nullptr;

signals:
    void fileSelected(QString filePath, bool doubleClick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

public slots:
    void onImageLoaded(QString path);

private:
    QString pathAt(int index) const;
    void returnHoverToCurrent();

    QColor m_normalColor = Qt::transparent;
    QColor m_hoverColor = Qt::white;
    QColor m_selectedColor = Qt::blue;
    QColor m_imageBackgroundColor = Qt::transparent;
    QColor m_nameColor = Qt::black;
    QColor m_groupColor = Qt::black;
};

} // namespace CoImageListWidgetPrivate
