/*
 * Fills a looks page with one record per colour table file, found through the listing's categories
 * and their name prefixes. loadData() clears the old entries first, so loading again does not
 * double them.
 */
#include "editor/film/EditorFilm3dlutWidget.h"

#include "editor/film/EditorFilm3dlutItemDelegate.h"
#include "editor/film/FilmResourceListing.h"

EditorFilm3dlutWidget::EditorFilm3dlutWidget(QWidget* parent)
    : EditorFilmLookListPage(parent, new EditorFilm3dlutItemDelegate, 75, 100)
{
}

QString EditorFilm3dlutWidget::filterTitle() const
{
    return tr("filter/looks");
}

void EditorFilm3dlutWidget::loadData()
{
    clearEntries();
    // This entry has no path or group and takes colour 0; the files start at colour 1.
    auto* none = new FilmCurveItem;
    none->title = tr("none");
    none->color = groupColor(0);
    m_entries.append(none);

    const FilmResourceListing listing(QStringLiteral(":/res/3dlut"), {QStringLiteral("*.3dl")}, false);
    // The colour advances per group of files, not per category.
    int group = 1;
    for (const ResourceCategory& category : listing.categories()) {
        for (const QString& prefix : category.prefixes) {
            const QList<CoImageListItem> files = listing.items(prefix);
            // An empty prefix uses up no colour: with files under the first and third prefix,
            // these get colours 1 and 2.
            if (files.isEmpty())
                continue;
            for (const CoImageListItem& file : files) {
                auto* look = new FilmCurveItem;
                look->group = prefix;
                look->name = file.name;
                look->title = file.title;
                look->path = file.filePath;
                look->color = groupColor(group);
                m_entries.append(look);
            }
            ++group;
        }
    }
}
