#include "common/platform/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {

struct Kind {
    const char* name;
    // Installed families that stand in, best first.
    QStringList standIns;
    // Well-known families of this kind that documents name.
    QStringList named;
};

const QList<Kind>& kinds()
{
    static const QList<Kind> table = {
        {"condensed",
         {"DejaVu Sans Condensed", "Liberation Sans Narrow", "Nimbus Sans Narrow", "Arial Narrow"},
         {"Impact", "Arial Narrow", "Haettenschweiler"}},
        {"sans",
         {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Nimbus Sans", "FreeSans"},
         {"Arial", "Helvetica", "Verdana", "Tahoma", "Segoe UI", "Calibri", "Trebuchet MS"}},
        {"serif",
         {"DejaVu Serif", "Liberation Serif", "Noto Serif", "Nimbus Roman", "FreeSerif"},
         {"Times New Roman", "Times", "Georgia", "Cambria", "Garamond"}},
        {"mono",
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Nimbus Mono PS", "FreeMono"},
         {"Courier New", "Courier", "Consolas", "Lucida Console"}},
    };
    return table;
}

// The installed ones of the families, in their order.
QStringList installedOf(const QFontDatabase& database, const QStringList& families)
{
    QStringList found;
    for (const QString& family : families) {
        if (database.hasFamily(family))
            found.append(family);
    }
    return found;
}

// Answers of drawnFamily: asking the font configuration costs about a millisecond a name, and
// every selection of a text object asks again. Emptied when the substitutions are filled and
// whenever the application's fonts change.
struct DrawnCache {
    QMutex mutex;
    QHash<QString, QString> families;
    QGuiApplication* watched = nullptr;
};

// Documents name a few families each; a long run through many documents starts afresh.
constexpr int kDrawnCacheSize = 256;

DrawnCache& drawnCache()
{
    static DrawnCache cache;
    return cache;
}

void forgetDrawn()
{
    DrawnCache& cache = drawnCache();
    QMutexLocker locker(&cache.mutex);
    cache.families.clear();
}

} // namespace

namespace FontSubstitutes {

void install()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QFontDatabase database;
    // Every kind falls back to a sans last: the font configuration's own choice for a name it
    // does not know may be a symbol font.
    const QList<Kind>& table = kinds();
    const auto sansKind = std::find_if(table.begin(), table.end(),
                                       [](const Kind& k) { return qstrcmp(k.name, "sans") == 0; });
    const QStringList sans = sansKind == table.end() ? QStringList() : installedOf(database, sansKind->standIns);
    for (const Kind& k : table) {
        QStringList standIns = installedOf(database, k.standIns);
        for (const QString& family : sans) {
            if (!standIns.contains(family))
                standIns.append(family);
        }
        if (standIns.isEmpty())
            continue;
        for (const QString& family : k.named) {
            if (!database.hasFamily(family))
                QFont::insertSubstitutions(family, standIns);
        }
    }
    forgetDrawn();
}

QString drawnFamily(const QString& family)
{
    if (family.isEmpty())
        return family;
    DrawnCache& cache = drawnCache();
    {
        QMutexLocker locker(&cache.mutex);
        if (cache.watched != qGuiApp) {
            // A new application object has its own fonts.
            cache.watched = qGuiApp;
            cache.families.clear();
            if (qGuiApp)
                QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, forgetDrawn);
        }
        const auto known = cache.families.constFind(family);
        if (known != cache.families.constEnd())
            return *known;
    }
    const QString drawn = QFontDatabase().hasFamily(family) ? family : QFontInfo(QFont(family)).family();
    QMutexLocker locker(&cache.mutex);
    if (cache.families.size() >= kDrawnCacheSize)
        cache.families.clear();
    cache.families.insert(family, drawn);
    return drawn;
}

} // namespace FontSubstitutes
