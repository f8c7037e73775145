#pragma once

#include "editor/area/EditorArea.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

class GraphicsView;

// Base of the editor's filter pages. Scene items that a page puts over the photo reach the
// editor's view (zoom, visible area, cursor) through it.
class EditorPropertyWidget : public QWidget {
    Q_OBJECT
public:
    explicit EditorPropertyWidget(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWidget() override;

    EditorArea* editorArea() const { return m_area; }
    GraphicsView* graphicsView() const;
    // The cursor shown over the photo: the view's viewport carries it.
    void setViewCursor(const QCursor& cursor);
    QCursor viewCursor() const;

private:
    QPointer<EditorArea> m_area;
};
