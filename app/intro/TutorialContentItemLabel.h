#pragma once

#include "app/intro/TutorialContentItem.h"

// A card whose caption sits beside its screencast button; the button lights up while the
// card is hovered.
class TutorialContentItemLabel : public TutorialContentItem {
    Q_OBJECT
public:
    explicit TutorialContentItemLabel(QWidget* frame);

    int height() const override;
    void createButtons() override;
    void paint(QPainter* painter, const QRect& rect) override;
    void startHover() override;
    void stopHover() override;
};
