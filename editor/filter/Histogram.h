#pragma once

#include <QMutex>

// Red, green and blue level counts of an image. Band threads count into histograms of their
// own and merge them into a shared one with add(), the only locked operation.
class Histogram {
public:
    Histogram();
    Histogram(const Histogram& other);
    virtual ~Histogram();
    Histogram& operator=(const Histogram& other);

    void clear();
    void add(const Histogram& other);
    int total(int channel) const;
    // Stretches the levels between the first and last level whose running count exceeds clip
    // over 0..255; false (and the identity table) when the channel holds one level only.
    bool levelsLut(int channel, uint clip, uchar table[256]) const;

    int counts[3][256];

private:
    QMutex m_mutex;
};
