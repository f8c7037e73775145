#include "editor/kernels/HueSaturationKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>

namespace {

using KernelRows::rowBand;

constexpr int kSlots = 10;  // nine ranges and classes, then the master
constexpr int kMaster = 9;
constexpr int kMaxSaturation = 100; // the last index of the saturation gain table

struct Slot {
    bool active = false;
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    int hr[4] = {0, 0, 0, 0};
};

// Truncation toward zero that saturates instead of overflowing, for shifts far outside the
// sliders' ranges.
inline int truncated(double v)
{
    if (!(v == v))
        return 0;
    return v >= 1e9 ? 1000000000 : (v <= -1e9 ? -1000000000 : int(v));
}

inline int byteOf(int v)
{
    return std::clamp(v, 0, 255);
}

inline bool inRange(const Slot& slot, int hue)
{
    return slot.hr[3] >= slot.hr[0] ? (hue >= slot.hr[0] && hue <= slot.hr[3])
                                    : (hue >= slot.hr[0] || hue <= slot.hr[3]);
}

inline quint32 limitToAlpha(quint32 p)
{
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

} // namespace

float hueRangeWeight(int hue, int r0, int r1, int r2, int r3)
{
    // Wide integers: range ends far outside the circle must not overflow.
    const qint64 hr0 = r0;
    const qint64 h = hue < hr0 ? hue + 360LL : hue;
    const qint64 hr1 = r1 < hr0 ? r1 + 360LL : r1;
    const qint64 hr2 = r2 < hr0 ? r2 + 360LL : r2;
    const qint64 hr3 = r3 < hr0 ? r3 + 360LL : r3;
    if (hr1 <= h && h <= hr2)
        return 1.0f;
    // A ramp of zero width is only reached at its end, where the weight is full.
    if (hr0 <= h && h <= hr1)
        return hr1 == hr0 ? 1.0f : float(h - hr0) / float(hr1 - hr0);
    if (hr2 <= h && h <= hr3)
        return hr3 == hr2 ? 1.0f : 1.0f - float(h - hr2) / float(hr3 - hr2);
    return 0.0f;
}

void kernelHueSaturation(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    // Ten slots exist and the gain table ends at 100: more entries are ignored and larger
    // positive saturations count as 100.
    const int entries = std::clamp(band.value(QStringLiteral("channel")).toInt(), 0, kSlots);
    // Every opacity from 100 up mixes nothing back; bounded so the blend's weight stays an int.
    const int opacity = std::min(band.value(QStringLiteral("opacity")).toInt(), 100);
    Slot table[kSlots];
    for (int e = 0; e < entries; ++e) {
        Slot& slot = table[e == 0 ? kMaster : e - 1];
        const QString n = QString::number(e);
        slot.hue = band.value(QStringLiteral("hue") + n).toInt();
        slot.saturation = std::min(band.value(QStringLiteral("saturation") + n).toInt(), kMaxSaturation);
        slot.lightness = band.value(QStringLiteral("lightness") + n).toInt();
        for (int i = 0; i < 4; ++i)
            slot.hr[i] = band.value(QStringLiteral("hr%1_").arg(i) + n).toInt();
        slot.active = slot.hue != 0 || slot.saturation != 0 || slot.lightness != 0;
    }
    const float* gain = ColorUtil::saturationGainTable();
    const int width = KernelRows::rowWidth(req);
    KernelRows::forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int A = int(p >> 24);
            int R = (p >> 16) & 0xff, G = (p >> 8) & 0xff, B = p & 0xff;
            int h, s, v, hl, unused1, unused2;
            ColorUtil::rgbToHsv(R, G, B, &h, &s, &v);
            ColorUtil::rgbToHsl(R, G, B, &hl, &unused1, &unused2);
            int H = h < 0 ? 0 : h, S = s, V = v;
            float sum = 0.0f;
            bool touched = false;
            for (int k = 0; k < kSlots; ++k) {
                const Slot& slot = table[k];
                if (!slot.active)
                    continue;
                bool applies;
                if (k < 6)
                    applies = inRange(slot, hl);
                else if (k == 6)
                    applies = R >= 128 && G >= 128 && B >= 128;
                else if (k == 7)
                    applies = !(R == 0 && G == 0 && B == 0) && !(R == 255 && G == 255 && B == 255);
                else if (k == 8)
                    applies = R <= 127 && G <= 127 && B <= 127;
                else
                    applies = true;
                if (!applies)
                    continue;
                const float w = k == kMaster ? 1.0f : hueRangeWeight(hl, slot.hr[0], slot.hr[1], slot.hr[2], slot.hr[3]);
                if (slot.hue != 0)
                    H = truncated(float(slot.hue) * w + float(H));
                if (slot.saturation < 0)
                    sum = sum + float(slot.saturation) * w / 100.0f;
                else if (slot.saturation > 0)
                    sum = float(double(sum) + (double(gain[slot.saturation]) - 1.0) * w);
                if (slot.lightness != 0) {
                    const double f = float(slot.lightness) / 100.0f;
                    if (k == kMaster && slot.lightness > 0) {
                        V = truncated((255 - v) * f + V);
                        if (V > 0) {
                            const double q = float(V / 255.0);
                            S = truncated(S - s * f / q);
                        }
                    } else if (k == kMaster) {
                        V = truncated(v * f + V);
                    } else if (slot.lightness > 0) {
                        S = truncated(S - s * double(w) * f);
                    } else {
                        // Pulls the channels towards the smallest one.
                        const int m = std::min({R, G, B});
                        const int r2 = byteOf(truncated(R + (R - m) * double(w) * f));
                        const int g2 = byteOf(truncated(G + (G - m) * double(w) * f));
                        const int b2 = byteOf(truncated(B + (B - m) * double(w) * f));
                        int h2, s2, v2;
                        ColorUtil::rgbToHsv(r2, g2, b2, &h2, &s2, &v2);
                        S += s2 - s;
                        V += v2 - v;
                    }
                }
                touched = true;
            }
            if (touched) {
                if (H < 0)
                    H += 360;
                if (H > 360)
                    H -= 360;
                ColorUtil::hsvToRgb(H, byteOf(S), byteOf(V), &R, &G, &B);
                if (sum != 0.0f) {
                    int sl, ll;
                    ColorUtil::rgbToHsl(R, G, B, &unused1, &sl, &ll);
                    ColorUtil::hslToRgb(H, byteOf(truncated((sum + 1.0f) * float(sl))), ll, &R, &G, &B);
                }
            }
            const quint32 result = (quint32(A) << 24) | (quint32(R) << 16) | (quint32(G) << 8) | quint32(B);
            out[x] = limitToAlpha(opacity == 100 ? result : ColorUtil::blendPixel(p, result, 0, opacity));
        }
    });
}

void kernelHSV2Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int width = KernelRows::rowWidth(req);
    KernelRows::forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            // Byte 0 is grey, 1 hue 0, 255 hue 360 (read as 0).
            const int hue = int(float((p >> 16) & 0xff) / 255.0f * 361.0f) - 1;
            int r, g, b;
            ColorUtil::hsvToRgb(hue, (p >> 8) & 0xff, p & 0xff, &r, &g, &b);
            out[x] = limitToAlpha((p & 0xff000000u) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b));
        }
    });
}
