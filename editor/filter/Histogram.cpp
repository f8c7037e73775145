/*
 * Counts how often each level from 0 to 255 occurs in three channels and turns one channel's
 * counts into a 256-entry stretch table. Separately gathered counts are merged through add();
 * levelsLut() and total() read without a lock, so merging must have ended by then.
 */
#include "editor/filter/Histogram.h"

#include <QtGlobal>

#include <cstring>

Histogram::Histogram()
{
    clear();
}

Histogram::Histogram(const Histogram& other)
{
    // Only the counts are copied; each object keeps its own m_mutex, since a QMutex cannot be
    // copied.
    std::memcpy(counts, other.counts, sizeof(counts));
}

Histogram::~Histogram() = default;

Histogram& Histogram::operator=(const Histogram& other)
{
    if (this != &other)
        std::memcpy(counts, other.counts, sizeof(counts));
    return *this;
}

void Histogram::clear()
{
    std::memset(counts, 0, sizeof(counts));
}

void Histogram::add(const Histogram& other)
{
    // Guards this object's counts only, so other must not change meanwhile.
    QMutexLocker lock(&m_mutex);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            counts[c][i] += other.counts[c][i];
}

int Histogram::total(int channel) const
{
    if (channel < 0 || channel > 2)
        return 0;
    int sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += counts[channel][i];
    return sum;
}

namespace {

void bounds(const int* levels, uint clip, int& low, int& high)
{
    // Neither scan tests its last level; the starting value answers for it. A channel holding only
    // level 255 keeps low = 255, one holding only level 0 keeps high = 0.
    low = 255;
    uint sum = 0;
    for (int j = 0; j < 255; ++j) {
        sum += uint(levels[j]);
        if (sum > clip) {
            low = j;
            break;
        }
    }
    high = 0;
    sum = 0;
    for (int j = 255; j >= 1; --j) {
        sum += uint(levels[j]);
        if (sum > clip) {
            high = j;
            break;
        }
    }
}

} // namespace

bool Histogram::levelsLut(int channel, uint clip, uchar table[256]) const
{
    // Equal starting values send an out-of-range channel to the identity table.
    int low = 0, high = 0;
    if (channel >= 0 && channel <= 2) {
        bounds(counts[channel], clip, low, high);
        // A clip that swallows a single-level channel: look at the levels actually used.
        if (low == high)
            bounds(counts[channel], 0, low, high);
    }
    if (low == high) {
        for (int j = 0; j < 256; ++j)
            table[j] = uchar(j);
        return false;
    }
    for (int j = 0; j < 256; ++j) {
        // With low = 50 and high = 200, level 125 becomes 75 * 255 / 150 = 127.5, rounded to 128.
        if (j < low)
            table[j] = 0;
        else if (j > high)
            table[j] = 255;
        else
            table[j] = uchar(qRound(double(j - low) * 255.0 / float(high - low)));
    }
    return true;
}
