#pragma once

#include "app/intro/TutorialContentItem.h"

// A card with a location line and a screencast button under its frame area.
class TutorialContentItemNormal : public TutorialContentItem {
    Q_OBJECT
public:
    explicit TutorialContentItemNormal(QWidget* frame);

    int height() const override;
    void createButtons() override;
    void paint(QPainter* painter, const QRect& rect) override;
};
