/*
 * Allocates a zeroed bitmap, taking negative sizes as zero, and counts its set bits.
 */
#include "raw/BadPixelMap.h"

#include <algorithm>

// A width of 64 gives three words a row.
BadPixelMap::BadPixelMap(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_wordsPerRow(m_width / 32 + 1),
      m_words(size_t(m_wordsPerRow) * size_t(m_height), 0u)
{
}

int BadPixelMap::count() const
{
    int n = 0;
    for (quint32 w : m_words)
        n += __builtin_popcount(w);
    return n;
}
