/*
 * Lays out a complete ICC profile byte by byte in a zeroed buffer and hands it to lcms2. The
 * matrix is converted first, so a refused entry ends the work before anything is written. The tag
 * table is then written from a list of sizes, and the offsets gathered on the way tell where each
 * tag's data goes.
 */
#include "raw/color/MatrixProfile.h"

#include <cmath>
#include <cstring>

namespace {

// 128 header bytes, 4 for the tag count, 10 * 12 for the tag table and 224 of padded tag data. It
// must change with the tag list, or the writes below miss the buffer's end.
constexpr int kSize = 476;
constexpr int kDescriptionBytes = 27; // 40-byte block less its 12-byte head and closing zero

// ICC files are big-endian: 476 is stored as 00 00 01 DC on every machine.
void put32(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

void putText(QByteArray& b, int at, const char* text)
{
    std::memcpy(b.data() + at, text, std::strlen(text));
}

// Entries a camera file hands in may be anything; only the s15Fixed16 range converts.
bool fixed(double v, qint32* out)
{
    // Tested before the cast, since converting an out-of-range double to qint32 is undefined.
    if (!std::isfinite(v) || v < -32768.0 || v > 32768.0 - 1.0 / 65536.0)
        return false;
    *out = qint32(std::trunc(v * 65536.0 + 0.5));
    return true;
}

// At most 27 bytes of UTF-8, never half a character.
QByteArray descriptionBytes(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= kDescriptionBytes)
        return utf8;
    // utf8[cut] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's start: a two-byte character at 26 and 27 leaves 26 bytes.
    int cut = kDescriptionBytes;
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.left(cut);
}

} // namespace

QByteArray matrixProfileBytes(const double (&matrix)[3][3], const QString& description)
{
    qint32 colorant[3][3];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (!fixed(matrix[row][col], &colorant[col][row]))
                return QByteArray();

    QByteArray b(kSize, '\0');
    put32(b, 0, kSize);
    put32(b, 8, 0x02100000u);
    putText(b, 12, "mntr");
    putText(b, 16, "RGB ");
    putText(b, 20, "XYZ ");
    putText(b, 36, "acsp");
    put32(b, 68, 0x0000F6D6u);
    put32(b, 72, 0x00010000u);
    put32(b, 76, 0x0000D32Du);

    struct Tag {
        const char* signature;
        int size;
    };
    const Tag tags[] = {{"cprt", 36}, {"desc", 40}, {"wtpt", 20}, {"bkpt", 20}, {"rTRC", 14},
                        {"gTRC", 14}, {"bTRC", 14}, {"rXYZ", 20}, {"gXYZ", 20}, {"bXYZ", 20}};
    put32(b, 128, 10);
    int offsets[10];
    int at = 128 + 4 + 10 * 12;
    for (int i = 0; i < 10; ++i) {
        offsets[i] = at;
        putText(b, 132 + 12 * i, tags[i].signature);
        put32(b, 136 + 12 * i, quint32(at));
        put32(b, 140 + 12 * i, quint32(tags[i].size));
        // Data starts on 4-byte boundaries: a 14-byte curve advances by 16, while the table keeps
        // 14.
        at += (tags[i].size + 3) & ~3;
    }

    putText(b, offsets[0], "text");
    putText(b, offsets[0] + 8, "--quillfen profile--");

    const QByteArray desc = descriptionBytes(description);
    putText(b, offsets[1], "desc");
    put32(b, offsets[1] + 8, quint32(desc.size() + 1));
    std::memcpy(b.data() + offsets[1] + 12, desc.constData(), size_t(desc.size()));

    putText(b, offsets[2], "XYZ ");
    put32(b, offsets[2] + 8, 0x0000F351u);
    put32(b, offsets[2] + 12, 0x00010000u);
    put32(b, offsets[2] + 16, 0x000116CCu);
    putText(b, offsets[3], "XYZ ");

    for (int c = 0; c < 3; ++c) {
        const int curve = offsets[4 + c];
        putText(b, curve, "curv");
        put32(b, curve + 8, 1);
        // With a count of 1 the entry is a gamma in 8.8 fixed point, so 0x0100 means 1.0.
        b[curve + 12] = char(0x01);
        b[curve + 13] = char(0x00);
        const int xyz = offsets[7 + c];
        putText(b, xyz, "XYZ ");
        for (int k = 0; k < 3; ++k)
            put32(b, xyz + 8 + 4 * k, quint32(colorant[c][k]));
    }
    return b;
}

cmsHPROFILE createProfileFromMatrix(const double (&matrix)[3][3], const QString& description)
{
    const QByteArray bytes = matrixProfileBytes(matrix, description);
    if (bytes.isEmpty())
        return nullptr;
    // lcms2 copies a block opened for reading, so the local bytes may go.
    return cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}
