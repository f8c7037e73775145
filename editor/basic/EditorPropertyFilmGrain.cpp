#include "editor/basic/EditorPropertyFilmGrain.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyFilmGrain::EditorPropertyFilmGrain(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyFilmGrain::~EditorPropertyFilmGrain() = default;

ActionProperty EditorPropertyFilmGrain::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("FilmGrain"), QVariantMap());
}
