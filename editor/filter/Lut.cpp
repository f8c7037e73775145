/*
 * Copies up to three channel tables into the object; a null one becomes the identity, so a
 * default-built Lut passes isIdentity().
 */
#include "Lut.h"

#include <cstring>

Lut::Lut()
    : Lut(nullptr, nullptr, nullptr)
{
}

Lut::Lut(const uchar* red, const uchar* green, const uchar* blue)
{
    const uchar* sources[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        if (sources[c]) {
            // A non-null source must hold at least 256 bytes.
            std::memcpy(m_tables[c], sources[c], 256);
        } else {
            for (int i = 0; i < 256; ++i)
                m_tables[c][i] = uchar(i);
        }
    }
}

Lut::~Lut() = default;

bool Lut::isIdentity() const
{
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            if (m_tables[c][i] != i)
                return false;
        }
    }
    return true;
}
