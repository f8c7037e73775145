#include "editor/render/membuf.h"

namespace Filter3dEngine {

membuf::membuf(const char* data, std::size_t size)
{
    // The get area only ever reads, so dropping const is safe.
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
}

membuf::~membuf() = default;

} // namespace Filter3dEngine
