#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raw/exif/Tag.h"

// Reads an Olympus makernote (the bytes of the Exif MakerNote entry) into tags carrying the
// Olympus attribute rows, sub-directories included. Two forms: the current one (the "OLYMPUS" or
// "OM SYSTEM" header, its own byte order, offsets counted from the note's start) and the older
// one (the "OLYMP" header, the file's byte order, offsets counted from the file's TIFF header,
// so the note's own place there must be given). Bounded: a truncated directory, a count or
// offset outside the note, a directory met twice or nested too deep gives no tags and an error
// text.
class MakernoteReader {
public:
    struct Entry {
        std::string directory; // "" for the main directory, else the sub-directory's name
        Tag tag;
    };

    static constexpr size_t MaxNoteSize = 4 * 1024 * 1024;
    static constexpr int MaxEntries = 1000;

    // noteOffset: where the note starts, counted from the TIFF header, or -1 when not known;
    // fileBigEndian: the TIFF header's byte order. Both are read by the older form only.
    bool read(const uint8_t* data, size_t size, int64_t noteOffset = -1, bool fileBigEndian = false);
    const std::vector<Entry>& entries() const { return m_entries; }
    const std::string& errorText() const { return m_error; }
    // The entries whose attribute row names an interpreter, as (name, display text).
    std::vector<std::pair<std::string, std::string>> interpretedTexts() const;

private:
    bool readDirectory(size_t offset, const struct TagAttributeRow* table, const std::string& name, int depth);
    // An offset stored in the note, as a place in the note's bytes; false when it lies before it.
    bool notePlace(uint32_t stored, uint64_t* place) const;
    bool fail(const char* text);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_bigEndian = false;
    uint64_t m_base = 0; // what the stored offsets count from, as a place before the note
    std::vector<size_t> m_visited;
    std::vector<Entry> m_entries;
    std::string m_error;
};
