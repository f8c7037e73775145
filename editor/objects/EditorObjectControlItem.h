#pragma once

#include "image/text/NameTemplateTags.h"

#include <QGraphicsObject>

class EditorObjectItem;

// The object layer: the editor's objects are its child items. It holds the file-name tag
// values of the image being worked on and hands them to every text object.
class EditorObjectControlItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit EditorObjectControlItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    // Parents the object to the layer; a text object takes the layer's tag values.
    void addObject(EditorObjectItem* item);
    // The layer holds at least one object.
    bool hasObjects() const { return !childItems().isEmpty(); }

    NameTemplateTagMap tagValues() const { return m_tagValues; }
    // Every text object among the children expands its text again; the very same shared map
    // changes nothing.
    void setTagValues(const NameTemplateTagMap& values);

private:
    NameTemplateTagMap m_tagValues;
};
