#pragma once

#include <cstddef>
#include <streambuf>

namespace Filter3dEngine {

// Lets a std::istream read a memory block in place, without a copy. The block must outlive
// every stream that reads through the buffer.
class membuf : public std::streambuf {
public:
    membuf(const char* data, std::size_t size);
    ~membuf() override;
};

} // namespace Filter3dEngine
