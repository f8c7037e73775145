#include "raw/exif/MakernoteReader.h"

#include "raw/exif/OlympusTags.h"
#include "raw/exif/TagAttributeRow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxDepth = 2;

} // namespace

bool MakernoteReader::fail(const char* text)
{
    m_entries.clear();
    m_error = text;
    return false;
}

bool MakernoteReader::notePlace(uint32_t stored, uint64_t* place) const
{
    if (stored < m_base)
        return false;
    *place = stored - m_base;
    return true;
}

bool MakernoteReader::read(const uint8_t* data, size_t size, int64_t noteOffset, bool fileBigEndian)
{
    m_entries.clear();
    m_visited.clear();
    m_error.clear();
    m_data = data;
    m_size = size;
    m_base = 0;
    if (!data || size > MaxNoteSize)
        return fail("no makernote, or one too large");
    if (size >= 10 && std::memcmp(data, "OLYMP\0", 6) == 0) {
        // The older form: a version after the header, then the directory in the file's byte
        // order, whose offsets count from the TIFF header.
        if (noteOffset < 0 || uint64_t(noteOffset) > 0xffffffffu)
            return fail("an older-form makernote whose place in the file is not known");
        m_base = uint64_t(noteOffset);
        m_bigEndian = fileBigEndian;
        return readDirectory(8, Olympus::mainTags, std::string(), 0);
    }
    size_t start = 0;
    if (size >= 12 && std::memcmp(data, "OLYMPUS\0", 8) == 0)
        start = 8;
    else if (size >= 16 && std::memcmp(data, "OM SYSTEM\0\0\0", 12) == 0)
        start = 12;
    else
        return fail("not an Olympus makernote");
    if (data[start] == 'I' && data[start + 1] == 'I')
        m_bigEndian = false;
    else if (data[start] == 'M' && data[start + 1] == 'M')
        m_bigEndian = true;
    else
        return fail("unknown byte order");
    return readDirectory(start + 4, Olympus::mainTags, std::string(), 0);
}

bool MakernoteReader::readDirectory(size_t offset, const TagAttributeRow* table, const std::string& name, int depth)
{
    if (depth > kMaxDepth)
        return fail("directories nested too deep");
    if (std::find(m_visited.begin(), m_visited.end(), offset) != m_visited.end())
        return fail("a directory refers back to itself");
    m_visited.push_back(offset);
    auto read16 = [this](size_t at) {
        return uint16_t(m_bigEndian ? (m_data[at] << 8) | m_data[at + 1] : (m_data[at + 1] << 8) | m_data[at]);
    };
    auto read32 = [this](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | m_data[m_bigEndian ? at + size_t(i) : at + 3 - size_t(i)];
        return v;
    };
    if (offset > m_size || m_size - offset < 2)
        return fail("truncated directory");
    const int count = read16(offset);
    if (count > MaxEntries || uint64_t(offset) + 2 + uint64_t(count) * 12 > m_size)
        return fail("truncated directory");
    for (int i = 0; i < count; ++i) {
        const size_t at = offset + 2 + size_t(i) * 12;
        const uint16_t id = read16(at);
        const int type = read16(at + 2);
        const uint32_t values = read32(at + 4);
        const int unit = Tag::typeSize(type);
        if (unit == 0)
            continue;
        const uint64_t bytes = uint64_t(values) * uint64_t(unit);
        uint64_t from = at + 8;
        if (bytes > 4 && !notePlace(read32(at + 8), &from))
            return fail("a value lies before the makernote");
        if (bytes > m_size || from > m_size || m_size - from < bytes)
            return fail("a value lies past the makernote");
        const TagAttributeRow* row = findTagAttributeRow(table, id);
        if (row && row->subTable) {
            // A sub-directory: its offset (IFD or long), or its bytes in place (undefined).
            uint64_t sub = from;
            if (type != Tag::Undefined && !notePlace(read32(at + 8), &sub))
                return fail("a sub-directory lies before the makernote");
            if (!readDirectory(size_t(sub), row->subTable, row->name, depth + 1))
                return false;
            continue;
        }
        std::vector<uint8_t> value(m_data + from, m_data + from + bytes);
        m_entries.push_back({name, Tag(id, type, std::move(value), m_bigEndian, true, row)});
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> MakernoteReader::interpretedTexts() const
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const Entry& entry : m_entries)
        if (entry.tag.row() && entry.tag.row()->interpreter)
            texts.emplace_back(entry.tag.row()->name, entry.tag.valueToString());
    return texts;
}
