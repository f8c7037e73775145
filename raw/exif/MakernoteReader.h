#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raw/exif/Tag.h"

// Reads an Olympus makernote (the bytes of the Exif MakerNote entry: the "OLYMPUS" or
// "OM SYSTEM" header, its byte order and the directory whose offsets count from the note's
// start) into tags carrying the Olympus attribute rows, sub-directories included. Bounded: a
// truncated directory, a count or offset past the note, a directory met twice or nested too
// deep gives no tags and an error text.
class MakernoteReader {
public:
    struct Entry {
        std::string directory; // "" for the main directory, else the sub-directory's name
        Tag tag;
    };

    static constexpr size_t MaxNoteSize = 4 * 1024 * 1024;
    static constexpr int MaxEntries = 1000;

    bool read(const uint8_t* data, size_t size);
    const std::vector<Entry>& entries() const { return m_entries; }
    const std::string& errorText() const { return m_error; }
    // The entries whose attribute row names an interpreter, as (name, display text).
    std::vector<std::pair<std::string, std::string>> interpretedTexts() const;

private:
    bool readDirectory(size_t offset, const struct TagAttributeRow* table, const std::string& name, int depth);
    bool fail(const char* text);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_bigEndian = false;
    std::vector<size_t> m_visited;
    std::vector<Entry> m_entries;
    std::string m_error;
};
