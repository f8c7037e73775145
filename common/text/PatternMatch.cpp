/*
 * Tries the patterns in list order and stops at the first that matches completely.
 */
#include "common/text/PatternMatch.h"

bool matchesAnyPattern(const QString& text, const QList<QRegExp>& patterns)
{
    if (patterns.isEmpty())
        return true;
    for (const QRegExp& pattern : patterns) {
        if (pattern.exactMatch(text))
            return true;
    }
    return false;
}
