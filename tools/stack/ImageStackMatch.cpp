/*
 * Computes L1 distances between descriptor rows and keeps the K smallest per query row.
 * BatchDistInvoker runs over a range of query rows, calls the distance function for one row
 * against all train rows, and inserts the results into the sorted rows of the distance and index
 * matrices. Ranges can run in parallel because each query row writes only its own output rows.
 */
#include "tools/stack/ImageStackMatch.h"

#include <cmath>
#include <cstring>

namespace ImageStacking {

namespace {

// Non-negative floats order like the integers of their bit patterns.
inline int floatBits(float v)
{
    int i;
    std::memcpy(&i, &v, sizeof i);
    return i;
}

} // namespace

void l1DistanceRow(const float* query, const float* train, size_t trainStep, int trainRows, int columns, float* out,
                   const uchar* mask)
{
    if (mask)
        return;
    for (int j = 0; j < trainRows; ++j) {
        // trainStep counts bytes, hence the detour through uchar pointers.
        const float* t = reinterpret_cast<const float*>(reinterpret_cast<const uchar*>(train) + trainStep * j);
        float s = 0;
        int c = 0;
        for (; c <= columns - 4; c += 4)
            s += std::abs(query[c] - t[c]) + std::abs(query[c + 1] - t[c + 1]) + std::abs(query[c + 2] - t[c + 2]) +
                 std::abs(query[c + 3] - t[c + 3]);
        for (; c < columns; ++c)
            s += std::abs(query[c] - t[c]);
        out[j] = s;
    }
}

BatchDistInvoker::BatchDistInvoker(const cv::Mat& query, const cv::Mat& train, cv::Mat& dist, cv::Mat& nidx, int k,
                                   const cv::Mat& mask, int update, DistanceRowFunction func)
    : m_query(&query), m_train(&train), m_dist(&dist), m_nidx(&nidx), m_k(k), m_mask(&mask), m_update(update),
      m_func(func)
{
}

BatchDistInvoker::~BatchDistInvoker() = default;

// With K below 1 the raw distances go straight into the distance matrix. Otherwise its rows must
// arrive in ascending order, since they are not reset here; this lets successive train batches
// merge, with m_update as the offset of the batch's row numbers.
void BatchDistInvoker::operator()(const cv::Range& range) const
{
    const cv::Mat& train = *m_train;
    const int trainRows = train.rows;
    cv::AutoBuffer<float, 264> scratch(size_t(std::max(trainRows, 1)));
    for (int i = range.start; i < range.end; ++i) {
        float* out = m_k < 1 ? m_dist->ptr<float>(i) : scratch.data();
        const uchar* mask = m_mask->data ? m_mask->ptr<uchar>(i) : nullptr;
        m_func(m_query->ptr<float>(i), train.ptr<float>(0), train.step[0], trainRows, m_query->cols, out, mask);
        if (m_k < 1)
            continue;
        float* d = m_dist->ptr<float>(i);
        int* n = m_nidx->empty() ? nullptr : m_nidx->ptr<int>(i);
        for (int j = 0; j < trainRows; ++j) {
            const float t = out[j];
            const int bits = floatBits(t);
            if (bits >= floatBits(d[m_k - 1]))
                continue;
            // Larger entries shift right until the slot is found. With K = 2 and a row of {3, 7},
            // a distance of 5 gives {3, 5} and a following 2 gives {2, 3}. Equal distances do not
            // shift, so the earlier train row stays ahead.
            int k = m_k - 2;
            for (; k >= 0 && floatBits(d[k]) > bits; --k) {
                d[k + 1] = d[k];
                if (n)
                    n[k + 1] = n[k];
            }
            d[k + 1] = t;
            if (n)
                n[k + 1] = j + m_update;
        }
    }
}

} // namespace ImageStacking
