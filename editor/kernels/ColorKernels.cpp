/*
 * Recolours pixels through a matrix, lookup tables, a per-hue saturation table or a fixed hue.
 * Each kernel reads its settings from the band map, asks rowBand for its rows and writes them one
 * at a time; the matrix kernel can hand the work to the GPU instead. Pixels are 32-bit with alpha
 * on top, and pack caps each colour at its alpha, as premultiplied pixels require. Tables and side
 * images arrive as raw pointers in the map, so their owner has to keep them alive until the kernel
 * returns.
 */
#include "editor/kernels/ColorKernels.h"

#include "common/pickers/Lut.h"
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/LutKernels.h"

#include <QImage>

#include <algorithm>
#include <climits>

namespace {

using KernelRows::forEachRow;
using KernelRows::rowBand;

// Truncates toward zero and clamps; bounded before the conversion so that huge or NaN weights
// never reach an out-of-range int conversion.
inline int channel(float v)
{
    // Written so that NaN fails the first comparison and becomes 0. A value of 254.9 gives 254 and
    // 300 gives 255.
    return v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0;
}

// A percentage the pages may store as a double (a third of a slider): truncated toward zero,
// not rounded as QVariant's own int conversion does; NaN reads as 0.
int truncatedPercent(const QVariantMap& band, const char* key)
{
    // A key that is missing reads as 0. A third of a slider, 33.33, gives 33, and -0.5 gives 0.
    // Only NaN differs from itself, which is what the v == v test uses.
    const double v = band.value(QLatin1String(key)).toDouble();
    return v == v ? int(std::clamp(v, double(INT_MIN), double(INT_MAX))) : 0;
}

// Builds a pixel and caps its colours at alpha: a = 128 with r = 200 stores 128. The parts must
// lie in 0..255 already, since a negative or larger one would spill into its neighbours' bits.
inline quint32 pack(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8) |
           quint32(std::min(b, a));
}

// A side image handed over by pointer is used only when it covers the source, so a wrong size
// never sends a band's writes past its rows, and only when it shares its pixels with no other
// image: the bands write it at once, so none of them may detach it.
QImage* sideImage(const QVariantMap& band, const char* key, int depth, const FilterThreadWorkerReq* req)
{
    // A missing key yields a null pointer. The image stays the property of whoever put it in the
    // map.
    auto* image = static_cast<QImage*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
    if (!image || image->isNull() || image->depth() != depth || image->width() < req->srcWidth ||
        image->height() < req->srcHeight || !image->isDetached())
        return nullptr;
    return image;
}

// The saturation transform around the luminance weights 0.213, 0.715, 0.072: m = 1 keeps the
// pixel, m = 0 makes it grey.
inline quint32 saturate(quint32 p, float m)
{
    // The three weights add up to 1, so a grey pixel keeps its level but for truncation. For (200,
    // 100, 50) and m = 0 each channel is 42.6 + 71.5 + 3.6 = 117.7, stored as 117.
    const float n = 1.0f - m;
    const float r = float((p >> 16) & 0xff), g = float((p >> 8) & 0xff), b = float(p & 0xff);
    const int a = int(p >> 24);
    return pack(a, channel((0.213f * n + m) * r + 0.715f * n * g + 0.072f * n * b),
                channel(0.213f * n * r + (0.715f * n + m) * g + 0.072f * n * b),
                channel(0.213f * n * r + 0.715f * n * g + (0.072f * n + m) * b));
}

// The matrix's 20 floats go to the device as they are; the program picks the class's form.
void colorMatrixOnGpu(FilterThreadWorkerReq* req, const float m[4][5], int form, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("colormatrix.cl"), QStringLiteral("colormatrix"), w, h, 4, 1))
        return;
    runner.setImages(req->srcBits, req->dstBits, w, h);
    // Four rows of five floats lie next to each other in memory, so the address of the first one
    // is enough to pass the whole matrix.
    runner.defineExtraBuffer(0, 20 * sizeof(float), 0);
    runner.setExtraData(0, &m[0][0]);
    // Arguments are added one after another, and their order has to match the parameter list in
    // colormatrix.cl.
    runner.addSourceArg();
    runner.addDestArg();
    runner.addExtraArg(0, false);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addIntArg(form);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

} // namespace

int colorMatrixClass(const float m[4][5])
{
    // Grey needs an alpha row that passes alpha through and three identical colour rows that
    // ignore alpha. This is tested before the diagonal, so a matrix whose colour rows are all zero
    // counts as 2, not 0.
    bool grey = m[3][0] == 0.0f && m[3][1] == 0.0f && m[3][2] == 0.0f && m[3][3] == 1.0f && m[3][4] == 0.0f;
    for (int i = 0; i < 3 && grey; ++i)
        grey = m[i][3] == 0.0f && m[i][0] == m[0][0] && m[i][1] == m[0][1] && m[i][2] == m[0][2] &&
               m[i][4] == m[0][4];
    if (grey)
        return 2;
    // Columns 0 to 3 are the inputs red, green, blue and alpha, and column 4 is the offset. Any
    // weight off the diagonal mixes channels and needs the full form.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j && m[i][j] != 0.0f)
                return 3;
    return (m[0][4] == 0.0f && m[1][4] == 0.0f && m[2][4] == 0.0f && m[3][4] == 0.0f) ? 0 : 1;
}

void kernelColorMatrix(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const QVariant value = band.value(QStringLiteral("matrix"));
    // A value that is no ColorMatrix is replaced by a default-built one instead of stopping the
    // kernel.
    const ColorMatrix cm = value.canConvert<ColorMatrix>() ? value.value<ColorMatrix>() : ColorMatrix();
    const auto& m = cm.m;
    const int form = colorMatrixClass(m);
    // A GPU request ends here either way: when its images cannot be used there is no fall back to
    // the loops below.
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            colorMatrixOnGpu(req, m, form, worker);
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int width = KernelRows::rowWidth(req);
    // The cheaper classes drop only terms that are exactly zero.
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        // The form is the same for the whole picture, so the choice is made once per row, outside
        // the pixel loops.
        switch (form) {
        case 0:
            for (int x = 0; x < width; ++x) {
                // Scale only, with no mixing. The new alpha is computed first because pack caps
                // the new colours at it.
                const quint32 p = in[x];
                out[x] = pack(channel(m[3][3] * float(p >> 24)), channel(m[0][0] * float((p >> 16) & 0xff)),
                              channel(m[1][1] * float((p >> 8) & 0xff)), channel(m[2][2] * float(p & 0xff)));
            }
            break;
        case 1:
            for (int x = 0; x < width; ++x) {
                // As the plain scale, plus the offset, which counts in levels of 0..255: a scale
                // of 1 and an offset of 10 turn 100 into 110.
                const quint32 p = in[x];
                out[x] = pack(channel(m[3][3] * float(p >> 24) + m[3][4]),
                              channel(m[0][0] * float((p >> 16) & 0xff) + m[0][4]),
                              channel(m[1][1] * float((p >> 8) & 0xff) + m[1][4]),
                              channel(m[2][2] * float(p & 0xff) + m[2][4]));
            }
            break;
        case 2:
            for (int x = 0; x < width; ++x) {
                const quint32 p = in[x];
                // One sum serves all three channels, as the colour rows are equal. Float addition
                // depends on its order, so rearranging the terms could tip a value across a whole
                // number and change the truncated level.
                const int v = channel(float((p >> 8) & 0xff) * m[0][1] + float((p >> 16) & 0xff) * m[0][0] +
                                      float(p & 0xff) * m[0][2] + m[0][4]);
                out[x] = pack(int(p >> 24), v, v, v);
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const quint32 p = in[x];
                // Copies of all four inputs, since every output may depend on each of them.
                const float A = float(p >> 24), R = float((p >> 16) & 0xff), G = float((p >> 8) & 0xff),
                            B = float(p & 0xff);
                out[x] = pack(channel(m[3][0] * R + m[3][1] * G + m[3][2] * B + m[3][3] * A + m[3][4]),
                              channel(m[0][0] * R + m[0][1] * G + m[0][2] * B + m[0][3] * A + m[0][4]),
                              channel(m[1][0] * R + m[1][1] * G + m[1][2] * B + m[1][3] * A + m[1][4]),
                              channel(m[2][0] * R + m[2][1] * G + m[2][2] * B + m[2][3] * A + m[2][4]));
            }
            break;
        }
    });
}

void kernelColorBalance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // Without a table nothing is written at all, unlike kernelColorBalanceLut, which then copies
    // the rows.
    const auto* lut = static_cast<const Lut*>(qvariant_cast<void*>(band.value(QStringLiteral("lut"))));
    int start, end;
    if (!lut || !rowBand(req, band, &start, &end))
        return;
    const int width = KernelRows::rowWidth(req);
    // Built once per call, before the rows, and then only read by them.
    const LutRowTables tables(*lut);
    KernelRows::forEachSharedRow(req, start, end, std::min(req->srcHeight, req->dstHeight), worker,
                                 [&](int, const quint32* in, quint32* out) { tables.mapRow(in, out, width); });
}

void kernelColorBalanceLut(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    // This table is separate from the "lut" key that kernelColorBalance reads.
    const auto* lut = static_cast<const Lut*>(qvariant_cast<void*>(band.value(QStringLiteral("lutRgb"))));
    const bool keepLuminance = band.value(QStringLiteral("preserve_luminosity")).toBool();
    const int width = KernelRows::rowWidth(req);
    // No table, or one that changes nothing: the pixels are copied as they are, without passing
    // through pack.
    if (!lut || lut->isIdentity()) {
        forEachRow(req, start, end, worker,
                   [&](int, const quint32* in, quint32* out) { std::copy(in, in + width, out); });
        return;
    }
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            int nr = lut->red[r], ng = lut->green[g], nb = lut->blue[b];
            // The luminance comes from the pixel before the tables were applied, so the tables
            // shift the colour while the brightness is steered back to the source's.
            if (keepLuminance)
                ColorUtil::setLum(nr, ng, nb, ColorUtil::luminance(r, g, b));
            out[x] = pack(int(p >> 24), nr, ng, nb);
        }
    });
}

// Changes saturation by hue: the table holds one value per hue, with 0 leaving a pixel as it is
// and -1 making it grey. On the way it can fill a second picture at the outer saturation and mark
// the touched pixels in a mask.
void kernelColorEmphasis(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* table = static_cast<const double*>(qvariant_cast<void*>(band.value(QStringLiteral("saturationTable"))));
    int start, end;
    if (!table || !rowBand(req, band, &start, &end))
        return;
    const double saturationIn = band.value(QStringLiteral("saturationIn")).toReal();
    const double saturationOut = band.value(QStringLiteral("saturationOut")).toReal();
    const bool inAll = band.value(QStringLiteral("saturationInAll")).toBool();
    // Both side images are optional. One that sideImage rejects is null, and the main output is
    // then still produced.
    QImage* second = sideImage(band, "maskSourcePtr", 32, req);
    QImage* mask = sideImage(band, "maskBitmapPtr", 8, req);
    const float outFactor = float(saturationOut + 1.0);
    const int width = KernelRows::rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        auto* secondRow = reinterpret_cast<quint32*>(KernelRows::maskRow(second, y));
        uchar* maskRow = KernelRows::maskRow(mask, y);
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int k = ColorUtil::hue((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            // A negative hue means a grey pixel. It has no table entry and no colour to
            // strengthen, so it is copied, and the mask is left alone.
            if (k < 0) {
                out[x] = p;
                if (secondRow)
                    secondRow[x] = p;
                continue;
            }
            // inAll replaces the table's value for the main picture only; the mask test below
            // still looks at the table.
            const double s = inAll ? saturationIn : table[k];
            out[x] = saturate(p, float(s + 1.0));
            if (secondRow)
                secondRow[x] = saturate(p, outFactor);
            // Marks hues whose table value differs from the outer one. Other mask bytes are not
            // cleared, so the mask has to arrive with the content they should keep.
            if (maskRow && table[k] != saturationOut)
                maskRow[x] = 255;
        }
    });
}

// Gives each pixel the chosen hue while keeping its own HSL lightness, then mixes the result with
// the source by the amount.
void kernelColorize(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int hue = band.value(QStringLiteral("hue")).toInt() % 360;
    const int saturation = truncatedPercent(band, "saturation");
    const int amount = truncatedPercent(band, "amount");
    const int width = KernelRows::rowWidth(req);
    // At 0 or below nothing of the new colour would show, so the HSL round trip is skipped and the
    // rows are copied.
    if (amount <= 0) {
        forEachRow(req, start, end, worker,
                   [&](int, const quint32* in, quint32* out) { std::copy(in, in + width, out); });
        return;
    }
    // Bounded only where the product would leave the int range.
    const int fixedSaturation =
        saturation == -1 ? -1 : std::clamp(saturation, -INT_MAX / 255, INT_MAX / 255) * 255 / 100;
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            int h, s, l;
            ColorUtil::rgbToHsl(r, g, b, &h, &s, &l);
            int nr, ng, nb;
            ColorUtil::hslToRgb(hue, fixedSaturation == -1 ? s : fixedSaturation, l, &nr, &ng, &nb);
            // Whole-number mix, divided once at the end: amount 50 with 200 over 101 gives 15050 /
            // 100 = 150. From 100 upward the new colour is used unmixed.
            if (amount < 100) {
                nr = (amount * nr + (100 - amount) * r) / 100;
                ng = (amount * ng + (100 - amount) * g) / 100;
                nb = (amount * nb + (100 - amount) * b) / 100;
            }
            out[x] = pack(int(p >> 24), nr, ng, nb);
        }
    });
}
