/*
 * Keeps a list of card objects and the index of the hovered one, beside seven colours that can be
 * set from outside through Qt's property system, for example by qproperty rules in a style sheet.
 * Cards are not widgets, so the event handlers overridden here are where pointer, wheel and paint
 * events enter. Cards report areas to redraw in column coordinates, through a signal whose QRect
 * argument matches the onUpdate slot.
 */
#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QVariantMap>

class TutorialContentItem;
class QScrollBar;

// The card column of the tutorial browser: one card per tutorial, stacked, inside the
// vertical scroll area passed as parent. Routes hover, pointer and paint to the cards.
class TutorialContentFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor DESIGNABLE true)
    Q_PROPERTY(QColor titleLineColor READ titleLineColor WRITE setTitleLineColor DESIGNABLE true)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor DESIGNABLE true)
    Q_PROPERTY(QColor locationColor READ locationColor WRITE setLocationColor DESIGNABLE true)
    Q_PROPERTY(QColor locationNameColor READ locationNameColor WRITE setLocationNameColor DESIGNABLE true)
    Q_PROPERTY(QColor labelTextColor READ labelTextColor WRITE setLabelTextColor DESIGNABLE true)
    Q_PROPERTY(QColor labelSelTextColor READ labelSelTextColor WRITE setLabelSelTextColor DESIGNABLE true)
public:
    // A card whose tutorial gives no contentSize is 586 + 8 = 594 wide and so fits within this
    // width.
    static constexpr int FrameWidth = 606;

    explicit TutorialContentFrame(QWidget* scrollArea);

    void selectItem(int index);
    // Copies the list but not the cards: deleting a card through the result would leave a dangling
    // pointer in m_items.
    QList<TutorialContentItem*> items() const { return m_items; }
    int hoveredIndex() const { return m_hovered; }

    QColor separatorColor() const { return m_separatorColor; }
    // This setter and those below just store the colour. None asks for a repaint, so a change made
    // at run time shows at the next paint at the earliest.
    void setSeparatorColor(const QColor& c) { m_separatorColor = c; }
    QColor titleLineColor() const { return m_titleLineColor; }
    void setTitleLineColor(const QColor& c) { m_titleLineColor = c; }
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& c) { m_titleColor = c; }
    QColor locationColor() const { return m_locationColor; }
    void setLocationColor(const QColor& c) { m_locationColor = c; }
    QColor locationNameColor() const { return m_locationNameColor; }
    void setLocationNameColor(const QColor& c) { m_locationNameColor = c; }
    QColor labelTextColor() const { return m_labelTextColor; }
    void setLabelTextColor(const QColor& c) { m_labelTextColor = c; }
    QColor labelSelTextColor() const { return m_labelSelTextColor; }
    void setLabelSelTextColor(const QColor& c) { m_labelSelTextColor = c; }

public slots:
    void onUpdate(QRect r);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildItems();
    int addItem(const QVariantMap& tutorial, int y);
    void hoverAt(const QPoint& p);
    TutorialContentItem* itemAt(const QPoint& p) const;
    void clearHover();
    QScrollBar* scrollBar() const;

    QWidget* m_scrollArea = nullptr;
    QList<TutorialContentItem*> m_items;
    // Index into m_items; the start value -1 matches no card.
    int m_hovered = -1;
    QColor m_separatorColor;
    QColor m_titleLineColor;
    QColor m_titleColor;
    QColor m_locationColor;
    QColor m_locationNameColor;
    QColor m_labelTextColor;
    QColor m_labelSelTextColor;
};
