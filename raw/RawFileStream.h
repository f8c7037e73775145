#pragma once

#include <libraw/libraw_datastream.h>

class LibRaw;

namespace RAW {

// LibRaw's file stream over a buffer that keeps what it read. libstdc++'s filebuf drops its
// buffer and asks the system on every seek, and identifying a file seeks some sixty times; here
// a seek inside the block already read is arithmetic. Reads, seeks, positions and the text
// reads give what LibRaw's own file stream gives, byte for byte (its methods are the ones used;
// only the buffer beneath differs).
class HeldFileStream : public LibRaw_file_datastream {
public:
    explicit HeldFileStream(const char* path);
};

// LibRaw's open_file with its streams (HeldFileStream in place of its file stream), each behind a
// guard that ends the library's endless X-Trans pattern loop as a damaged file. The processor
// owns the stream once it opened, as with open_file.
int openFile(LibRaw& raw, const char* path);

// LibRaw's open_buffer, its buffer stream behind the same guard. The bytes must outlive the
// processor's use of them, as with open_buffer.
int openBuffer(LibRaw& raw, const void* data, size_t size);

} // namespace RAW
