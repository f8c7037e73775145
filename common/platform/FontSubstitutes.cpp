#include "common/platform/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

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

bool installed(const QFontDatabase& database, const QString& family)
{
    return database.hasFamily(family);
}

// The installed stand-ins of a kind, best first.
QStringList installedOfKind(const QFontDatabase& database, const QString& kind)
{
    QStringList found;
    for (const Kind& k : kinds()) {
        if (kind != QLatin1String(k.name))
            continue;
        for (const QString& family : k.standIns) {
            if (installed(database, family))
                found.append(family);
        }
    }
    return found;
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
    const QStringList sans = installedOfKind(database, QStringLiteral("sans"));
    for (const Kind& k : kinds()) {
        QStringList standIns = installedOfKind(database, QString::fromLatin1(k.name));
        for (const QString& family : sans) {
            if (!standIns.contains(family))
                standIns.append(family);
        }
        if (standIns.isEmpty())
            continue;
        for (const QString& family : k.named) {
            if (!installed(database, family))
                QFont::insertSubstitutions(family, standIns);
        }
    }
}

QString drawnFamily(const QString& family)
{
    if (family.isEmpty() || QFontDatabase().hasFamily(family))
        return family;
    return QFontInfo(QFont(family)).family();
}

} // namespace FontSubstitutes
