/*
 * Turns pasted or typed text into a location tag, trying the degrees-minutes-seconds form first
 * and the decimal pair second. One regular expression matches both coordinates of the first form
 * at once, and its capture groups are then converted one coordinate at a time. A failure at any
 * step of that form, even a range error, falls through to the decimal reading. The tag is marked
 * valid only after the range check, so a failed parse returns it as it was constructed.
 */
#include "browser/viewer/GpsTextParser.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMimeData>
#include <QRegExp>
#include <QStringList>

#include <cmath>

namespace {

// One coordinate: degrees, minutes and optional seconds, each with any of the marks people
// type or paste (the program's own ° ′ ″ among them).
QString coordinatePattern()
{
    // Three capture groups per coordinate: degrees, minutes, seconds. The unit marks sit in
    // non-capturing groups, so adding a mark does not shift the group numbers that parseGpsText
    // passes on. The whole seconds part is optional and then captures an empty string.
    return QStringLiteral("\\s*(\\d{1,3})\\s*(?:\u00B0|d|\u00BA| |g|o)\\s*([0-6]?\\d)\\s*(?:'|m| |\u00B4|\u2019|\u2032)"
                          "\\s*(?:([0-6]?\\d(?:[,.]\\d+)?)\\s*(?:\"|''|s|\u00B4\u00B4|\u2033)?)?\\s*");
}

double roundTo7(double value)
{
    // Rounds to seven decimals, halves upwards: 37°33′35.9″ gives 37.559972222… and becomes
    // 37.5599722.
    return std::floor(value * 1e7 + 0.5) / 1e7;
}

bool isLatitudeLetter(const QString& letter)
{
    const QString upper = letter.toUpper();
    return upper == QLatin1String("N") || upper == QLatin1String("S");
}

} // namespace

bool isValidLatLon(double latitude, double longitude)
{
    // Both limits are inclusive. A NaN fails the comparisons and so counts as out of range.
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

bool parseDmsCoordinate(const QRegExp& expression, int degreeGroup, int minuteGroup, int secondGroup,
                        const QString& letter, double* value)
{
    bool ok = false;
    // The pattern admits up to three digits, so 999 degrees passes here and is refused later by
    // isValidLatLon.
    const double degrees = expression.cap(degreeGroup).toDouble(&ok);
    if (!ok)
        return false;
    const double minutes = expression.cap(minuteGroup).toDouble(&ok);
    if (!ok)
        return false;
    double seconds = 0.0;
    const QString secondText = expression.cap(secondGroup);
    if (!secondText.isEmpty()) {
        // The pattern accepts a decimal comma, while the C locale wants a point: "35,9" is read as
        // 35.9.
        seconds = QLocale::c().toDouble(QString(secondText).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok)
            return false;
    }
    const QString upper = letter.toUpper();
    const double sign = (upper == QLatin1String("N") || upper == QLatin1String("E") || upper == QLatin1String("O"))
                            ? 1.0 : -1.0;
    *value = roundTo7((degrees + minutes / 60.0 + seconds / 3600.0) * sign);
    return true;
}

bool parseDecimalCoordinates(const QString& text, double* latitude, double* longitude)
{
    // A comma only separates the two numbers here, so decimal commas are refused: "37,5, 126,9"
    // splits into four parts. The outputs are written only once both numbers are good.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    double values[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.isEmpty())
            return false;
        bool ok = false;
        values[i] = QLocale::c().toDouble(part, &ok);
        if (!ok || !std::isfinite(values[i]))
            return false;
    }
    *latitude = values[0];
    *longitude = values[1];
    return true;
}

IMG::ExifGpsTag parseGpsText(const QString& text)
{
    IMG::ExifGpsTag tag;
    const QString pattern = coordinatePattern();
    // With the letter after each coordinate the groups are 1 to 3 and 4, then 5 to 7 and 8.
    QRegExp expression(QStringLiteral("^") + pattern + QStringLiteral("([NSEOW])") + QStringLiteral("[ ,;/]?") + pattern
                           + QStringLiteral("([NSEOW])$"),
                       Qt::CaseSensitive, QRegExp::RegExp);
    if (expression.exactMatch(text)) {
        double first = 0.0, second = 0.0;
        const QString firstLetter = expression.cap(4);
        const QString secondLetter = expression.cap(8);
        if (parseDmsCoordinate(expression, 1, 2, 3, firstLetter, &first)
            && parseDmsCoordinate(expression, 5, 6, 7, secondLetter, &second)) {
            const bool firstIsLatitude = isLatitudeLetter(firstLetter);
            const bool secondIsLatitude = isLatitudeLetter(secondLetter);
            // Exactly one of the two must be a latitude. "N" with "S" or "E" with "W" is no
            // location, while either order of a proper pair is accepted.
            if (firstIsLatitude != secondIsLatitude) {
                const double latitude = firstIsLatitude ? first : second;
                const double longitude = firstIsLatitude ? second : first;
                if (isValidLatLon(latitude, longitude)) {
                    tag.valid = true;
                    tag.latitude = float(latitude);
                    tag.longitude = float(longitude);
                    return tag;
                }
            }
        }
    }
    double latitude = 0.0, longitude = 0.0;
    if (parseDecimalCoordinates(text, &latitude, &longitude) && isValidLatLon(latitude, longitude)) {
        tag.valid = true;
        tag.latitude = float(latitude);
        tag.longitude = float(longitude);
    }
    return tag;
}

IMG::ExifGpsTag parseGpsText()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QStringLiteral("text/plain")))
        return IMG::ExifGpsTag();
    return parseGpsText(QString::fromUtf8(mime->data(QStringLiteral("text/plain"))));
}
