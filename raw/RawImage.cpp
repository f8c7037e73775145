#include "raw/RawImage.h"

#include "image/DecodeLimits.h"
#include "raw/RawFileStream.h"

#include <libraw/libraw.h>

#include <QFile>

#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

// LibRaw prints damaged data to stderr unless a handler takes it; the count it keeps is read
// after unpacking instead.
void quietDataError(void*, const char*, int) {}

// Processors kept for reuse by the thread that made them: a LibRaw object is 750 KB that its
// constructor clears, and every probe, size, thumbnail and decode used to build one. recycle()
// frees what a file took but leaves the settings alone, so those go back to the values a new
// object starts with. Two a thread: a thumbnail holds a second one while the first is open.
// The file a processor identified, as the system describes it: the same name, file and
// change times mean the same bytes.
struct FileKey {
    QByteArray path;
    unsigned shot = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {}, changed = {};

    static bool of(const QByteArray& path, unsigned shot, FileKey* key)
    {
        struct stat st;
        if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        key->path = path;
        key->shot = shot;
        key->device = st.st_dev;
        key->inode = st.st_ino;
        key->size = st.st_size;
        key->modified = st.st_mtim;
        key->changed = st.st_ctim;
        return true;
    }
    bool operator==(const FileKey& o) const
    {
        return shot == o.shot && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec && path == o.path;
    }
};

class ProcessorCache {
public:
    ~ProcessorCache()
    {
        for (LibRaw* p : m_free)
            delete p;
        delete m_identified;
    }

    // A processor that identified a file and was only read since: the probe, size and
    // thumbnail of one file each identified it anew.
    void keepIdentified(LibRaw* p, const FileKey& key)
    {
        if (m_identified)
            give(m_identified);
        m_identified = p;
        m_identifiedKey = key;
    }

    LibRaw* takeIdentified(const FileKey& key)
    {
        if (!m_identified || !(m_identifiedKey == key))
            return nullptr;
        LibRaw* p = m_identified;
        m_identified = nullptr;
        return p;
    }

    // A processor still as take() gave it.
    void giveUnused(LibRaw* p)
    {
        if (m_free.size() >= 2) {
            delete p;
            return;
        }
        m_free.push_back(p);
    }

    LibRaw* take()
    {
        if (!m_free.empty()) {
            LibRaw* p = m_free.back();
            m_free.pop_back();
            return p;
        }
        auto* p = new LibRaw(LIBRAW_OPTIONS_NONE);
        p->set_dataerror_handler(quietDataError, nullptr);
        // Files have always been opened from the state recycle() leaves, which is not quite a
        // new object's (recycle() marks some maker-note fields unknown rather than 0).
        p->recycle();
        return p;
    }

    void give(LibRaw* p)
    {
        p->recycle();
        if (m_free.size() >= 2) {
            delete p;
            return;
        }
        p->imgdata.params = newProcessorSettings();
        m_free.push_back(p);
    }

private:
    // One set for the process: a processor may be handed back on a thread that never made one.
    static const libraw_output_params_t& newProcessorSettings()
    {
        static const libraw_output_params_t settings = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE)->imgdata.params;
        return settings;
    }

    std::vector<LibRaw*> m_free;
    LibRaw* m_identified = nullptr;
    FileKey m_identifiedKey;
};

ProcessorCache& processorCache()
{
    thread_local ProcessorCache cache;
    return cache;
}

} // namespace

void RawImage::ProcessorRelease::operator()(LibRaw* p) const
{
    processorCache().give(p);
}

RawImage::RawImage() : m_raw(processorCache().take()) {}

RawImage::RawImage(const QByteArray& utf8Path) : RawImage()
{
    m_path = utf8Path;
}

std::unique_ptr<RawImage> RawImage::fromBuffer(const QByteArray& bytes)
{
    std::unique_ptr<RawImage> image(new RawImage());
    image->m_buffer = &bytes;
    return image;
}

RawImage::~RawImage()
{
    FileKey key;
    if (m_identifiedOnly && !m_changed && FileKey::of(m_path, m_shot, &key))
        processorCache().keepIdentified(m_raw.release(), key);
}

bool RawImage::takeIdentified(unsigned shot)
{
    FileKey key;
    if (!FileKey::of(m_path, shot, &key))
        return false;
    LibRaw* kept = processorCache().takeIdentified(key);
    if (!kept)
        return false;
    // Times on a file change in steps of the system clock's tick: the bytes identification
    // read are compared too.
    const auto* stream = dynamic_cast<RAW::HeldFileStream*>(kept->get_internal_data_pointer()->internal_data.input);
    if (!stream || !stream->keptBytesUnchanged()) {
        processorCache().give(kept);
        return false;
    }
    processorCache().giveUnused(m_raw.release());
    m_raw.reset(kept);
    return true;
}

int RawImage::decodeRawFile(bool loadData, int shot, int flag, RawProgressListener* listener,
                            double progressScale)
{
    Q_UNUSED(flag)
    dataOffset = 0;
    std::memset(gpsData, 0, sizeof gpsData);
    const unsigned shotSelect = unsigned(qMax(0, shot));
    // The file as this thread's last reader left it identified, if nothing changed since.
    const bool kept = !m_opened && !m_buffer && takeIdentified(shotSelect);
    // A processor from the cache comes recycled; only one this object has opened needs it.
    if (m_opened)
        m_raw->recycle();
    m_opened = true;
    m_identifiedOnly = false;
    m_changed = false;
    m_shot = shotSelect;
    m_raw->imgdata.params.shot_select = shotSelect;

    int rc = LIBRAW_SUCCESS;
    if (kept) {
        // Opened before with success.
    } else if (m_buffer) {
        if (m_buffer->isEmpty())
            return Unsupported;
        rc = m_raw->open_buffer(const_cast<char*>(m_buffer->constData()), size_t(m_buffer->size()));
    } else {
        QFile probe(QString::fromUtf8(m_path));
        if (m_path.isEmpty() || !probe.open(QIODevice::ReadOnly))
            return CannotOpen;
        probe.close();
        rc = RAW::openFile(*m_raw, m_path.constData());
    }
    if (rc == LIBRAW_UNSUFFICIENT_MEMORY || rc == LIBRAW_TOO_BIG)
        return OutOfMemory;
    if (rc == LIBRAW_IO_ERROR)
        return CannotOpen;
    if (rc != LIBRAW_SUCCESS)
        return Unsupported;
    // What identification read is all a later reader needs compared.
    if (auto* stream = dynamic_cast<RAW::HeldFileStream*>(m_raw->get_internal_data_pointer()->internal_data.input))
        stream->stopKeeping();
    m_identifiedOnly = !m_buffer;

    const libraw_image_sizes_t& s = m_raw->imgdata.sizes;
    // Refused before any pixel memory is taken.
    if (IMG::exceedsDecodeLimit(s.raw_width, s.raw_height) || IMG::exceedsDecodeLimit(s.width, s.height))
        return OutOfMemory;

    dataOffset = m_raw->get_internal_data_pointer()->unpacker_data.data_offset;
    // A header that puts its pixels before the file's start is damaged, not an unknown kind.
    if (dataOffset < 0) {
        dataOffset = 0;
        return Unsupported;
    }
    static_assert(sizeof gpsData == sizeof m_raw->imgdata.other.gpsdata, "32 GPS words");
    std::memcpy(gpsData, m_raw->imgdata.other.gpsdata, sizeof gpsData);

    if (loadData) {
        m_changed = true;
        rc = m_raw->unpack();
        if (rc == LIBRAW_UNSUFFICIENT_MEMORY || rc == LIBRAW_TOO_BIG)
            return OutOfMemory;
        // A cut or damaged strip unpacks with holes; such a file is not shown half-read.
        if (rc != LIBRAW_SUCCESS || m_raw->get_internal_data_pointer()->unpacker_data.data_error)
            return Unsupported;
    }
    if (listener)
        listener->rawProgress(progressScale);
    return Ok;
}
