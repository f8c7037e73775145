/*
 * Binds the general shape popup to the light shapes and their name prefix, and reports the
 * committed choice on accepting and closing.
 */
#include "editor/pageparts/EditorFilmLightShapeListPopup.h"

#include "common/widgets/CoImageListWidget.h"
#include "editor/pageparts/EditorFilmLightShapeButton.h"

namespace {
// A function, so the base constructor and the static methods can use it without depending on
// static initialisation order.
const QString titlePrefix() { return QStringLiteral("shape-"); }
} // namespace

EditorFilmLightShapeListPopup::EditorFilmLightShapeListPopup(QWidget* parent)
    : EditorFilmShapeListPopup(parent, EditorFilmLightShapeButton::shapeRoot(), QSize(0, 0), titlePrefix())
{
    connect(this, &CoPopup::closed, this, &EditorFilmLightShapeListPopup::onClosed);
}

QString EditorFilmLightShapeListPopup::shapeTitle(const QString& name)
{
    return EditorFilmShapeListPopup::shapeTitle(name, titlePrefix());
}

QList<CoImageListCategory> EditorFilmLightShapeListPopup::loadShapeList(const QString& root)
{
    return EditorFilmShapeListPopup::loadShapeList(root, titlePrefix());
}

void EditorFilmLightShapeListPopup::accept()
{
    // The committed choice, not one only hovered over.
    emit fileSelected(m_list->currentFilePath());
    CoPopup::accept();
}

void EditorFilmLightShapeListPopup::onClosed()
{
    // If a hover left shape B active while A is committed, A is sent again so that the receiver
    // drops B.
    if (m_list->activeFilePath() != m_list->currentFilePath())
        emit fileSelected(m_list->currentFilePath());
}
