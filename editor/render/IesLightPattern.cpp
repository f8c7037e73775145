#include "editor/render/IesLightPattern.h"

#include "editor/render/IesPhotometricData.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int TableSize = 1024;

// Float to int for values that may be out of range or NaN.
int truncated(double value, int low, int high)
{
    if (!(value == value))
        return low;
    if (value <= low)
        return low;
    if (value >= high)
        return high;
    return int(value);
}

} // namespace

void IesLightPattern::setParameters(int brightness, int zoom, int distance)
{
    m_brightness = brightness;
    m_zoom = zoom;
    m_distance = distance;
}

void IesLightPattern::setOffset(float offset)
{
    m_offset = offset;
}

float IesLightPattern::verticalIndex(float angle, const QVector<float>& angles)
{
    const int n = angles.size();
    if (n == 0 || angle < angles.first())
        return 0;
    if (angle > angles.last())
        return float(n - 1);
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (angle < angles.at(mid))
            hi = mid - 1;
        else
            lo = mid;
    }
    float f = 0;
    if (lo + 1 < n) {
        const float span = angles.at(lo + 1) - angles.at(lo);
        if (span > 0.00001f)
            f = (angle - angles.at(lo)) / span;
    }
    return float(lo) + f;
}

float IesLightPattern::sampleCandela(const IesPhotometricData& data, float h, float v)
{
    const int hc = data.horizontalAngleCount, vc = data.verticalAngleCount;
    if (hc <= 0 || vc <= 0 || data.candelaValues.size() < qint64(hc) * vc)
        return 0;
    const float hf = std::floor(h), vf = std::floor(v);
    const int hl = ((truncated(hf, -hc, hc) % hc) + hc) % hc;
    const int vl = ((truncated(vf, -vc, vc) % vc) + vc) % vc;
    const int hn = (hl + 1) % hc, vn = (vl + 1) % vc;
    const float wv = v - vf, wh = h - hf;
    const float* values = data.candelaValues.constData();
    const float a = values[hl * vc + vl] * (1 - wv) + values[hl * vc + vn] * wv;
    const float b = values[hn * vc + vl] * (1 - wv) + values[hn * vc + vn] * wv;
    return a * (1 - wh) + b * wh;
}

namespace {

// Floats and positive doubles by their order: neighbouring keys are neighbouring numbers, so a
// step function of a monotone formula is found by bisecting keys.
float floatOfKey(qint64 key)
{
    const quint32 bits = key >= 0 ? quint32(key) : (0x80000000u | quint32(-key));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

qint64 keyOfFloat(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits & 0x80000000u ? -qint64(bits & 0x7fffffffu) : qint64(bits);
}

double doubleOfKey(quint64 key)
{
    double d;
    std::memcpy(&d, &key, sizeof d);
    return d;
}

// The smallest key in [low, high] whose value reaches level; high + 1 when none does.
template <typename Level>
qint64 firstKeyReaching(qint64 low, qint64 high, int level, Level levelOf)
{
    if (levelOf(high) < level)
        return high + 1;
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        if (levelOf(mid) >= level)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace

bool IesLightPattern::render(const IesPhotometricData& data, unsigned char* buffer, int width, int height,
                             int channels) const
{
    return renderRows(data, buffer, width, height, channels, 0, height);
}

bool IesLightPattern::renderRows(const IesPhotometricData& data, unsigned char* buffer, int width, int height,
                                 int channels, int firstRow, int rowCount) const
{
    if (!buffer || width <= 0 || height <= 0 || (channels != 1 && channels != 3) || firstRow < 0 || rowCount < 0
        || rowCount > height - firstRow)
        return false;
    const int hc = data.horizontalAngleCount;
    if (hc <= 0 || data.verticalAngleCount <= 0 || data.horizontalAngles.size() != hc
        || data.verticalAngles.size() != data.verticalAngleCount
        || data.candelaValues.size() < qint64(hc) * data.verticalAngleCount)
        return false;

    // 1. The horizontal mean of the candela curve over 0..180 degrees, normalised to the peak.
    const float peak = *std::max_element(data.candelaValues.constBegin(), data.candelaValues.constEnd());
    std::vector<float> table(TableSize, 0.0f);
    bool finiteTable = true;
    if (peak > 0) {
        for (int i = 0; i < TableSize; ++i) {
            const float angle = float(i) * (1.0f / TableSize) * 180.0f;
            const float c = verticalIndex(angle, data.verticalAngles);
            float sum = 0;
            for (int h = 0; h < hc; ++h)
                sum += sampleCandela(data, float(h), c);
            table[size_t(i)] = sum / float(hc) / peak;
            finiteTable = finiteTable && std::isfinite(table[size_t(i)]);
        }
    }

    // 2-4. Scale from zoom, the distance factor and the brightness factor.
    const float z = float(m_zoom);
    float s = z < 0 ? 10.0f * (1.0f - 3.0f * z / 100.0f) : 10.0f * (1.0f - 0.75f * z / 100.0f);
    const float d = m_distance == 0 ? 1.0f : 1.0f - 0.9f * float(m_distance) / 100.0f;
    s *= std::sqrt(d);
    const float b = float(m_brightness) / 100.0f + 1.0f;

    // 5. The light's row; the tone curve clamps its input to 0..1.
    const int r0 = truncated(double(height) * double(m_offset), -(1 << 30), 1 << 30);
    const QEasingCurve curve(QEasingCurve::OutExpo);
    const float w2 = float(width) / 2.0f;

    // The table entry of a direction, -t / r.
    const auto entryOf = [](float cosine) {
        const double a = std::acos(double(cosine));
        return truncated((1.0 - a / 3.141592654) * 1023.0, 0, TableSize - 1);
    };
    // The grey of a light value.
    const auto greyOf = [&](double value) {
        double c = curve.valueForProgress(qBound(0.0, value, 1.0));
        if (d >= 1.0f)
            c = c * (2.0 - double(d)) + (double(d) - 1.0) * 4.0 * value;
        const double p = double(b) * c * 255.0;
        const double q = (std::max(5.0, p) - 5.0) / 250.0 * 255.0;
        return truncated(q, 0, 255);
    };
    const auto store = [channels](unsigned char* line, int x, int grey) {
        for (int ch = 0; ch < channels; ++ch)
            line[x * channels + ch] = static_cast<unsigned char>(grey);
    };
    const auto rowOf = [&](int y) { return -((1.0f - 2.0f * float(y - r0) * s / float(height)) - 1.0f) * 2.4f; };
    std::vector<float> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = -((2.0f * ((float(x) - w2) * s + w2) / float(width)) - 1.0f) * 2.2f;

    // Both steps of the formula are monotone when the light stands in front of the wall at no
    // more than twice its distance and the brightness does not turn negative: the entry grows
    // with the cosine and the grey with the value. Their step edges, found once, stand in for
    // acos and the curve at every pixel, giving the same bytes.
    const bool monotone = finiteTable && std::isfinite(s) && d > 0 && d <= 2 && b >= 0;
    if (!monotone) {
        for (int y = firstRow; y < firstRow + rowCount; ++y) {
            const float t = rowOf(y);
            unsigned char* line = buffer + size_t(y - firstRow) * size_t(width) * size_t(channels);
            for (int x = 0; x < width; ++x) {
                const float u = columns[size_t(x)];
                // The light stands 0.5 in front of the wall.
                const float r = std::sqrt(u * u + t * t + 0.25f);
                const int k = entryOf(-t / r);
                store(line, x, greyOf(double(d) * double(table[size_t(k)]) / std::pow(double(r), 2.0) / 0.1));
            }
        }
        return true;
    }

    // entryEdge[k]: the least cosine whose entry is k or more; greyEdge[g] likewise for values.
    std::vector<float> entryEdge(TableSize + 1, -std::numeric_limits<float>::infinity());
    {
        const qint64 low = keyOfFloat(-1.0f), high = keyOfFloat(1.0f);
        for (int k = 1; k <= TableSize; ++k) {
            const qint64 key = firstKeyReaching(low, high, k, [&](qint64 key) { return entryOf(floatOfKey(key)); });
            entryEdge[size_t(k)] = key > high ? std::numeric_limits<float>::infinity() : floatOfKey(key);
        }
    }
    std::vector<double> greyEdge(257, -std::numeric_limits<double>::infinity());
    {
        const quint64 high = 0x7fefffffffffffffull; // the largest finite double
        for (int g = 1; g <= 256; ++g) {
            const qint64 key = firstKeyReaching(0, qint64(high), g, [&](qint64 key) { return greyOf(doubleOfKey(quint64(key))); });
            greyEdge[size_t(g)] = key > qint64(high) ? std::numeric_limits<double>::quiet_NaN() : doubleOfKey(quint64(key));
        }
    }
    for (int y = firstRow; y < firstRow + rowCount; ++y) {
        const float t = rowOf(y);
        unsigned char* line = buffer + size_t(y - firstRow) * size_t(width) * size_t(channels);
        int k = 0, grey = 0;
        for (int x = 0; x < width; ++x) {
            const float u = columns[size_t(x)];
            const float r = std::sqrt(u * u + t * t + 0.25f);
            const float cosine = -t / r;
            // Neighbours differ by a few steps: walk from the last pixel's.
            while (cosine >= entryEdge[size_t(k + 1)])
                ++k;
            while (cosine < entryEdge[size_t(k)])
                --k;
            const double value = double(d) * double(table[size_t(k)]) / (double(r) * double(r)) / 0.1;
            // An edge never reached is NaN, which no value passes.
            while (value >= greyEdge[size_t(grey + 1)])
                ++grey;
            while (grey > 0 && !(value >= greyEdge[size_t(grey)]))
                --grey;
            store(line, x, grey);
        }
    }
    return true;
}
