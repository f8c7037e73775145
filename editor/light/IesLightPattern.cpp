/*
 * Turns a photometric candela table into a grey picture of the light thrown on a wall. render()
 * checks the data, averages the horizontal planes into one 1024-entry table with verticalIndex()
 * and sampleCandela(), then looks each pixel up by its angle from the light. Brightness, zoom,
 * distance and offset are plain state that render() reads, so they must be set before it runs.
 */
#include "editor/light/IesLightPattern.h"

#include "editor/light/IesPhotometricData.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int TableSize = 1024;

// Float to int for values that may be out of range or NaN.
int truncated(double value, int low, int high)
{
    // Only NaN differs from itself. It has to go first, because it fails both range tests below
    // and its cast to int is undefined.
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

// Finds the fractional index of an angle in an ascending list: with 0, 10, 20 the angle 15 gives
// lo = 1, f = 0.5 and so 1.5. Angles outside the list stop at its ends.
float IesLightPattern::verticalIndex(float angle, const QVector<float>& angles)
{
    const int n = angles.size();
    if (n == 0 || angle < angles.first())
        return 0;
    if (angle > angles.last())
        return float(n - 1);
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        // Rounding up lets lo = mid make progress; rounded down, lo = 0 and hi = 1 would loop for
        // ever.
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

// Blends four neighbours. The values lie plane by plane, with vc vertical values for each
// horizontal angle.
float IesLightPattern::sampleCandela(const IesPhotometricData& data, float h, float v)
{
    const int hc = data.horizontalAngleCount, vc = data.verticalAngleCount;
    if (hc <= 0 || vc <= 0 || data.candelaValues.size() < qint64(hc) * vc)
        return 0;
    const float hf = std::floor(h), vf = std::floor(v);
    // The second modulo brings negative indices back into range: -1 with hc = 4 becomes 3.
    const int hl = ((truncated(hf, -hc, hc) % hc) + hc) % hc;
    const int vl = ((truncated(vf, -vc, vc) % vc) + vc) % vc;
    const int hn = (hl + 1) % hc, vn = (vl + 1) % vc;
    const float wv = v - vf, wh = h - hf;
    const float* values = data.candelaValues.constData();
    const float a = values[hl * vc + vl] * (1 - wv) + values[hl * vc + vn] * wv;
    const float b = values[hn * vc + vl] * (1 - wv) + values[hn * vc + vn] * wv;
    return a * (1 - wh) + b * wh;
}

bool IesLightPattern::render(const IesPhotometricData& data, unsigned char* buffer, int width, int height,
                             int channels) const
{
    if (!buffer || width <= 0 || height <= 0 || (channels != 1 && channels != 3))
        return false;
    const int hc = data.horizontalAngleCount;
    if (hc <= 0 || data.verticalAngleCount <= 0 || data.horizontalAngles.size() != hc
        || data.verticalAngles.size() != data.verticalAngleCount
        || data.candelaValues.size() < qint64(hc) * data.verticalAngleCount)
        return false;

    // 1. The horizontal mean of the candela curve over 0..180 degrees, normalised to the peak.
    const float peak = *std::max_element(data.candelaValues.constBegin(), data.candelaValues.constEnd());
    std::vector<float> table(TableSize, 0.0f);
    // A peak of zero or less leaves the table at zero and avoids the division.
    if (peak > 0) {
        for (int i = 0; i < TableSize; ++i) {
            const float angle = float(i) * (1.0f / TableSize) * 180.0f;
            const float c = verticalIndex(angle, data.verticalAngles);
            float sum = 0;
            for (int h = 0; h < hc; ++h)
                sum += sampleCandela(data, float(h), c);
            table[size_t(i)] = sum / float(hc) / peak;
        }
    }

    // 2-4. Scale from zoom, the distance factor and the brightness factor.
    const float z = float(m_zoom);
    // Zoom 0 gives 10, 100 gives 2.5 and -100 gives 40; a larger scale makes the pattern smaller.
    float s = z < 0 ? 10.0f * (1.0f - 3.0f * z / 100.0f) : 10.0f * (1.0f - 0.75f * z / 100.0f);
    const float d = m_distance == 0 ? 1.0f : 1.0f - 0.9f * float(m_distance) / 100.0f;
    s *= std::sqrt(d);
    const float b = float(m_brightness) / 100.0f + 1.0f;

    // 5. The light's row; the tone curve clamps its input to 0..1.
    const int r0 = truncated(double(height) * double(m_offset), -(1 << 30), 1 << 30);
    const QEasingCurve curve(QEasingCurve::OutExpo);
    const float w2 = float(width) / 2.0f;

    for (int y = 0; y < height; ++y) {
        const float t = -((1.0f - 2.0f * float(y - r0) * s / float(height)) - 1.0f) * 2.4f;
        // Rows are packed without padding, so the buffer must hold width * height * channels
        // bytes.
        unsigned char* line = buffer + size_t(y) * size_t(width) * size_t(channels);
        for (int x = 0; x < width; ++x) {
            const float u = -((2.0f * ((float(x) - w2) * s + w2) / float(width)) - 1.0f) * 2.2f;
            // The light stands 0.5 in front of the wall.
            const float r = std::sqrt(u * u + t * t + 0.25f);
            // The square root is at least 0.5, so the division cannot fail. Straight below the
            // light the angle is pi and k is 0; level with it, k is 511, which is about 90 degrees
            // in the table.
            const double a = std::acos(double(-t / r));
            const int k = truncated((1.0 - a / 3.141592654) * 1023.0, 0, TableSize - 1);
            const double value = double(d) * double(table[size_t(k)]) / std::pow(double(r), 2.0) / 0.1;
            double c = curve.valueForProgress(qBound(0.0, value, 1.0));
            // At d = 1 this leaves c unchanged; a negative distance gives d above 1 and mixes in
            // the unclamped value.
            if (d >= 1.0f)
                c = c * (2.0 - double(d)) + (double(d) - 1.0) * 4.0 * value;
            const double p = double(b) * c * 255.0;
            // Cuts the lowest five levels and stretches the rest: 5 becomes 0 and 255 stays 255.
            const double q = (std::max(5.0, p) - 5.0) / 250.0 * 255.0;
            const unsigned char pixel = static_cast<unsigned char>(truncated(q, 0, 255));
            for (int ch = 0; ch < channels; ++ch)
                line[x * channels + ch] = pixel;
        }
    }
    return true;
}
