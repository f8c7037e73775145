/*
 * Parses language-file text into two structures and rewrites the values in place. load fills keys
 * with the names as written and table with their lower-case forms, so lookups ignore case while
 * listing and export keep order and spelling. The later passes work on table alone and leave keys
 * as it is. resolveReferences copies whatever text a value has at that moment, so comments and
 * variants handled before it are already settled in what it copies.
 */
#include "common/shell/LangTable.h"
#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace CoLanguage {

void LangTable::load(const QString& path, bool merge)
{
    // Clearing comes before the path and read checks, so a replace load that gets no bytes leaves
    // an empty table, while such a merge changes nothing.
    if (!merge) {
        keys.clear();
        table.clear();
    }
    if (path.isEmpty())
        return;
    const QByteArray bytes = RegularFile::read(path, MaxFileBytes, false);
    if (bytes.isNull())
        return;
    QTextStream in(bytes);
    in.setCodec("UTF-8");
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            continue;
        }
        QString text = line;
        // One leading mark is dropped before the split: "+open = Open" under [menu] gives the key
        // "menu/open" with the value "Open". The line is not empty here, so at(0) is valid.
        static const QString marks = QStringLiteral("!?@&+-");
        if (marks.contains(text.at(0)))
            text.remove(0, 1);
        const int eq = text.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = text.left(eq).trimmed();
        if (name.isEmpty())
            continue;
        QString value = text.mid(eq + 1).trimmed();
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        const QString fullKey = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        const QString lower = fullKey.toLower();
        if (merge) {
            auto it = table.find(lower);
            if (it != table.end())
                it.value() = value;
        } else {
            keys.append(fullKey);
            table.insert(lower, value);
        }
    }
}

void LangTable::stripComments()
{
    static const QRegularExpression comment(QStringLiteral("(.*)/\\*(.*)\\*/(.*)\\z"),
                                            QRegularExpression::InvertedGreedinessOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = table.begin(); it != table.end(); ++it) {
        QString value = it.value();
        if (!value.contains(QLatin1String("/*")))
            continue;
        int removed = 0;
        QRegularExpressionMatch m = comment.match(value);
        while (m.hasMatch() && removed < 5) {
            value = m.captured(1) + m.captured(3);
            ++removed;
            m = comment.match(value);
        }
        if (removed > 0)
            it.value() = value.trimmed();
    }
}

void LangTable::applyPlatformVariants()
{
    // The "(win)" variants are the desktop variants, which this build takes.
    static const QRegularExpression variant(QStringLiteral("^(.*)\\(([a-zA-z0-9]+)\\)\\z"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Collected first, because inserting into a QHash during iteration can rehash it and
    // invalidate the iterator. The value of "menu/open(win)" then replaces or creates "menu/open".
    QList<QPair<QString, QString>> targets;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QRegularExpressionMatch m = variant.match(it.key());
        if (m.hasMatch() && m.captured(2) == QLatin1String("win"))
            targets.append({m.captured(1), it.value()});
    }
    for (const auto& t : qAsConst(targets))
        table.insert(t.first, t.second);
}

void LangTable::resolveReferences()
{
    // The greedy first group finds the last reference, so replacement runs from right to left:
    // with a = 1 and b = 2, "[[a]]-[[b]]" becomes "[[a]]-2", then "1-2".
    static const QRegularExpression reference(
        QStringLiteral("^(.*)\\[\\[([a-zA-z0-9\\-/_\\.]+)\\]\\](.*)\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (!it.value().contains(QLatin1String("[[")))
            continue;
        QString value = it.value();
        QRegularExpressionMatch m = reference.match(value);
        // The limit of five rounds also ends references that lead back to themselves. An unknown
        // name ends the loop and stays as written.
        for (int round = 0; round < 5 && m.hasMatch(); ++round) {
            const auto found = table.constFind(m.captured(2).toLower());
            if (found == table.cend())
                break;
            value = m.captured(1) + found.value() + m.captured(3);
            m = reference.match(value);
        }
        it.value() = value;
    }
}

QString LangTable::value(const QString& key) const
{
    const auto it = table.constFind(key.toLower());
    return it == table.cend() ? QString() : it.value();
}

QList<QPair<QString, QString>> LangTable::entries() const
{
    QList<QPair<QString, QString>> result;
    result.reserve(keys.size());
    for (const QString& key : keys)
        result.append({key, value(key)});
    return result;
}

QString LangTable::exportText() const
{
    QString version = QCoreApplication::applicationVersion();
    version.remove(QLatin1String("\r\n"));
    QString out = QStringLiteral("\n#Language File\n#Version ") + version + QLatin1Char('\n');
    QString lastSection;
    for (const QString& key : keys) {
        QString value = table.value(key.toLower());
        // Undoes the replacement made in load; a real line break would split the entry in two when
        // the text is loaded again.
        value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // Splitting at the first slash keeps full keys intact on reload: "a/b/c" is written as
        // "b/c" under [a], which load joins to "a/b/c" again.
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            out += key + QLatin1String(" = ") + value + QLatin1Char('\n');
            continue;
        }
        const QString section = key.left(slash).trimmed();
        if (section != lastSection) {
            out += QLatin1String("\n[") + section + QLatin1String("]\n");
            lastSection = section;
        }
        out += key.mid(slash + 1) + QLatin1String(" = ") + value + QLatin1Char('\n');
    }
    return out;
}

bool LangTable::isEmpty() const
{
    return table.isEmpty();
}

void LangTable::assign(const LangTable& other)
{
    keys = other.keys;
    table = other.table;
}

} // namespace CoLanguage
