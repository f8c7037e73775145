#include "raw/RawFileStream.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RAW {

namespace {

constexpr std::streamsize BlockBytes = 64 * 1024;

// Up to n bytes at `at`, fewer only at the end of the file or on an error.
size_t preadFully(int fd, uint64_t at, void* to, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, static_cast<char*>(to) + got, n - got, off_t(at + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    return got;
}

// A read-only file in blocks read at a position of their own. A position past the end is the
// system's to allow or refuse, as for filebuf; reading there finds the end.
class BlockFileBuf : public std::streambuf {
public:
    BlockFileBuf(int fd, off_t size) : m_fd(fd), m_size(size), m_block(new char[size_t(BlockBytes)]) {}
    ~BlockFileBuf() override { ::close(m_fd); }
    BlockFileBuf(const BlockFileBuf&) = delete;
    BlockFileBuf& operator=(const BlockFileBuf&) = delete;

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const off_type at = position();
        const std::streamsize n = readAt(at, m_block.get(), BlockBytes);
        if (n <= 0) {
            park(at);
            return traits_type::eof();
        }
        m_blockStart = at;
        setg(m_block.get(), m_block.get(), m_block.get() + n);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        std::streamsize done = 0;
        while (done < n) {
            const std::streamsize held = egptr() - gptr();
            if (held > 0) {
                const std::streamsize take = std::min(held, n - done);
                std::memcpy(s + done, gptr(), size_t(take));
                gbump(int(take));
                done += take;
            } else if (n - done >= BlockBytes) {
                // Large reads go straight to the caller, as filebuf's do.
                const off_type at = position();
                const std::streamsize got = readAt(at, s + done, n - done);
                if (got <= 0)
                    break;
                done += got;
                park(at + got);
            } else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
                break;
            }
        }
        return done;
    }

    std::streamsize showmanyc() override
    {
        const off_type at = position();
        return at < m_size ? std::streamsize(m_size - at) : 0;
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override
    {
        const pos_type failed = pos_type(off_type(-1));
        if (!(which & std::ios_base::in))
            return failed;
        const off_type base = way == std::ios_base::beg ? 0 : way == std::ios_base::cur ? position() : off_type(m_size);
        off_type target = 0;
        if (__builtin_add_overflow(base, off, &target) || target < 0)
            return failed;
        // Past the end the file system decides (its largest file size), as it does for filebuf.
        if (target > m_size && ::lseek(m_fd, target, SEEK_SET) < 0)
            return failed;
        if (eback() && target >= m_blockStart && target <= m_blockStart + (egptr() - eback()))
            setg(eback(), eback() + (target - m_blockStart), egptr());
        else
            park(target);
        return pos_type(target);
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    off_type position() const { return eback() ? m_blockStart + (gptr() - eback()) : m_parked; }

    // No block held: the next read starts at `at`.
    void park(off_type at)
    {
        setg(nullptr, nullptr, nullptr);
        m_parked = at;
    }

    std::streamsize readAt(off_type at, char* to, std::streamsize n) const
    {
        return std::streamsize(preadFully(m_fd, uint64_t(at), to, size_t(n)));
    }

    const int m_fd;
    const off_type m_size;
    const std::unique_ptr<char[]> m_block;
    off_type m_blockStart = 0;
    off_type m_parked = 0;
};

} // namespace

HeldFileStream::HeldFileStream(const char* path) : LibRaw_file_datastream(path)
{
    // The base opened the file with a filebuf (or failed to, which valid() tells); only a
    // regular file's buffer is replaced.
    if (!f)
        return;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    try {
        f.reset(new BlockFileBuf(fd, st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
    }
}

namespace {

// A TIFF-based file's directories (IFD0's chain and their SubIFDs) as LibRaw's directory parser
// reads them. A directory whose CFAPattern does not hold CFARepeatPatternDim's rows x columns
// entries makes that parser write past an array inside the processor and then call through the
// pointer it overwrote; such a file is damaged and is refused before LibRaw sees it.
class TiffDirectories {
public:
    explicit TiffDirectories(int fd) : m_fd(fd) {}

    bool cfaPatternsSound()
    {
        unsigned char head[8];
        if (!read(0, head, 8))
            return true;
        if ((head[0] != 'I' || head[1] != 'I') && (head[0] != 'M' || head[1] != 'M'))
            return true;
        m_big = head[0] == 'M';
        // Plain TIFF and the camera variants that keep its directory layout.
        const uint32_t magic = word16(head + 2);
        if (magic != 42 && magic != 0x4f52 && magic != 0x5352 && magic != 0x55)
            return true;
        uint32_t pending[MaxDirectories];
        int count = 0;
        pending[count++] = word32(head + 4);
        for (int visited = 0; count > 0 && visited < MaxDirectories; ++visited) {
            const uint32_t at = pending[--count];
            if (!directorySound(at, pending, count))
                return false;
        }
        return true;
    }

private:
    static constexpr int MaxDirectories = 64;
    static constexpr int MaxEntries = 1024;
    static constexpr uint16_t SubIfdsTag = 330;
    static constexpr uint16_t CfaRepeatPatternDimTag = 33421;
    static constexpr uint16_t CfaPatternTag = 33422;

    bool read(uint64_t at, unsigned char* to, size_t n) const { return preadFully(m_fd, at, to, n) == n; }
    uint32_t word16(const unsigned char* p) const { return m_big ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[1] << 8 | p[0]); }
    uint32_t word32(const unsigned char* p) const
    {
        return m_big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    // Checks one directory and queues its next directory and SubIFDs.
    bool directorySound(uint32_t at, uint32_t* pending, int& count)
    {
        unsigned char countBytes[2];
        if (at < 8 || !read(at, countBytes, 2))
            return true;
        const uint32_t entries = std::min<uint32_t>(word16(countBytes), MaxEntries);
        std::unique_ptr<unsigned char[]> table(new unsigned char[size_t(entries) * 12 + 4]);
        const bool whole = read(uint64_t(at) + 2, table.get(), size_t(entries) * 12 + 4);
        if (!whole && !read(uint64_t(at) + 2, table.get(), size_t(entries) * 12))
            return true;
        int64_t patternCount = -1, repeatCells = -1;
        for (uint32_t i = 0; i < entries; ++i) {
            const unsigned char* e = table.get() + 12 * i;
            const uint32_t tag = word16(e), type = word16(e + 2), n = word32(e + 4);
            if (tag == CfaPatternTag) {
                patternCount = n;
            } else if (tag == CfaRepeatPatternDimTag && type == 3 && n == 2) {
                repeatCells = int64_t(word16(e + 8)) * word16(e + 10);
            } else if (tag == SubIfdsTag && (type == 4 || type == 13)) {
                // One offset inline, more in a table elsewhere.
                if (n == 1) {
                    if (count < MaxDirectories)
                        pending[count++] = word32(e + 8);
                } else {
                    const uint32_t listAt = word32(e + 8);
                    for (uint32_t k = 0; k < std::min<uint32_t>(n, 16); ++k) {
                        unsigned char offset[4];
                        if (count < MaxDirectories && read(uint64_t(listAt) + 4 * k, offset, 4))
                            pending[count++] = word32(offset);
                    }
                }
            }
        }
        if (patternCount >= 0 && repeatCells >= 0 && patternCount != repeatCells)
            return false;
        if (whole && count < MaxDirectories) {
            const uint32_t next = word32(table.get() + 12 * size_t(entries));
            if (next != 0)
                pending[count++] = next;
        }
        return true;
    }

    const int m_fd;
    bool m_big = false;
};

bool cfaPatternsSound(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    const bool sound = TiffDirectories(fd).cfaPatternsSound();
    ::close(fd);
    return sound;
}

} // namespace

int openFile(LibRaw& raw, const char* path)
{
    if (!cfaPatternsSound(path))
        return LIBRAW_FILE_UNSUPPORTED;
    // What open_file does for a file it buffers, with this stream; larger files and anything
    // else go to open_file itself.
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > LIBRAW_USE_STREAMS_DATASTREAM_MAXSIZE)
        return raw.open_file(path);
    std::unique_ptr<HeldFileStream> stream;
    try {
        stream.reset(new HeldFileStream(path));
    } catch (const std::bad_alloc&) {
        raw.recycle();
        return LIBRAW_UNSUFFICIENT_MEMORY;
    }
    if (!stream->valid())
        return LIBRAW_IO_ERROR;
    internal_data_t& input = raw.get_internal_data_pointer()->internal_data;
    input.input_internal = 0;
    const int rc = raw.open_datastream(stream.get());
    if (rc == LIBRAW_SUCCESS) {
        // The processor deletes it on recycle().
        input.input_internal = 1;
        stream.release();
    } else {
        input.input_internal = 0;
    }
    return rc;
}

} // namespace RAW
