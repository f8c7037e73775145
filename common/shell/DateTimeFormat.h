#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The application's one date-time display format: a row of a fixed table of pattern, locale and
// the interface languages it is the default for, stored as "pattern@locale" in
// "System/DateTimeFormat". GUI thread only.
namespace DateTimeFormat {

struct Entry {
    QString pattern;
    QString locale;
    // Comma-separated language codes; matched as a substring.
    QString languages;
};

// The fifteen rows, in the order the language dialog lists them.
const QList<Entry>& dateTimeFormats();

void load();
QString format(const QDateTime& dateTime);
QString defaultPattern();
QStringList samples();
int currentIndex();
int indexForLanguage(const QString& language);
bool select(int index);
void clear();

// The pattern and locale in use (after load); for tests and diagnostics.
QString currentPattern();
QString currentLocale();

} // namespace DateTimeFormat
