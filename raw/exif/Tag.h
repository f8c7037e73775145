#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TagAttributeRow;

// One tag of a raw file's metadata directory: its id, TIFF type, value bytes as stored, the byte
// order of its directory and the attribute row that names and interprets it (null when none).
class Tag {
public:
    enum Type {
        Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7,
        SShort = 8, SLong = 9, SRational = 10, Float = 11, Double = 12, Ifd = 13
    };

    Tag(uint16_t id, int type, std::vector<uint8_t> value, bool bigEndian, bool hasDirectory,
        const TagAttributeRow* row = nullptr);

    uint16_t id() const { return m_id; }
    int type() const { return m_type; }
    const std::vector<uint8_t>& value() const { return m_value; }
    bool bigEndian() const { return m_hasDirectory && m_bigEndian; }
    const TagAttributeRow* row() const { return m_row; }
    void setValue(int type, std::vector<uint8_t> value);

    // The number at a byte offset of the value in type (0 or 98: the row's type when it gives
    // one, else the tag's own), through the row's interpreter when there is one. Never reads
    // past the value: a number that does not fit gives 0.
    int toInt(int offset, int type) const;
    // The same read without the interpreter; what the interpreters' own conversions start from.
    int readInt(int offset, int type) const;
    double readDouble(int offset, int type) const;
    // The raw value text: ASCII text, printable undefined bytes, else at most ten values.
    std::string toString() const;
    // The display text: the row's interpreter's text when it names one, else the raw text.
    std::string valueToString() const;

    static int typeSize(int type);
    int resolvedType(int type) const;

private:
    bool fits(int offset, int size) const;
    uint64_t readUnsigned(int offset, int size) const;

    uint16_t m_id = 0;
    int m_type = 0;
    std::vector<uint8_t> m_value;
    bool m_bigEndian = false;
    bool m_hasDirectory = false;
    const TagAttributeRow* m_row = nullptr;
};
