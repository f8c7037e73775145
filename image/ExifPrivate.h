#pragma once

#include "image/Exif.h"

#include <QHash>

#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace IMG {

// An Exif key parsed once. The library parses a key by searching its group and tag tables; a
// load asks for some two hundred keys, most of them absent.
struct ParsedExifKey {
    std::unique_ptr<Exiv2::ExifKey> key; // null when the library refuses the name
    std::string text;                    // the library's form of the key

    explicit ParsedExifKey(const char* name)
    {
        try {
            key.reset(new Exiv2::ExifKey(name));
            text = key->key();
        } catch (...) {
            key.reset();
        }
    }
};

// The data of an Exif list by key, the first of each as findKey finds it. Building it reads each
// datum's key once; a findKey per asked key would read them all every time.
class ExifIndex {
public:
    explicit ExifIndex(const Exiv2::ExifData& data)
    {
        for (const Exiv2::Exifdatum& datum : data)
            m_byKey.emplace(datum.key(), &datum);
    }

    const Exiv2::Exifdatum* find(const ParsedExifKey& key) const
    {
        const auto it = m_byKey.find(key.text);
        return it == m_byKey.end() ? nullptr : it->second;
    }

    // Takes in a datum just appended to the list (an earlier one of its key stays first).
    void added(const Exiv2::Exifdatum& datum) { m_byKey.emplace(datum.key(), &datum); }

private:
    std::unordered_map<std::string, const Exiv2::Exifdatum*> m_byKey;
};

// The index of the Exif list that the pending entries are derived from, made on first need. A
// copy starts without one (it would point into the other list).
struct ExifIndexHolder {
    ExifIndexHolder() = default;
    ExifIndexHolder(const ExifIndexHolder&) {}
    ExifIndexHolder& operator=(const ExifIndexHolder&)
    {
        index.reset();
        return *this;
    }
    std::unique_ptr<ExifIndex> index;
};

// Guards the deriving of entries on first read, as a const value may be read from several
// threads at once. A copy gets a lock of its own.
struct ExifEntryLock {
    ExifEntryLock() = default;
    ExifEntryLock(const ExifEntryLock&) {}
    ExifEntryLock& operator=(const ExifEntryLock&) { return *this; }
    std::recursive_mutex mutex;
};

// The blocks of one metadata value. Copies are deep (exiv2's lists copy element by element).
class ExifPrivate {
public:
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
    QByteArray iccProfile;
    QHash<int, ExifEntry> entries;
    // Rows of the tag table whose entries are still to be derived, by row.
    std::vector<bool> pendingRows;
    int pendingCount = 0;
    ExifIndexHolder pendingIndex;
    int settleDepth = 0; // entries being derived on this value's stack (one may read others)
    ExifEntryLock entryLock;
    QString errorText; // the metadata library's message when the last read or write failed
};

// The parsed keys of the tag table, by row (a row without a key holds null).
const std::vector<std::unique_ptr<ParsedExifKey>>& exifTableKeys();

// Row index of an entry id in the tag table, -1 for none.
int exifRowOfId(int id);

// Whether a save takes what the absent synced tags stand for in XMP and IPTC from the keys
// learned for that set of tags (on by default) or converts their samples anew; the saved bytes
// are the same either way.
void setAbsentTagsShortcut(bool on);

// Makes sure exiv2's XMP toolkit is set up before the first use from any thread.
void initExiv2();

// Takes every block of a read exiv2 image into the value.
void copyFromExiv2Image(ExifPrivate* d, Exiv2::Image& image);

// The text before its first white space (tab, line feed, vertical tab, form feed, carriage
// return, space), all of it when there is none: the first part of a split at "[\\s]".
QString firstWord(const QString& text);

// Whether a position lies on the globe: finite, latitude within ±90 and longitude within ±180.
bool gpsInRange(float latitude, float longitude);

// Whether encoded bytes may be handed to the library's readers from memory: JPEG, TIFF, PNG and
// WebP by their signatures, within the size limit of metadata reads.
bool exiv2ReadsBytes(const QByteArray& bytes);

// Whether the file format lets exiv2 write that kind of block.
bool exiv2CanWrite(Exiv2::Image& image, Exiv2::MetadataId id);

// False for encoded bytes the metadata library must not rewrite: a PNG whose chunks claim more
// bytes than there are (the library sizes its buffers from those claims before it checks them).
bool fitsForRewrite(const QByteArray& bytes);

// The library's image over encoded bytes in memory, which must outlive it (its reads come from
// them until it writes); null or a throw for bytes it does not know. Metadata only: the library
// reads tags and blocks, never pixels.
Exiv2::Image::AutoPtr openBytes(const QByteArray& bytes);

} // namespace IMG
