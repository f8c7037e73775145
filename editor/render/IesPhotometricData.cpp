/*
 * Turns the bytes of a photometric text file into header numbers, two non-decreasing lists of
 * angles and a candela table. The entry point wraps the caller's bytes in a cursor, and a single
 * pass moves that cursor through version line, keyword lines, header, angles and table, so the
 * order of the reads is the file format itself. Numbers go through one tokenizer, which yields an
 * empty token at the end of the text; that reads as 0. The first value refused ends the pass, with
 * its message left in the result.
 */
#include "editor/render/IesPhotometricData.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace {

// The part of the text not yet consumed.
struct IesRest {
    // Both point into the caller's bytes, which are not copied and need no closing zero; end is
    // one past the last byte.
    const char* begin;
    const char* end;
    bool isEmpty() const { return begin >= end; }
};

bool isIesBlank(char c)
{
    // Blanks, control characters and every byte from 0x80 up.
    return static_cast<signed char>(c) <= 32;
}

void skipIesBlanks(IesRest* rest, bool commas)
{
    while (!rest->isEmpty() && isIesBlank(*rest->begin))
        ++rest->begin;
    // Takes a run of commas but not the blanks after it; the next token skips those itself.
    if (commas) {
        while (!rest->isEmpty() && *rest->begin == ',')
            ++rest->begin;
    }
}

// With commas set, "1, ,2" reads as 1, an empty token and 2: the lone comma stops the second token
// at once and is then skipped, so the cursor still moves on.
QByteArray nextIesToken(IesRest* rest, bool commas)
{
    skipIesBlanks(rest, false);
    const char* start = rest->begin;
    while (!rest->isEmpty()) {
        const unsigned char c = static_cast<unsigned char>(*rest->begin);
        if (c < 0x21 || c > 0x7f || (commas && c == ','))
            break;
        ++rest->begin;
    }
    const QByteArray token(start, int(rest->begin - start));
    skipIesBlanks(rest, commas);
    return token;
}

locale_t cNumbers()
{
    // The program runs under the user's locale; the file's numbers always use a decimal point.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    // Handed to strtod_l as an argument, so the locale of the process itself is never switched.
    return locale;
}

float readIesReal(IesRest* rest, bool commas)
{
    // The token is a copy closed by a zero, which strtod_l needs. Text after the number is
    // ignored, and a token without a number gives 0.
    const QByteArray token = nextIesToken(rest, commas);
    const double value = strtod_l(token.constData(), nullptr, cNumbers());
    // "inf", "nan" and out-of-range texts would poison every sum the pattern makes.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return 0.0f;
    return float(value);
}

int readIesInt(IesRest* rest)
{
    const QByteArray token = nextIesToken(rest, false);
    // Reading stops at the first character that is not a digit, so "3.0" gives 3.
    const long long value = strtoll(token.constData(), nullptr, 10);
    return int(qBound<long long>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

bool fail(IesPhotometricData* data, const char* message)
{
    data->error = QString::fromLatin1(message);
    return false;
}

bool startsWith(const QByteArray& line, const char* prefix)
{
    return line.startsWith(prefix);
}

bool readAngles(IesRest* rest, int count, QVector<float>* angles)
{
    angles->clear();
    angles->reserve(count);
    for (int i = 0; i < count; ++i) {
        // Past the end of the text every angle reads 0: the rest of the list at once, as a few
        // bytes may name thousands.
        if (rest->isEmpty()) {
            // The zeros would fall below a last angle above 0 and break the order; after a last
            // angle of 0 or less they are accepted.
            if (i > 0 && 0.0f < angles->last())
                return false;
            angles->insert(angles->end(), count - i, 0.0f);
            return true;
        }
        const float angle = readIesReal(rest, true);
        if (i > 0 && angle < angles->last())
            return false;
        angles->append(angle);
    }
    return true;
}

bool parseIesText(IesRest rest, IesPhotometricData* data)
{
    // 1. The version line, from the very start.
    const char* lineEnd = rest.begin;
    while (lineEnd < rest.end && *lineEnd != '\r' && *lineEnd != '\n')
        ++lineEnd;
    if (lineEnd == rest.begin)
        return fail(data, "Unknown IES version");
    data->version = QString::fromLatin1(rest.begin, int(lineEnd - rest.begin));
    rest.begin = lineEnd;
    skipIesBlanks(&rest, false);

    // 2. Keyword lines up to the TILT line.
    while (!rest.isEmpty()) {
        skipIesBlanks(&rest, false);
        const char* end = rest.begin;
        while (end < rest.end && *end != '\r' && *end != '\n')
            ++end;
        const QByteArray line(rest.begin, int(end - rest.begin));
        rest.begin = end;
        skipIesBlanks(&rest, false);
        // These prefixes have to be tried before the general TILT test below, which matches them
        // too.
        if (startsWith(line, "TILT=NONE") || startsWith(line, "TILT= NONE") || startsWith(line, "TILT =NONE")
            || startsWith(line, "TILT = NONE"))
            break;
        if (startsWith(line, "TILT=") || startsWith(line, "TILT ="))
            return fail(data, "Not supported yet.");
    }

    // 3. Header numbers.
    data->lampCount = readIesReal(&rest, false);
    if (data->lampCount < 0 || data->lampCount > 32767)
        return fail(data, "Light Count is not valid");
    data->lumensPerLamp = readIesReal(&rest, false);
    if (data->lumensPerLamp < 0)
        return fail(data, "TotalLumens is not positive number");
    data->candelaMultiplier = readIesReal(&rest, false);
    if (data->candelaMultiplier < 0)
        return fail(data, "CandalaMult is not positive number");
    data->verticalAngleCount = readIesInt(&rest);
    if (data->verticalAngleCount < 0 || data->verticalAngleCount > 32767)
        return fail(data, "VAnglesNum is not valid");
    data->horizontalAngleCount = readIesInt(&rest);
    if (data->horizontalAngleCount < 0 || data->horizontalAngleCount > 32767)
        return fail(data, "HAnglesNum is not valid");
    // Tested before the tables reserve memory. 2048 by 2048 is exactly the limit and passes; the
    // limit also keeps the table's count well within int.
    if (qint64(data->verticalAngleCount) * data->horizontalAngleCount > MaxIesCandelaValues)
        return fail(data, "HAnglesNum is not valid");
    data->photometricType = readIesInt(&rest);
    data->unitsType = readIesInt(&rest);
    data->width = readIesReal(&rest, false);
    data->length = readIesReal(&rest, false);
    data->height = readIesReal(&rest, false);
    data->ballastFactor = readIesReal(&rest, false);
    data->futureUse = readIesReal(&rest, false);
    data->inputWatts = readIesReal(&rest, false);

    // 4, 5. The angles, each at least the one before.
    if (!readAngles(&rest, data->verticalAngleCount, &data->verticalAngles))
        return fail(data, "V Values is not valid");
    if (!readAngles(&rest, data->horizontalAngleCount, &data->horizontalAngles))
        return fail(data, "H Values is not valid");

    // 6. The candela table, plane by plane.
    const int count = data->verticalAngleCount * data->horizontalAngleCount;
    data->candelaValues.clear();
    data->candelaValues.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The same for values past the end of the text.
        if (rest.isEmpty()) {
            data->candelaValues.insert(data->candelaValues.end(), count - i, 0.0f * data->candelaMultiplier);
            break;
        }
        data->candelaValues.append(readIesReal(&rest, true) * data->candelaMultiplier);
    }

    // 7. Nothing but "END" may follow.
    skipIesBlanks(&rest, false);
    if (!rest.isEmpty()) {
        // One token is taken without being compared; anything but blanks after it refuses the
        // file.
        nextIesToken(&rest, false);
        if (!rest.isEmpty())
            return fail(data, "Unexpected content after END.");
    }
    // Drops the initial "No data loaded" or the message of an earlier failed read.
    data->error.clear();
    return true;
}

} // namespace

bool parseIesData(const char* bytes, qint64 length, IesPhotometricData* data)
{
    // Without a result object there is nowhere to leave a message.
    if (!data)
        return false;
    if (!bytes || length <= 0)
        return fail(data, "Unknown IES version");
    return parseIesText(IesRest{bytes, bytes + length}, data);
}
