/*
 * Sets up the film page as kind 1 and keeps the view that its controls report.
 */
#include "editor/film/EditorPropertyLights.h"

#include "editor/film/EditorFilmControls.h"
#include "editor/area/EditorArea.h"

EditorPropertyLights::EditorPropertyLights(EditorArea* area, QWidget* parent)
    : EditorPropertyFilms(1, area, parent)
{
    m_view = controls()->view();
}

EditorPropertyLights::~EditorPropertyLights() = default;
