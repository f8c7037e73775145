#pragma once

#include "editor/film/EditorFilmCurveItemDelegate.h"

// The looks list draws its rendered thumbnails exactly as the film looks list does: the tile's
// data points at the look's record and its thumbnail covers the tile.
class EditorFilm3dlutItemDelegate : public EditorFilmCurveItemDelegate {
public:
    using EditorFilmCurveItemDelegate::EditorFilmCurveItemDelegate;
};
