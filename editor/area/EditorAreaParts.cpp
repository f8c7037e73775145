/*
 * Keeps one process-wide maker: install replaces it, and make calls it or ends the program through
 * qFatal while it is empty.
 */
#include "editor/area/EditorAreaParts.h"

#include <QtGlobal>

namespace {

EditorAreaParts::Maker& installedMaker()
{
    // Constructed on first use, so install also works during static initialisation.
    static EditorAreaParts::Maker maker;
    return maker;
}

} // namespace

void EditorAreaParts::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<EditorAreaParts> EditorAreaParts::make(EditorArea* area)
{
    const Maker& maker = installedMaker();
    if (!maker)
        qFatal("EditorAreaParts: no shell installed the work area's frames");
    return maker(area);
}
