#include "editor/film/EditorPropertyFilms.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyFilms::EditorPropertyFilms(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyFilms::~EditorPropertyFilms() = default;

ActionProperty EditorPropertyFilms::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Film"), QVariantMap());
}
