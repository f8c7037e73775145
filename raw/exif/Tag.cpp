/*
 * Decodes a tag's stored bytes into numbers and text. A numeric read first settles the type in
 * resolvedType, then checks the range with fits, and only then assembles bytes in readUnsigned.
 * toInt and valueToString go through the row's interpreter when there is one, while readInt,
 * readDouble and toString never do, which gives interpreters something to call without coming back
 * to themselves.
 */
#include "raw/exif/Tag.h"

#include "raw/exif/Interpreter.h"
#include "raw/exif/TagAttributeRow.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kMaxAsciiText = 64;
constexpr size_t kMaxValues = 10;

// memcpy carries the bit pattern over instead of converting the number: on a little-endian host
// 0x3F800000 becomes 1.0f.
template <class T>
T bitsAs(uint64_t bits)
{
    T out;
    std::memcpy(&out, &bits, sizeof(T));
    return out;
}

} // namespace

// The row is kept as a bare pointer and not owned, so its table must outlive the tag.
Tag::Tag(uint16_t id, int type, std::vector<uint8_t> value, bool bigEndian, bool hasDirectory,
         const TagAttributeRow* row)
    : m_id(id)
    , m_type(type)
    , m_value(std::move(value))
    , m_bigEndian(bigEndian)
    , m_hasDirectory(hasDirectory)
    , m_row(row)
{
}

// Type and bytes change together, but the byte order and the row stay, so the new bytes must be in
// the order that bigEndian() reports.
void Tag::setValue(int type, std::vector<uint8_t> value)
{
    m_type = type;
    m_value = std::move(value);
}

// Bytes per value; 0 marks an unknown type, which fits() then rejects, so such a read gives 0.
int Tag::typeSize(int type)
{
    switch (type) {
    case Byte: case Ascii: case SByte: case Undefined: return 1;
    case Short: case SShort: return 2;
    case Long: case SLong: case Float: case Ifd: return 4;
    case Rational: case SRational: case Double: return 8;
    default: return 0;
    }
}

int Tag::resolvedType(int type) const
{
    // An explicit type wins over the row's. With 98 passed in and 98 in the row, a Short tag falls
    // through to its own type, 3.
    if (type != 0 && type != 98)
        return type;
    if (m_row && m_row->type >= 1 && m_row->type <= 97)
        return m_row->type;
    return m_type;
}

bool Tag::fits(int offset, int size) const
{
    // Summed in 64 bits so that a large offset cannot wrap. In a 4-byte value, offset 2 with size
    // 2 fits, but offset 3 does not (5 > 4).
    return offset >= 0 && size > 0 && uint64_t(offset) + uint64_t(size) <= m_value.size();
}

// Does no range check of its own; callers make sure that the bytes exist.
uint64_t Tag::readUnsigned(int offset, int size) const
{
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
        // Visits the most significant byte first: bytes 01 02 give 0x0102 = 258 big-endian and
        // 0x0201 = 513 little-endian.
        const int at = bigEndian() ? offset + i : offset + size - 1 - i;
        v = (v << 8) | m_value[size_t(at)];
    }
    return v;
}

int Tag::readInt(int offset, int type) const
{
    const int t = resolvedType(type);
    const int size = typeSize(t);
    // The fault of reading past the value is not kept: what does not fit is 0.
    if (!fits(offset, size))
        return 0;
    // A rational had to fit with all 8 bytes, but only its numerator is read here.
    const uint64_t u = readUnsigned(offset, t == Rational || t == SRational ? 4 : size);
    switch (t) {
    case Byte: case Undefined: case Ascii: return int(uint8_t(u));
    case SByte: return int(int8_t(uint8_t(u)));
    case Short: return int(uint16_t(u));
    case SShort: return int(int16_t(uint16_t(u)));
    // Values from 2^31 up come out negative; toString casts back to uint32_t to print them.
    case Long: case Ifd: return int(uint32_t(u));
    case SLong: return int(int32_t(uint32_t(u)));
    case Rational: {
        const uint32_t num = uint32_t(u), den = uint32_t(readUnsigned(offset + 4, 4));
        // Whole-number division drops the fraction: 7/2 gives 3, where readDouble gives 3.5.
        return den == 0 ? 0 : int(num / den);
    }
    case SRational: {
        const int32_t num = int32_t(uint32_t(u)), den = int32_t(uint32_t(readUnsigned(offset + 4, 4)));
        // The smallest int32_t divided by -1 does not fit in an int32_t, and the division would be
        // undefined.
        if (den == 0 || (num == std::numeric_limits<int32_t>::min() && den == -1))
            return 0;
        return int(num / den);
    }
    case Float: case Double: {
        const double d = readDouble(offset, t);
        // Converting a double outside the int range is undefined, so infinities, NaN and
        // magnitudes from 2147483647 up give 0.
        return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? int(d) : 0;
    }
    default: return 0;
    }
}

double Tag::readDouble(int offset, int type) const
{
    const int t = resolvedType(type);
    const int size = typeSize(t);
    if (!fits(offset, size))
        return 0.0;
    switch (t) {
    case Float: return double(bitsAs<float>(readUnsigned(offset, 4)));
    case Double: return bitsAs<double>(readUnsigned(offset, 8));
    case Rational: {
        const uint32_t num = uint32_t(readUnsigned(offset, 4)), den = uint32_t(readUnsigned(offset + 4, 4));
        return den == 0 ? 0.0 : double(num) / double(den);
    }
    case SRational: {
        const int32_t num = int32_t(uint32_t(readUnsigned(offset, 4)));
        const int32_t den = int32_t(uint32_t(readUnsigned(offset + 4, 4)));
        return den == 0 ? 0.0 : double(num) / double(den);
    }
    // Float and Double are handled above, so readInt, which calls back here for those two, cannot
    // loop.
    default: return double(readInt(offset, t));
    }
}

int Tag::toInt(int offset, int type) const
{
    const int t = resolvedType(type);
    // The interpreter receives the resolved type. Its own conversion must start from readInt,
    // since calling toInt on the same tag would recurse without end.
    if (m_row && m_row->interpreter)
        return m_row->interpreter->toInt(*this, offset, t);
    return readInt(offset, t);
}

std::string Tag::toString() const
{
    if (m_type == Ascii) {
        std::string text;
        for (uint8_t c : m_value) {
            // Stops at the first NUL or after 64 bytes, whichever comes first.
            if (c == 0 || text.size() >= kMaxAsciiText)
                break;
            text.push_back(char(c));
        }
        return text;
    }
    if (m_type == Undefined) {
        size_t end = m_value.size();
        // Trailing zero padding does not count against being text, but a zero in the middle does.
        // A value of zeros only leaves end at 0 and is listed as numbers.
        while (end > 0 && m_value[end - 1] == 0)
            --end;
        bool printable = end > 0;
        for (size_t i = 0; i < end && printable; ++i)
            printable = m_value[i] >= 0x20 && m_value[i] < 0x7f;
        if (printable) {
            std::string text;
            for (size_t i = 0; i < end; ++i) {
                if (m_value[i] == '<' || m_value[i] == '>')
                    text.push_back('\\');
                text.push_back(char(m_value[i]));
            }
            return text;
        }
    }
    const int size = typeSize(m_type == Undefined ? Byte : m_type);
    if (size == 0)
        return std::string();
    // A partial value at the end is dropped: 7 bytes of Short make 3 values.
    const size_t count = m_value.size() / size_t(size);
    std::string text;
    char buffer[64];
    for (size_t i = 0; i < count && i < kMaxValues; ++i) {
        const int at = int(i) * size;
        switch (m_type) {
        case Short: case Long: case Ifd:
            // Passing m_type explicitly keeps the row's type out, so the read matches the stride
            // that size gave.
            std::snprintf(buffer, sizeof buffer, "%u", unsigned(uint32_t(readInt(at, m_type))));
            break;
        case Rational: case SRational: {
            // Kept as a fraction, neither reduced nor divided, so 10/600 stays as it is and a zero
            // denominator can be shown.
            const uint32_t num = uint32_t(readUnsigned(at, 4)), den = uint32_t(readUnsigned(at + 4, 4));
            if (m_type == Rational)
                std::snprintf(buffer, sizeof buffer, "%u/%u", num, den);
            else
                std::snprintf(buffer, sizeof buffer, "%d/%d", int32_t(num), int32_t(den));
            break;
        }
        case Float: case Double:
            std::snprintf(buffer, sizeof buffer, "%g", readDouble(at, m_type));
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "%d", readInt(at, m_type == Undefined ? Byte : m_type));
            break;
        }
        if (!text.empty())
            text += ", ";
        text += buffer;
    }
    if (count > kMaxValues)
        text += "...";
    return text;
}

std::string Tag::valueToString() const
{
    if (m_row && m_row->interpreter)
        return m_row->interpreter->toString(*this);
    return toString();
}
