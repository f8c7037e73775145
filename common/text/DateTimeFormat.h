#pragma once

#include <QDateTime>
#include <QString>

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
};
