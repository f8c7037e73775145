#pragma once

#include "editor/film/EditorPropertyFilms.h"

class GraphicsView;

// The "Light" page: the light controls' tab stack inside a filter page, run as the film page is.
class EditorPropertyLights : public EditorPropertyFilms {
    Q_OBJECT
public:
    explicit EditorPropertyLights(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLights() override;

    GraphicsView* lightView() const { return m_view; }

private:
    GraphicsView* m_view = nullptr;
};
