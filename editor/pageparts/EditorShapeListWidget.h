#pragma once

#include "common/widgets/CoImageListWidget.h"

class EditorShapeListItemDelegate;

// The list of decoration shapes: 60 x 60 silhouettes, four to a row, under their category
// headers. Used by the shapes tab and by the image object's property frame.
class EditorShapeListWidget : public CoImageListWidget {
    Q_OBJECT
public:
    explicit EditorShapeListWidget(QWidget* parent = nullptr);

    EditorShapeListItemDelegate* delegate() const { return m_delegate; }

private:
    EditorShapeListItemDelegate* m_delegate = nullptr;
};

// Fills a shape list from ":/res/shapes" the way the frame list is built.
void buildShapeList(EditorShapeListWidget* list);
