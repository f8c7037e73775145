/*
 * Turns tab names into newly built pages, handing each the given parent. A name is checked against
 * hasPage first and then matched to its widget class. One flag shared by the three create
 * functions swaps the real widgets for ModePage placeholders; it affects later calls only, so it
 * has to be set before the pages are built.
 */
#include "app/ModePageFactory.h"

#include "app/ModePage.h"
#include "app/intro/IntroWidget.h"
#include "editor/page/EditorWidget.h"
#include "tools/batch/BatchWidget.h"
#include "tools/collage/CollageWidget.h"
#include "browser/viewer/ViewerWidget.h"

#include <QStringList>

namespace ModePageFactory {

namespace {
bool g_placeholdersOnly = false;
}

bool hasPage(const QString& tab)
{
    static const QStringList pages = {QStringLiteral("viewer"), QStringLiteral("editor"), QStringLiteral("batch"),
                                      QStringLiteral("collage")};
    return pages.contains(tab);
}

bool isOffered(const QString& tab)
{
    // This is a list of exclusions, so an unlisted name counts as offered: "tools" passes here
    // although hasPage("tools") is false.
    static const QStringList missing = {QStringLiteral("cutout"), QStringLiteral("combine"), QStringLiteral("anigif"),
                                        QStringLiteral("print")};
    return !missing.contains(tab);
}

CommWidget* create(const QString& tab, QWidget* parent)
{
    if (!hasPage(tab))
        return nullptr;
    if (!g_placeholdersOnly) {
        if (tab == QLatin1String("viewer"))
            return new ViewerWidget(parent);
        if (tab == QLatin1String("editor"))
            return new EditorWidget(parent);
        if (tab == QLatin1String("batch"))
            return new BatchWidget(parent);
        if (tab == QLatin1String("collage"))
            return new CollageWidget(parent);
    }
    // Reached in placeholder mode, or for a name in hasPage that has no branch above.
    return new ModePage(tab, parent);
}

CommWidget* createExtensionEditor(QWidget* parent)
{
    if (g_placeholdersOnly)
        return new ModePage(QStringLiteral("editor"), parent);
    auto* editor = new EditorWidget(parent);
    editor->setExtensionMode(true);
    return editor;
}

CommWidget* createIntro(QWidget* parent)
{
    if (g_placeholdersOnly)
        return new ModePage(QStringLiteral("intro"), parent);
    return new IntroWidget(parent);
}

void setPlaceholdersOnly(bool on)
{
    g_placeholdersOnly = on;
}

} // namespace ModePageFactory
