#include "editor/kernels/BlackWhiteKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

namespace {

// Sector and falling weight of every hue; entry 0 is grey.
struct HueTable {
    HueTable()
    {
        sector[0] = 6;
        weight[0] = 0.0f;
        for (int h = 0; h < 360; ++h) {
            const int k = h / 60;
            sector[h + 1] = k;
            weight[h + 1] = float(double(60 * (k + 1) - h) / 60.0);
        }
    }
    int sector[361];
    float weight[361];
};

float slider(const QVariantMap& band, const char* key)
{
    return float(band.value(QLatin1String(key)).toInt()) / 100.0f;
}

} // namespace

void kernelBWAdjust(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const float redF = slider(band, "red"), yellowF = slider(band, "yellow"), greenF = slider(band, "green");
    const float cyanF = slider(band, "cyan"), blueF = slider(band, "blue"), magentaF = slider(band, "magenta");
    const bool tint = band.value(QStringLiteral("tint")).toBool();
    const quint32 colour = band.value(QStringLiteral("color")).toUInt();
    const HueTable table;
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const int R = red(p), G = green(p), B = blue(p), A = alpha(p);
            int h, s, v;
            ColorUtil::rgbToHsv(R, G, B, &h, &s, &v);
            const int entry = std::clamp(h + 1, 0, 360);
            const float wt = table.weight[entry];
            const double rest = 1.0 - double(wt);
            // Greys of the secondary colours from their two primaries (blue weighs 0.144 here).
            const float Y = float((0.587 * G + 0.299 * R) / (0.587 + 0.299));
            const float C = float((0.144 * B + 0.587 * G) / (0.144 + 0.587));
            const float M = float((0.299 * R + 0.144 * B) / (0.299 + 0.144));
            float S;
            switch (table.sector[entry]) {
            case 0: S = float(redF * float(R) * wt + double(yellowF) * Y * rest); break;
            case 1: S = float(yellowF * Y * wt + double(greenF) * G * rest); break;
            case 2: S = float(greenF * float(G) * wt + double(cyanF) * C * rest); break;
            case 3: S = float(cyanF * C * wt + double(blueF) * B * rest); break;
            case 4: S = float(blueF * float(B) * wt + double(magentaF) * M * rest); break;
            case 5: S = float(magentaF * M * wt + double(redF) * R * rest); break;
            default: S = float(v); break;
            }
            const float sat = float(s) / 255.0f;
            const float V = (1.0f - sat) * float(v) + sat * S;
            const int g = truncByte(V);
            if (!tint) {
                out[x] = argbLimited(A, g, g, g);
                continue;
            }
            const quint32 t = ColorUtil::blendPixel(argb(A, g, g, g), colour, ColorUtil::Color, 100);
            out[x] = clampToAlpha(t);
        }
    });
}
