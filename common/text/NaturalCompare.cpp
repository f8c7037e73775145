/*
 * Walks both strings at once with separate positions, because blanks and digit runs may take up
 * different lengths on the two sides. Each turn of the outer loop skips blanks, then handles
 * either a pair of digit runs or one character from each side. It returns as soon as an order is
 * known, and 0 once both strings are used up.
 */
#include "common/text/NaturalCompare.h"

namespace {

// The character at a position, or the null character past the end.
inline QChar charAt(const QString& s, int pos)
{
    // QString::at() needs a valid position. The null character is neither a blank nor a digit, so
    // the loops below stop at the end by themselves.
    return pos < s.size() ? s.at(pos) : QChar();
}

} // namespace

int naturalCompare(const QString& a, const QString& b, int caseSensitive)
{
    int pa = 0;
    int pb = 0;
    for (;;) {
        while (charAt(a, pa).isSpace())
            ++pa;
        while (charAt(b, pb).isSpace())
            ++pb;

        QChar ca = charAt(a, pa);
        QChar cb = charAt(b, pb);

        if (ca.isDigit() && cb.isDigit()) {
            // One leading zero on either side is enough: "1.05" sorts before "1.5" because '0' <
            // '5'.
            if (ca == QLatin1Char('0') || cb == QLatin1Char('0')) {
                // Zero-padded or fraction-like runs compare digit by digit.
                for (;;) {
                    const bool da = ca.isDigit();
                    const bool db = cb.isDigit();
                    if (!da && !db)
                        break;
                    if (!da)
                        return -1;
                    if (!db)
                        return 1;
                    if (ca < cb)
                        return -1;
                    if (ca > cb)
                        return 1;
                    ca = charAt(a, ++pa);
                    cb = charAt(b, ++pb);
                }
            } else {
                // Runs compare as numbers: the longer run is larger, else the first differing digit.
                int sign = 0;
                for (;;) {
                    const bool da = ca.isDigit();
                    const bool db = cb.isDigit();
                    if (!da && !db) {
                        // The sign counts only when both runs end together. "2" against "10" first
                        // sets 1, then the shorter run returns -1.
                        if (sign != 0)
                            return sign;
                        break;
                    }
                    if (!da)
                        return -1;
                    if (!db)
                        return 1;
                    if (sign == 0) {
                        if (ca < cb)
                            sign = -1;
                        else if (ca > cb)
                            sign = 1;
                    }
                    ca = charAt(a, ++pa);
                    cb = charAt(b, ++pb);
                }
            }
            continue;
        }

        if (ca.isNull() && cb.isNull())
            return 0;
        if (!caseSensitive) {
            ca = ca.toUpper();
            cb = cb.toUpper();
        }
        // The end of a string reads as 0, so a prefix sorts first: "ab" before "abc".
        if (ca.unicode() < cb.unicode())
            return -1;
        if (ca.unicode() > cb.unicode())
            return 1;
        ++pa;
        ++pb;
    }
}
