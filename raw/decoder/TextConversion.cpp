#include "raw/decoder/TextConversion.h"

#include <cstdint>

std::string utf16ToUtf8(const wchar_t* units, std::size_t sizeBytes)
{
    std::string out;
    if (!units)
        return out;
    const std::size_t count = sizeBytes / sizeof(wchar_t);
    for (std::size_t i = 0; i < count && units[i] != 0; ++i) {
        uint32_t c = uint32_t(units[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
