#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The user's choice among fifteen date-time patterns, stored as pattern + "@" + locale name
// under "System/DateTimeFormat"; without a stored choice the interface language picks its row.
class DateTimeFormat {
public:
    struct Row {
        const char* pattern;
        const char* locale;
        const char* languages; // comma-separated language codes this row is the default for
    };
    enum { RowCount = 15 };

    static const Row& row(int index);
    // The date-time written in the current pattern with the current locale's names.
    static QString text(const QDateTime& dateTime);
    static QString currentPattern();
    static QString currentLocaleName();
    static int defaultRow(const QString& language);
    // Forgets the current choice so the next use reads the setting again.
    static void reset();
    // The fifteen rows applied to 5 January of this year, 07:08:09, for the chooser.
    static QStringList samples();
    // The row of the current choice; 0 for a stored pattern the table does not hold.
    static int currentRow();
    // Stores row n when it differs from the stored text; true when it stored.
    static bool choose(int index);
};
