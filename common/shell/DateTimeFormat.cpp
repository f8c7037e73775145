#include "common/shell/DateTimeFormat.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace DateTimeFormat {

namespace {

const QString kSettingKey = QStringLiteral("System/DateTimeFormat");

// Information rows are built on loader threads as well as the GUI thread.
QMutex g_mutex;
QString g_currentPattern;
QString g_currentLocale;

QList<Entry> makeTable()
{
    const QString en = QStringLiteral("en");
    const QString zh = QStringLiteral("zh");
    return {
        {QStringLiteral("yyyy-MM-dd HH:mm:ss"), en, QString()},
        {QStringLiteral("yyyy-MM-dd h:mm:ss AP"), en, QString()},
        {QStringLiteral("d/M/yy H:mm:ss"), en, QStringLiteral("es")},
        {QStringLiteral("d/M/yy h:mm:ss AP"), en, QString()},
        {QStringLiteral("dd.MM.yy HH:mm:ss"), en, QStringLiteral("de")},
        {QStringLiteral("dd.MM.yyyy HH:mm:ss"), en, QString()},
        {QStringLiteral("dd/MM/yy HH:mm:ss"), en, QStringLiteral("pt,it")},
        {QStringLiteral("dd/MM/yyyy HH:mm:ss"), en, QStringLiteral("fr")},
        {QStringLiteral("M/d/yy h:mm:ss AP"), en, QStringLiteral("en")},
        {QStringLiteral("M/d/yyyy h:mm:ss AP"), en, QString()},
        {QStringLiteral("MMM d, yyyy h:mm:ss AP"), en, QString()},
        {QStringLiteral("yyyy/MM/dd H:mm:ss"), en, QStringLiteral("ja")},
        {QStringLiteral("yyyy. M. d. AP h:mm:ss"), QStringLiteral("ko"), QStringLiteral("ko")},
        {QStringLiteral("yyyy/M/d APh:mm:ss"), zh, QStringLiteral("zh_cn,zh_tw")},
        {QStringLiteral("d/M/yyyy APh:mm:ss"), zh, QString()},
    };
}

// Built before main, as the rest of the program expects the table to exist from the start.
const QList<Entry> s_table = makeTable();

void loadLocked()
{
    if (!g_currentPattern.isEmpty())
        return;
    const QString stored = CoConfigStore::stringValue(kSettingKey, QString());
    if (!stored.isEmpty()) {
        const QStringList parts = stored.split(QLatin1Char('@'), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() == 2) {
            g_currentPattern = parts.at(0);
            g_currentLocale = parts.at(1);
        }
    }
    if (g_currentPattern.isEmpty()) {
        const Entry& entry = s_table.at(indexForLanguage(CoLanguage::currentLanguage()));
        g_currentPattern = entry.pattern;
        g_currentLocale = entry.locale;
    }
}

} // namespace

const QList<Entry>& dateTimeFormats()
{
    return s_table;
}

void load()
{
    QMutexLocker lock(&g_mutex);
    loadLocked();
}

QString format(const QDateTime& dateTime)
{
    QString pattern;
    QString locale;
    {
        QMutexLocker lock(&g_mutex);
        loadLocked();
        pattern = g_currentPattern;
        locale = g_currentLocale;
    }
    return QLocale(locale).toString(dateTime, pattern);
}

QString defaultPattern()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QStringList samples()
{
    const QDateTime sample(QDate(QDate::currentDate().year(), 1, 5), QTime(7, 8, 9), Qt::LocalTime);
    QStringList out;
    out.reserve(s_table.size());
    for (const Entry& entry : s_table)
        out << QLocale(entry.locale).toString(sample, entry.pattern);
    return out;
}

int currentIndex()
{
    QMutexLocker lock(&g_mutex);
    loadLocked();
    for (int i = 0; i < s_table.size(); ++i) {
        if (s_table.at(i).pattern == g_currentPattern && s_table.at(i).locale == g_currentLocale)
            return i;
    }
    return 0;
}

int indexForLanguage(const QString& language)
{
    // An empty code is contained in every text; it names no language.
    if (language.isEmpty())
        return 0;
    for (int i = 0; i < s_table.size(); ++i) {
        if (s_table.at(i).languages.contains(language, Qt::CaseSensitive))
            return i;
    }
    return 0;
}

bool select(int index)
{
    if (index < 0 || index >= s_table.size())
        return false;
    const Entry& entry = s_table.at(index);
    const QString text = entry.pattern + QLatin1Char('@') + entry.locale;
    if (text == CoConfigStore::stringValue(kSettingKey, QString()))
        return false;
    CoConfigStore::setValue(kSettingKey, text);
    return true;
}

void clear()
{
    QMutexLocker lock(&g_mutex);
    g_currentPattern.clear();
    g_currentLocale.clear();
}

QString currentPattern()
{
    QMutexLocker lock(&g_mutex);
    return g_currentPattern;
}

QString currentLocale()
{
    QMutexLocker lock(&g_mutex);
    return g_currentLocale;
}

} // namespace DateTimeFormat
