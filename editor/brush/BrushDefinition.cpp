/*
 * Loads brush texts, interprets them and builds the brush list. Loading has two stages:
 * readBrushDefinition collects raw strings by key, and fromMap turns them into numbers and modes,
 * leaving the struct's default where a key is absent. The hue and colour queries parse their
 * jitter strings at each call. The listing takes its entries from file names, and the part of a
 * name before the first dash decides which category a brush lands in.
 */
#include "editor/brush/BrushDefinition.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/fs/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Text that is no whole number counts as 0, so "abc" and "2.5" both give 0.
int toInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double toReal(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Empty parts are dropped: ",5" yields one item, which the size checks in fromMap treat as no
// range.
QStringList rangeItems(const QString& text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

BrushDefinition BrushDefinition::fromMap(const QVariantMap& keys)
{
    BrushDefinition d;
    // Any other mode text, or none, keeps the default mode 1.
    const QString mode = keys.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("internal")) {
        d.mode = 0;
        d.internalParam.insert(QStringLiteral("name"), keys.value(QStringLiteral("internal-name")).toString());
        d.internalParam.insert(QStringLiteral("radius"), toReal(keys.value(QStringLiteral("internal-radius")).toString()));
    } else if (mode == QLatin1String("color")) {
        d.mode = 2;
    }
    if (keys.contains(QStringLiteral("spacing"))) {
        d.hasSpacing = true;
        // Unreadable text becomes 0 and is then raised to 1; 250 is cut to 100.
        d.spacing = std::clamp(toInt(keys.value(QStringLiteral("spacing")).toString()), 1, 100);
    }
    const QStringList strength = rangeItems(keys.value(QStringLiteral("strength-range")).toString());
    // A range needs both ends: "10,80" sets 10 and 80, while "10" alone leaves both defaults in
    // place.
    if (strength.size() >= 2) {
        d.strengthMin = toInt(strength.at(0));
        d.strengthMax = toInt(strength.at(1));
    }
    const QStringList space = rangeItems(keys.value(QStringLiteral("space-range")).toString());
    if (space.size() >= 2) {
        d.spaceMin = toReal(space.at(0));
        d.spaceMax = toReal(space.at(1));
    }
    if (keys.contains(QStringLiteral("preview-scale")))
        d.previewScale = toReal(keys.value(QStringLiteral("preview-scale")).toString());
    if (keys.contains(QStringLiteral("brush-size"))) {
        d.hasBrushSize = true;
        // Unlike spacing, 0 is within the range here, so unreadable text gives size 0 with
        // hasBrushSize set.
        d.brushSize = std::clamp(toInt(keys.value(QStringLiteral("brush-size")).toString()), 0, 60);
    }
    const QString maskType = keys.value(QStringLiteral("mask-type")).toString();
    if (maskType == QLatin1String("pattern"))
        d.maskType = 1;
    else if (maskType == QLatin1String("fixed"))
        d.maskType = 2;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // These entries keep their full key and raw text, because the queries below look them up
        // by that key and parse them themselves.
        if (it.key().startsWith(QLatin1String("jitter-")))
            d.jitterParams.insert(it.key(), it.value().toString());
    }
    return d;
}

bool BrushDefinition::usesUserHue() const
{
    // The separator is a comma and a space: "1, 30" has the first part "1" and passes, while an
    // absent key leaves no parts and gives false.
    const QStringList stops =
        jitterParams.value(QStringLiteral("jitter-userhue")).toString().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    return !stops.isEmpty() && toInt(stops.first()) == 1;
}

int BrushDefinition::firstHue() const
{
    // Empty parts are kept, so an absent key yields one empty string, which reads as 0. "-30,30"
    // gives 30, and "-200,10" gives 200, cut to 180.
    const QStringList stops = jitterParams.value(QStringLiteral("jitter-hue")).toString().split(QLatin1Char(','));
    if (stops.isEmpty())
        return 0;
    // Stored numbers may be anything: the magnitude of INT_MIN does not fit an int.
    return int(std::min<qint64>(std::abs(qint64(toInt(stops.first()))), 180));
}

bool BrushDefinition::absoluteColour() const
{
    const QStringList stops = jitterParams.value(QStringLiteral("jitter-colortype"))
                                  .toString()
                                  .split(QStringLiteral(", "), Qt::SkipEmptyParts);
    return !stops.isEmpty() && stops.first() == QLatin1String("absolute");
}

bool readBrushDefinition(const QString& path, QVariantMap& map)
{
    const QByteArray bytes = RegularFile::read(path, MaxBrushDefinitionBytes, false);
    // Only a null array counts as failure; an empty one that is not null succeeds and adds
    // nothing.
    if (bytes.isNull())
        return false;
    QTextStream stream(bytes, QIODevice::ReadOnly);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // No equals sign gives -1 and a leading one gives 0, so a "[section]" header and a line
        // without a key are both skipped. Only the first sign splits: "a=b=c" stores "b=c" under
        // "a".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 1)
            continue;
        map.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return true;
}

// For "Soft-round.ini" the name is "soft-round" and the title "Soft round". The path must end in a
// suffix of four characters, such as ".ini", because "defpath" is the path with that many cut off.
CoImageListItem brushListItem(const QString& filePath)
{
    CoImageListItem item;
    item.name = QFileInfo(filePath).completeBaseName().toLower();
    QString title = item.name;
    title.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    item.title = title;
    item.filePath = filePath;
    item.color = QColor(0xA5, 0xAC, 0xB2);
    item.data = QVariantMap{{QStringLiteral("defpath"), filePath.left(filePath.size() - 4)}};
    return item;
}

QList<CoImageListCategory> brushListCategories(const QString& folder, bool testing)
{
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    // The content sub-folders are every folder directly inside the brush folder; "test" holds
    // brushes being tried out and is listed only in testing mode.
    const QString root = toResourceUrl(folder);
    QStringList folders;
    const QStringList subs = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subs) {
        // Leaving "test" out here also keeps it from being listed twice when testing mode appends
        // it below.
        if (sub != QLatin1String("test"))
            folders << root + QLatin1Char('/') + sub;
    }
    if (testing)
        folders << root + QStringLiteral("/test");

    QHash<QString, QList<CoImageListItem>> byKey;
    for (const QString& sub : folders) {
        const QFileInfoList files =
            QDir(sub).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        for (const QFileInfo& info : files) {
            CoImageListItem item = brushListItem(info.filePath());
            // "soft-round" is filed under "soft", and a name without a dash is its own key. Names
            // are already in lower case, so a category prefix must be too, or it matches nothing.
            const int dash = item.name.indexOf(QLatin1Char('-'));
            byKey[dash < 0 ? item.name : item.name.left(dash)].append(item);
        }
    }
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        // Items that compare equal keep the order they were gathered in: by folder, with "test"
        // last, and by file name within a folder.
        std::stable_sort(it->begin(), it->end());
    }

    QList<CoImageListCategory> out;
    for (const ResourceCategory& category : categories) {
        CoImageListCategory listCategory;
        // A prefix no file uses adds an empty list, so a category may come out empty but still
        // holds its place. A prefix named by two categories puts its brushes in both.
        for (const QString& prefix : category.prefixes)
            listCategory.items << byKey.value(prefix);
        out << listCategory;
    }
    return out;
}
