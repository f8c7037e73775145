#pragma once

#include "editor/decor/EditorObjectStoredItem.h"

// The least form of a smart object: kept and saved back whole, painting nothing.
class EditorObjectSmartItem : public EditorObjectStoredItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 6 };

    explicit EditorObjectSmartItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    EditorObjectItem* clone() const override;
};
