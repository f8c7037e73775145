#pragma once

#include <cstddef>
#include <string>

// The UTF-8 form of a wide text as lcms2 hands it out (wchar_t units, each taken as one code
// point), up to the first zero unit or sizeBytes, whichever comes first. Units that are no code
// point become U+FFFD.
std::string utf16ToUtf8(const wchar_t* units, std::size_t sizeBytes);
