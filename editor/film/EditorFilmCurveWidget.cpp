/*
 * Builds the entries of the film looks page and names the mode they are sent as. loadData() does
 * the main work: it empties m_entries, appends an empty look, the built-in looks and then the
 * presets found in two resource folders, and colours the result in a last pass. The order of
 * appending is the order of m_entries, and the colouring depends on it. The duotone flag, fixed at
 * construction, changes only the title and the mode name, not the entries.
 */
#include "editor/film/EditorFilmCurveWidget.h"

#include "common/shell/Resources.h"
#include "editor/film/EditorFilmCurveItemDelegate.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Makes an entry of the "_main" group, so the built-in looks share one colour. The caller takes
// over the new object; loadData() puts it in m_entries.
FilmCurveItem* namedLook(const QString& name, const QString& title, const QString& path)
{
    auto* item = new FilmCurveItem;
    item->group = QStringLiteral("_main");
    item->name = name;
    item->title = title;
    item->path = path;
    return item;
}

} // namespace

EditorFilmCurveWidget::EditorFilmCurveWidget(bool duotone, QWidget* parent)
    : EditorFilmLookListPage(parent, new EditorFilmCurveItemDelegate, 100, 150)
    , m_duotone(duotone)
{
}

QString EditorFilmCurveWidget::filterTitle() const
{
    return m_duotone ? tr("filter/duotone") : tr("filter/film");
}

QString EditorFilmCurveWidget::modeName() const
{
    return m_duotone ? QStringLiteral("Duotone") : QStringLiteral("Film");
}

// Accepts a stored path only while some entry still carries it. A preset file that is gone gives
// an empty string instead of a path with no entry behind it.
QString EditorFilmCurveWidget::storedSelection(const QString& path) const
{
    const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                   [&path](const FilmCurveItem* entry) { return entry->path == path; });
    return known ? path : QString();
}

QList<FilmCurveItem*> EditorFilmCurveWidget::listCurveFolder(const QString& folder)
{
    QList<FilmCurveItem*> items;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QStringList{QStringLiteral("*.acv")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        auto* item = new FilmCurveItem;
        item->name = file.completeBaseName();
        // The first hyphen splits group from title: "abc-def" gives group "abc" and title "def". A
        // single letter before it stays in the title, so "a-bc" gives group "a" and title "abc".
        // Without a hyphen the whole name serves as both.
        const int i = item->name.indexOf(QLatin1Char('-'));
        if (i < 0) {
            item->group = item->name;
            item->title = item->name;
        } else if (i == 1) {
            item->group = item->name.left(1);
            item->title = item->name.left(1) + item->name.mid(2);
        } else {
            item->group = item->name.left(i);
            item->title = item->name.mid(i + 1);
        }
        item->path = file.filePath();
        items.append(item);
    }
    return items;
}

void EditorFilmCurveWidget::loadData()
{
    // Without this a second load would append the same looks again.
    clearEntries();
    auto* none = new FilmCurveItem;
    none->title = tr("none");
    m_entries.append(none);

    const QString basic = toResourceUrl(QStringLiteral(":/res/curves/basic/"));
    m_entries.append(namedLook(QStringLiteral("@Cinema"), tr("filter/filmcinema"), QStringLiteral("@Cinema")));
    const struct {
        const char* file;
        const char* key;
    } named[] = {{"crossprocess.acv", QT_TR_NOOP("filter/filmcrossprocess")},
                 {"velvia.acv", QT_TR_NOOP("filter/filmvelvia")},
                 {"provia.acv", QT_TR_NOOP("filter/filmprovia")},
                 {"portra.acv", QT_TR_NOOP("filter/filmportra")},
                 {"agfa.acv", QT_TR_NOOP("filter/filmagfa")},
                 {"Kinsfolk.acv", nullptr},
                 {"Primavera.acv", nullptr}};
    for (const auto& look : named) {
        const QString file = QString::fromLatin1(look.file);
        QString title = look.key ? tr(look.key) : file;
        // A look without a key shows its file name less the four characters of ".acv", so
        // "Kinsfolk.acv" becomes "Kinsfolk".
        if (!look.key && title.endsWith(QLatin1String(".acv"), Qt::CaseInsensitive))
            title.chop(4);
        m_entries.append(namedLook(file, title, basic + file));
    }

    for (const QString& folder : {QStringLiteral(":/res/curves/free"), QStringLiteral(":/res/curves/zud")}) {
        QList<FilmCurveItem*> listed = listCurveFolder(toResourceUrl(folder));
        // The folder listing comes unsorted. Each folder is sorted by itself, so the free presets
        // stay ahead of the zud ones, and names with the same prefix before the hyphen end up side
        // by side, as the colouring below needs.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const FilmCurveItem* a, const FilmCurveItem* b) { return a->name < b->name; });
        m_entries.append(listed);
    }

    // A new colour starts wherever the group differs from that of the entry before. The first
    // entry is given no group, matches the empty start value and keeps colour 0; "_main" takes
    // colour 1 and the next group colour 2. A group that comes up again after another one counts
    // as new.
    QColor color = groupColor(0);
    QString group;
    int counter = 1;
    for (FilmCurveItem* entry : qAsConst(m_entries)) {
        if (entry->group != group) {
            group = entry->group;
            color = groupColor(counter);
            ++counter;
        }
        entry->color = color;
    }
}
