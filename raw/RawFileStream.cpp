#include "raw/RawFileStream.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// This build of LibRaw's directory parser, given a CFAPattern or Kodak pattern entry of 36 values
// while no 6 x 6 repeat has been read, fills its X-Trans table in a loop that never ends: it
// writes byte after byte past the table, through the processor, until it calls through a pointer
// it overwrote. Any route into that parser (a TIFF, the Exif of a JPEG, a makernote, a CR3 box)
// can get there. The loop shows on the stream: the entry's tag, type and count read as 2, 2 and 4
// bytes in a row, maybe its value's offset and a seek, then single characters only. Filling the
// table takes 36 of them; the 37th throws, which LibRaw reports as a damaged file.
template <class Stream>
class PatternLoopGuard : public Stream {
public:
    using Stream::Stream;

    int read(void* ptr, size_t size, size_t nmemb) override
    {
        const int got = Stream::read(ptr, size, nmemb);
        const size_t bytes = size * nmemb;
        const bool whole = got >= 0 && size_t(got) * size == bytes;
        if (whole && bytes == 4 && m_reads >= 2 && m_previous[0].bytes == 2 && m_previous[1].bytes == 2 &&
            patternEntry(m_previous[0].data, static_cast<const unsigned char*>(ptr))) {
            m_phase = EntryRead;
            m_chars = 0;
        } else if (whole && bytes == 4 && m_phase == EntryRead) {
            m_phase = OffsetRead;
        } else {
            m_phase = Idle;
        }
        m_previous[0] = m_previous[1];
        m_previous[1].bytes = whole && bytes <= 4 ? int(bytes) : 0;
        if (m_previous[1].bytes)
            std::memcpy(m_previous[1].data, ptr, bytes);
        m_reads = std::min(m_reads + 1, 2);
        return got;
    }

    int seek(INT64 o, int whence) override
    {
        m_phase = (m_phase == EntryRead || m_phase == OffsetRead) && m_chars == 0 ? Sought : Idle;
        m_reads = 0;
        return Stream::seek(o, whence);
    }

    int get_char() override
    {
        m_reads = 0;
        if (m_phase != Idle && ++m_chars > PatternValues)
            throw LIBRAW_EXCEPTION_IO_CORRUPT;
        return Stream::get_char();
    }

    char* gets(char* str, int sz) override
    {
        m_phase = Idle;
        m_reads = 0;
        return Stream::gets(str, sz);
    }

    int scanf_one(const char* fmt, void* val) override
    {
        m_phase = Idle;
        m_reads = 0;
        return Stream::scanf_one(fmt, val);
    }

private:
    static constexpr int PatternValues = 36;

    // A tag of CFAPattern (33422) or the Kodak pattern (64777) and a count of 36, in either byte
    // order, the same for both.
    static bool patternEntry(const unsigned char* tag, const unsigned char* count)
    {
        const bool little = count[0] == PatternValues && count[1] == 0 && count[2] == 0 && count[3] == 0;
        const bool big = count[0] == 0 && count[1] == 0 && count[2] == 0 && count[3] == PatternValues;
        const unsigned value = little ? unsigned(tag[1]) << 8 | tag[0] : unsigned(tag[0]) << 8 | tag[1];
        return (little || big) && (value == 33422 || value == 64777);
    }

    enum Phase { Idle, EntryRead, OffsetRead, Sought };
    struct Read {
        int bytes = 0;
        unsigned char data[4] = {};
    };
    Read m_previous[2];
    int m_reads = 0; // reads in a row just before, up to 2
    Phase m_phase = Idle;
    int m_chars = 0;
};

// What open_file and open_buffer do once they chose their stream, with this one.
template <class Stream, class... Args>
int openThrough(LibRaw& raw, Args... args)
{
    std::unique_ptr<Stream> stream;
    try {
        stream.reset(new Stream(args...));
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

} // namespace

int openFile(LibRaw& raw, const char* path)
{
    // open_file's choice of stream, each behind the guard; a file it cannot stat is its own.
    struct stat st;
    if (::stat(path, &st) != 0)
        return raw.open_file(path);
    if (st.st_size > LIBRAW_USE_STREAMS_DATASTREAM_MAXSIZE)
        return openThrough<PatternLoopGuard<LibRaw_bigfile_datastream>>(raw, path);
    return openThrough<PatternLoopGuard<HeldFileStream>>(raw, path);
}

int openBuffer(LibRaw& raw, const void* data, size_t size)
{
    if (!data)
        return LIBRAW_IO_ERROR;
    if (size > size_t(INT_MAX))
        return LIBRAW_TOO_BIG;
    return openThrough<PatternLoopGuard<LibRaw_buffer_datastream>>(raw, const_cast<void*>(data), size);
}

} // namespace RAW
