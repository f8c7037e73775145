#include "editor/film/EditorPropertyOverlayTest.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyOverlayTest::EditorPropertyOverlayTest(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyOverlayTest::~EditorPropertyOverlayTest() = default;

ActionProperty EditorPropertyOverlayTest::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Overlaytest"), QVariantMap());
}
