#include "common/platform/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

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

} // namespace

namespace FontSubstitutes {

QStringList installedOfKind(const QString& kind)
{
    const QFontDatabase database;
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

void install()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QFontDatabase database;
    // A condensed face that is missing is better drawn upright in a sans than in a dingbat font.
    const QStringList sans = installedOfKind(QStringLiteral("sans"));
    for (const Kind& k : kinds()) {
        QStringList standIns = installedOfKind(QString::fromLatin1(k.name));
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
