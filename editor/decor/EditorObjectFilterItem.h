#pragma once

#include "editor/decor/EditorObjectStoredItem.h"

// The least form of a filter object: kept and saved back whole, painting nothing.
class EditorObjectFilterItem : public EditorObjectStoredItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 5 };

    explicit EditorObjectFilterItem(IMG::Holder* imageSource, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    EditorObjectItem* clone() const override;
};
