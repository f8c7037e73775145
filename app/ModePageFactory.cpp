#include "ModePageFactory.h"

#include "ModePage.h"

#include <QStringList>

namespace ModePageFactory {

bool hasPage(const QString& tab)
{
    // ViewerWidget, EditorWidget, CutoutWidget, BatchWidget, CollageWidget, CombineWidget,
    // AniGifWidget and PrintWidget take these places when their subsystems arrive.
    static const QStringList pages = {QStringLiteral("viewer"),  QStringLiteral("editor"),  QStringLiteral("cutout"),
                                      QStringLiteral("batch"),   QStringLiteral("collage"), QStringLiteral("combine"),
                                      QStringLiteral("anigif"),  QStringLiteral("print")};
    return pages.contains(tab);
}

CommWidget* create(const QString& tab, QWidget* parent)
{
    if (!hasPage(tab))
        return nullptr;
    return new ModePage(tab, parent);
}

} // namespace ModePageFactory
