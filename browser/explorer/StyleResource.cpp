/*
 * Supplies the background styles and icon switches of the grid and converts both to and from
 * variant maps. Background styles come from an ini resource that is parsed on first use and kept
 * in a list shared by all threads behind a mutex. That list is never handed out empty, so the
 * constructors and lookups can take its first entry as the default.
 */
#include "browser/explorer/StyleResource.h"

#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

namespace StyleResource {

namespace {

// The list read from the style resources, kept until the cache is cleared.
struct StyleCache {
    // Guards styles. An empty list means not read yet, so clearing it is enough to force a new
    // read.
    QMutex mutex;
    QList<BackgroundStyle> styles;
};

StyleCache& styleCache()
{
    static StyleCache cache;
    return cache;
}

QList<BackgroundStyle> readStyleList()
{
    QList<BackgroundStyle> styles;
    const QByteArray bytes = RegularFile::read(toResourceUrl(QStringLiteral(":/res/styles/backgroundstyle.ini")),
                                               MaxIniFileBytes, false);
    if (!bytes.isNull()) {
        const auto sections = parseStyleText(QString::fromUtf8(bytes));
        for (const auto& s : sections)
            styles.append(BackgroundStyle(s.first, s.second));
    }
    // Guarantees at least one entry, built from the fallback colours. Without it, each first()
    // call on the list would fail for a missing or empty resource.
    if (styles.isEmpty())
        styles.append(BackgroundStyle(QStringLiteral("white"), QMap<QString, QString>()));
    return styles;
}

QList<BackgroundStyle> styleList()
{
    StyleCache& cache = styleCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (!cache.styles.isEmpty())
            return cache.styles;
    }
    // Read outside the lock: the reader builds styles, and a style's constructor asks for
    // the list only when it is given no keys.
    const QList<BackgroundStyle> styles = readStyleList();
    // Two threads may both have read the resource by now; the first to get here stores its list
    // and the other's is dropped. The mutex isn't recursive, so nothing called under it may ask
    // for the list.
    QMutexLocker lock(&cache.mutex);
    if (cache.styles.isEmpty())
        cache.styles = styles;
    return cache.styles;
}

// The fallback stands in only for an absent key. A key with an unreadable value gives an invalid
// colour.
QColor keyColor(const QMap<QString, QString>& keys, const char* key, const char* fallback)
{
    return parseColor(keys.value(QLatin1String(key), QLatin1String(fallback)));
}

} // namespace

// Splits ini text into sections in file order. Lines before the first header are ignored, and so
// are sections without a name or without keys. Repeated section names stay separate entries, and a
// lookup by name then finds the first.
QList<QPair<QString, QMap<QString, QString>>> parseStyleText(const QString& text)
{
    QList<QPair<QString, QMap<QString, QString>>> sections;
    QString name;
    QMap<QString, QString> keys;
    bool inSection = false;
    auto flush = [&] {
        if (inSection && !name.isEmpty() && !keys.isEmpty())
            sections.append(qMakePair(name, keys));
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            flush();
            const int close = line.indexOf(QLatin1Char(']'));
            // A header without its closing bracket takes the rest of the line as the name.
            name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            keys.clear();
            inSection = true;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Rejects lines with no equals sign or with nothing before it.
        if (!inSection || eq < 1)
            continue;
        // Splits at the first equals sign, so "a=b=c" stores "b=c" under "a". Blanks around the
        // sign are kept and become part of the key or value. A repeated key keeps its last value.
        keys.insert(line.left(eq), line.mid(eq + 1));
    }
    // The last section has no header after it to trigger its storage.
    flush();
    return sections;
}

BackgroundStyle::BackgroundStyle() : BackgroundStyle(styleList().first())
{
}

// An unknown name silently yields the first style, so callers that need to know must test for the
// name beforehand.
BackgroundStyle::BackgroundStyle(const QString& styleName)
{
    const QList<BackgroundStyle> list = styleList();
    *this = list.first();
    for (const BackgroundStyle& s : list) {
        if (s.name == styleName) {
            *this = s;
            break;
        }
    }
}

BackgroundStyle::BackgroundStyle(const QString& styleName, const QMap<QString, QString>& keys)
    : name(styleName), css(keys.value(QStringLiteral("css"))), color(keyColor(keys, "color", "#000000")),
      frameColor(keyColor(keys, "frameColor", "#c0c0c0")),
      selectionFrameColor(keyColor(keys, "selectionFrameColor", "#3875d7")),
      selectionColor(keyColor(keys, "selectionColor", "#ffffff")),
      selectionBackgroundColor(keyColor(keys, "selectionBackgroundColor", "#2c59d7")),
      hoverColor(keyColor(keys, "hoverColor", "#000000")),
      hoverBackgroundColor(keyColor(keys, "hoverBackgroundColor", "rgba(255, 255, 255, 196)"))
{
}

QList<BackgroundStyle> backgroundStyles()
{
    return styleList();
}

void clearBackgroundStyleCache()
{
    StyleCache& cache = styleCache();
    QMutexLocker lock(&cache.mutex);
    cache.styles.clear();
}

// Accepts rgba() with four whole numbers, alpha running from 0 to 255, as well as what QColor
// reads by name or in # form. "rgba(255, 255, 255, 196)" is white at about 77 percent opacity. A
// fractional alpha such as 0.5 doesn't match and ends as an invalid colour.
QColor parseColor(const QString& text)
{
    static const QRegularExpression rgba(
        QStringLiteral("rgba *\\( *([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+) *\\)"));
    QColor c;
    const QRegularExpressionMatch m = rgba.match(text);
    if (m.hasMatch()) {
        c.setRgb(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        return c;
    }
    c.setNamedColor(text);
    return c;
}

// The map holds one style name per theme name. The stored choice for the current theme comes
// first, then the theme's own property, then the first style. Names are checked against the list
// because the constructor would hide a vanished style behind the default and skip the second step.
BackgroundStyle backgroundStyleFromMap(const QString& themeKey, const QVariantMap& map)
{
    const ThemeInfo theme = findTheme(currentTheme());
    auto exists = [](const QString& n) {
        for (const BackgroundStyle& s : styleList()) {
            if (s.name == n)
                return true;
        }
        return false;
    };
    const QString stored = map.value(theme.name).toString();
    if (!stored.isEmpty() && exists(stored))
        return BackgroundStyle(stored);
    const QString themed = theme.properties.value(themeKey);
    if (!themed.isEmpty() && exists(themed))
        return BackgroundStyle(themed);
    return styleList().first();
}

// Replaces only the current theme's entry, so choices made under other themes survive. It works on
// a copy, which the caller has to store.
QVariantMap backgroundStyleToMap(const QString& styleName, QVariantMap map)
{
    map.insert(findTheme(currentTheme()).name, styleName);
    return map;
}

IconStyle::IconStyle()
{
}

// A key missing from the map leaves its switch as initialised, so a map saved with fewer keys
// still loads. The names must match those written by toMap().
IconStyle::IconStyle(const QVariantMap& map)
{
    auto read = [&map](const char* key, bool* flag) {
        const QString k = QLatin1String(key);
        if (map.contains(k))
            *flag = map.value(k).toBool();
    };
    read("frame", &frame);
    read("rotate", &rotate);
    read("fill", &fill);
    read("spacing", &spacing);
    read("filename", &filename);
    read("numbering", &numbering);
    read("gpsbadge", &gpsbadge);
}

QVariantMap IconStyle::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("frame"), frame);
    m.insert(QStringLiteral("rotate"), rotate);
    m.insert(QStringLiteral("fill"), fill);
    m.insert(QStringLiteral("spacing"), spacing);
    m.insert(QStringLiteral("filename"), filename);
    m.insert(QStringLiteral("numbering"), numbering);
    m.insert(QStringLiteral("gpsbadge"), gpsbadge);
    return m;
}

} // namespace StyleResource
