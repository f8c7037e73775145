#pragma once

#include <QScrollArea>

// Transparent one-direction scroll area of side panels and option lists, with touch
// scrolling; its content is resized to the viewport.
class CoScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CoScrollArea(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // As QScrollArea's, but the widget shows what holds the area: QScrollArea fills it with the
    // palette's window colour, which the theme sheets never set.
    void setWidget(QWidget* widget);
    QSize sizeHint() const override;

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    Qt::Orientation m_orientation;
};
