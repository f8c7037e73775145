#include "raw/RawKernelDevelopment.h"

#include "image/DecodeLimits.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"
#include "raw/BadPixelMap.h"
#include "raw/FloatRowTable.h"
#include "raw/RawImage.h"
#include "raw/color/ICCStore.h"
#include "raw/color/LookupTable.h"
#include "raw/image/Imagefloat.h"
#include "raw/image/LabImage.h"
#include "raw/kernels/ConversionKernels.h"
#include "raw/kernels/FastDemosaicKernels.h"
#include "raw/kernels/RawKernelRegistry.h"
#include "raw/kernels/RawKernelTable.h"
#include "raw/kernels/RgbProcKernels.h"
#include "raw/kernels/ScaleColorKernels.h"
#include "raw/pipeline/Ciecam.h"
#include "raw/pipeline/ProcessingParams.h"
#include "raw/pipeline/ToneCurve.h"

#include <libraw/libraw.h>

#include <QMutex>

#include <algorithm>
#include <array>
#include <atomic>
#include <new>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using RawKernelArgs::voidPointer;

constexpr int kBord = 5;
constexpr float kWhite = 65535.f;
// RgbProc's tile height: it runs every tile row that starts in its band.
constexpr int kRgbProcTile = 112;

// Whether the kernels serve the sensor layout: a two-column colour-filter pattern of three
// colours.
bool isBayer(const libraw_iparams_t& id)
{
    return id.colors == 3 && id.filters >= 1000;
}

// A 6 x 6 colour pattern of three colours.
bool isXtrans(const libraw_iparams_t& id)
{
    return id.colors == 3 && id.filters == 9;
}

// The sensor pattern as a clean word over the three colours (a fourth colour of an RGBG
// pattern is its second green), or 0 when the pattern lacks one of red, green and blue.
unsigned bayerWord(const libraw_iparams_t& id, bool* evenGreenIsFourth)
{
    unsigned word = 0;
    bool seen[3] = {false, false, false};
    *evenGreenIsFourth = false;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 2; ++col) {
            int c = RawKernelArgs::fc(id.filters, row, col);
            if (c == 3) {
                if (row % 2 == 0)
                    *evenGreenIsFourth = true;
                c = 1;
            }
            seen[c] = true;
            word |= unsigned(c) << (4 * row + 2 * col);
        }
    }
    return seen[0] && seen[1] && seen[2] ? word : 0;
}

struct Levels {
    float black[4];  // by slot: red, green, blue, greens of even rows
    float mul[4];
    // Black of a larger repeat pattern, subtracted while the data is read; empty for none.
    int patternRows = 0, patternCols = 0;
    std::vector<float> pattern;

    // The pattern's row for a frame row (negative in the top margin); null without a pattern.
    const float* patternRow(int row) const
    {
        if (pattern.empty())
            return nullptr;
        const int r = (row % patternRows + patternRows) % patternRows;
        return pattern.data() + size_t(r) * size_t(patternCols);
    }
};

bool levels(const libraw_colordata_t& color, bool evenGreenIsFourth, bool mono, Levels* out)
{
    float base = float(color.black);
    const unsigned pr = color.cblack[4], pc = color.cblack[5];
    if (pr && pc) {
        if (quint64(pr) * pc > quint64(LIBRAW_CBLACK_SIZE - 6))
            return false;
        if (pr * pc == 1) {
            base += float(color.cblack[6]);
        } else {
            out->patternRows = int(pr);
            out->patternCols = int(pc);
            out->pattern.assign(color.cblack + 6, color.cblack + 6 + pr * pc);
        }
    }
    const int evenGreen = evenGreenIsFourth ? 3 : 1;
    const int source[4] = {0, 1, 2, evenGreen};
    for (int s = 0; s < 4; ++s)
        out->black[s] = base + float(color.cblack[mono ? 0 : source[s]]);
    if (mono) {
        // One colour: no white balance, every slot alike.
        const float range = float(color.maximum) - out->black[0];
        if (!(range > 0.f))
            return false;
        for (float& m : out->mul)
            m = kWhite / range;
        return true;
    }

    // Camera white balance where the file has one, else the daylight multipliers.
    float mul[4];
    const bool camera = color.cam_mul[0] > 0.f && color.cam_mul[1] > 0.f && color.cam_mul[2] > 0.f;
    for (int c = 0; c < 4; ++c)
        mul[c] = camera ? color.cam_mul[c] : color.pre_mul[c];
    if (!(mul[3] > 0.f))
        mul[3] = mul[1];
    const float smallest = std::min({mul[0], mul[1], mul[2], mul[3]});
    const float range = float(color.maximum) - out->black[1];
    if (!(smallest > 0.f) || !std::isfinite(smallest) || !(range > 0.f))
        return false;
    for (int s = 0; s < 4; ++s) {
        const float m = mul[source[s]] / smallest;
        if (!std::isfinite(m) || m > 64.f)
            return false;
        out->mul[s] = m * kWhite / range;
    }
    return true;
}

// The colour tables of a neutral development: no highlight compression, no shadows, no curve.
struct NeutralCurves {
    NeutralCurves()
    {
        highlights.allocate(65536, LookupTable::ClipBelow | LookupTable::ClipAbove);
        highlights.fill(1.0f);
        shadows.allocate(65536, LookupTable::ClipBelow | LookupTable::ClipAbove);
        shadows.fill(1.0f);
        tone.allocate(65536, 0);
        tone.makeIdentity();
    }
    LookupTable highlights, shadows, tone;
};

const NeutralCurves& neutralCurves()
{
    static const NeutralCurves curves;
    return curves;
}

// The sRGB transfer curve on 0..1 and its inverse.
double srgbEncode(double x)
{
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double srgbDecode(double t)
{
    return t <= 0.04045 ? t / 12.92 : std::pow((t + 0.055) / 1.055, 2.4);
}

// How steep the engine's tone curve is at the picture's middle tone.
constexpr double kToneContrast = 1.1;

// The median bin of 65536 counts; false when they count nothing.
bool histogramMedian(const quint32* counts, int* median)
{
    quint64 total = 0;
    for (int i = 0; i < 65536; ++i)
        total += counts[i];
    if (total == 0)
        return false;
    quint64 below = 0;
    int m = 0;
    while (m < 65535 && (below += counts[m]) * 2 < total)
        ++m;
    *median = m;
    return true;
}

// The curve's 65536 values for a pivot.
void makeToneCurveValues(double pivot, std::vector<float>& values)
{
    static const std::vector<double> encoded = [] {
        std::vector<double> v(65536);
        for (int i = 0; i < 65536; ++i)
            v[size_t(i)] = srgbEncode(i / 65535.0);
        return v;
    }();
    values.resize(65536);
    for (int i = 0; i < 65536; ++i) {
        const double t = encoded[size_t(i)];
        const double s = t <= pivot ? pivot * std::pow(t / pivot, kToneContrast)
                                    : 1.0 - (1.0 - pivot) * std::pow((1.0 - t) / (1.0 - pivot), kToneContrast);
        values[size_t(i)] = float(65535.0 * srgbDecode(s));
    }
}

// The engine's tone curve for a picture whose luminance histogram (65536 bins) is given: a
// gentle S on the sRGB-encoded scale through the picture's median luminance, which it keeps,
// so the picture gains contrast without being brightened or darkened as a whole; black and
// white stay where they are. Empty when the histogram counts nothing.
void automaticToneCurve(const LookupTableCounts& histogram, ToneCurve* curve)
{
    if (histogram.getSize() != 65536)
        return;
    // All 65536 bins are there: read as they are, without the clamping lookup.
    int median = 0;
    if (!histogramMedian(histogram.data(), &median))
        return;
    const double pivot = std::min(0.9, std::max(0.1, srgbEncode(median / 65535.0)));
    LookupTable& lut = curve->lutToneCurve;
    lut.allocate(65536, LookupTable::ClipBelow | LookupTable::ClipAbove, false);
    // The curve depends on the pivot alone (one for all dark pictures, one for all bright ones):
    // the last two made on this thread are kept, since a file's thumbnail (developed at half
    // size, with a median of its own) and its full development come one after the other, and
    // the pictures of one shoot mostly share them. Three powers for each of 65536 entries cost
    // more than developing a small picture.
    struct KeptCurve {
        double pivot = -1.0;
        std::vector<float> values;
    };
    thread_local KeptCurve kept[2];
    if (kept[0].pivot != pivot) {
        // The other one becomes the newest; it is made anew unless it is this pivot's.
        std::swap(kept[0], kept[1]);
        if (kept[0].pivot != pivot) {
            makeToneCurveValues(pivot, kept[0].values);
            kept[0].pivot = pivot;
        }
    }
    std::copy(kept[0].values.begin(), kept[0].values.end(), lut.data());
}

// The camera's colour matrix (camera to linear sRGB, white balanced) taken on to the working
// space through XYZ: the working space's inverse times sRGB's matrix times rgbCam.
void cameraToWorking(const float (&rgbCam)[3][3], const QString& workingProfile, double (&out)[9])
{
    const ICCStore* store = ICCStore::getInstance();
    const Matrix3x3& xyzFromSrgb = store->workingSpaceMatrix(QStringLiteral("sRGB"));
    const Matrix3x3& workingFromXyz = store->workingSpaceInverseMatrix(workingProfile);
    double xyzCam[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            xyzCam[i][j] = 0.0;
            for (int k = 0; k < 3; ++k)
                xyzCam[i][j] += xyzFromSrgb[size_t(i)][size_t(k)] * double(rgbCam[k][j]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double v = 0.0;
            for (int k = 0; k < 3; ++k)
                v += workingFromXyz[size_t(i)][size_t(k)] * xyzCam[k][j];
            out[3 * i + j] = v;
        }
    }
}

// The levelled camera picture to 8-bit sRGB: the camera matrix to the working space
// ("ColorspaceConvolveMatrix"), the colour processing to Lab ("RgbProc", neutral but for the
// engine's tone curve when `settings` ask for it), Lab to sRGB ("Lab2Rgb") and the opaque
// pixels ("Image8toQImage"). Each row goes through all four while it is still in the caches:
// the rows are cut into RgbProc's tile rows, and each band of the pool runs the kernels one
// tile row after the other into a Lab window and 8-bit rows of that height, so no full-size
// Lab image is made. The tone curve needs the histogram of the whole working image first
// ("GetHistogram"), so with it the matrix runs over the whole picture beforehand. With
// `clipWhite` each camera sample is first held at white. `camera` is consumed. The picture is
// made in `reuse` (a block of width * height floats to be freed with std::free) when given, so
// no fresh memory is touched; it is freed on every road.
QImage developToSrgb(Imagefloat& camera, const float (&rgbCam)[3][3], bool clipWhite,
                     const RAW::KernelDevelopmentSettings& settings, float* reuse = nullptr)
{
    const int width = camera.width, height = camera.height;
    QImage image = reuse ? QImage(reinterpret_cast<uchar*>(reuse), width, height, width * 4, QImage::Format_RGB32,
                                  [](void* block) { std::free(block); }, reuse)
                         : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const ProcessingParams defaults;
    const ProcessingParams& params = settings.params ? *settings.params : defaults;
    double matrix[9];
    cameraToWorking(rgbCam, params.icm.workingProfile, matrix);
    for (double v : matrix) {
        if (!std::isfinite(v))
            return QImage();
    }
    const Matrix3x3& srgbFromXyz = ICCStore::getInstance()->workingSpaceInverseMatrix(QStringLiteral("sRGB"));
    double toSrgb[9];
    for (int i = 0; i < 9; ++i)
        toSrgb[i] = srgbFromXyz[size_t(i / 3)][size_t(i % 3)];
    const NeutralCurves& curves = neutralCurves();

    const QVariantMap convolve = {{QStringLiteral("width"), width},
                                  {QStringLiteral("image"), voidPointer(&camera)},
                                  {QStringLiteral("mat"), voidPointer(matrix)}};
    QVariantMap process = {{QStringLiteral("width"), width},
                                 {QStringLiteral("height"), height},
                                 {QStringLiteral("working"), voidPointer(&camera)},
                                 {QStringLiteral("hltonecurve"), voidPointer(&curves.highlights)},
                                 {QStringLiteral("shtonecurve"), voidPointer(&curves.shadows)},
                                 {QStringLiteral("tonecurve"), voidPointer(&curves.tone)},
                                 {QStringLiteral("params"), voidPointer(&params)},
                                 {QStringLiteral("exp_scale"), 1.0},
                                 {QStringLiteral("comp"), 0.0},
                                 {QStringLiteral("hlrange"), 65536.0},
                                 {QStringLiteral("sat"), 0}};
    const QVariantMap toRgb = {{QStringLiteral("width"), width},
                               {QStringLiteral("height"), height},
                               {QStringLiteral("rgb_xyz"), voidPointer(toSrgb)}};
    const auto clipRows = [&camera, width](int top, int bottom) {
        for (int row = top; row < bottom; ++row) {
            for (float* p : {camera.r[row], camera.g[row], camera.b[row]}) {
                for (int col = 0; col < width; ++col)
                    p[col] = std::min(p[col], kWhite);
            }
        }
    };

    // The "tonecurve" step: the working image's luminance counted, the curve made from it.
    ToneCurve toneCurve;
    PerceptualToneCurveState perceptual;
    if (settings.toneCurve) {
        ThreadUtil::runBands(height, [&](int start, int end) {
            if (clipWhite)
                clipRows(start, end);
            QVariantMap band = convolve;
            band.insert(QStringLiteral("startN"), start);
            band.insert(QStringLiteral("endN"), end);
            ImageThreadWorkerReq request;
            kernelColorspaceConvolveMatrix(&request, &band, nullptr);
        });
        const Matrix3x3& toXyz = ICCStore::getInstance()->workingSpaceMatrix(params.icm.workingProfile);
        const float lumimulf[3] = {float(toXyz[1][0]), float(toXyz[1][1]), float(toXyz[1][2])};
        LookupTableCounts histogram(65536, 0);
        const QVariantMap count = {{QStringLiteral("width"), width},
                                   {QStringLiteral("height"), height},
                                   {QStringLiteral("image"), voidPointer(&camera)},
                                   {QStringLiteral("lumimulf"), voidPointer(lumimulf)},
                                   {QStringLiteral("lut"), voidPointer(&histogram)}};
        ThreadUtil::runImageKernel(QStringLiteral("GetHistogram"), count, height);
        automaticToneCurve(histogram, &toneCurve);
        if (!toneCurve.isEmpty()) {
            process.insert(QStringLiteral("customToneCurve1"), voidPointer(&toneCurve));
            process.insert(QStringLiteral("ptc1ApplyState"), voidPointer(&perceptual));
        }
    }
    const bool converted = settings.toneCurve;

    const int tileRows = (height + kRgbProcTile - 1) / kRgbProcTile;
    std::atomic<bool> failed{false};
    ThreadUtil::runBands(tileRows, [&](int first, int last) {
        LabImage lab;
        std::vector<quint8> rows8;
        try {
            rows8.resize(size_t(kRgbProcTile) * size_t(width) * 3);
        } catch (const std::bad_alloc&) {
            failed = true;
            return;
        }
        if (!lab.allocateWindow(width, height, kRgbProcTile)) {
            failed = true;
            return;
        }
        ImageThreadWorkerReq request;
        for (int t = first; t < last; ++t) {
            const int top = t * kRgbProcTile, bottom = std::min(top + kRgbProcTile, height);
            QVariantMap band;
            if (!converted) {
                if (clipWhite)
                    clipRows(top, bottom);
                band = convolve;
                band.insert(QStringLiteral("startN"), top);
                band.insert(QStringLiteral("endN"), bottom);
                kernelColorspaceConvolveMatrix(&request, &band, nullptr);
            }

            // The tile row starts on a multiple of the tile height, so RgbProc runs exactly it.
            band = process;
            band.insert(QStringLiteral("lab"), voidPointer(&lab));
            band.insert(QStringLiteral("startN"), top);
            band.insert(QStringLiteral("endN"), bottom);
            kernelRgbProc(&request, &band, nullptr);

            // The window's rows of this tile row lie back to back from its first.
            band = toRgb;
            band.insert(QStringLiteral("lab_l"), voidPointer(lab.L[top]));
            band.insert(QStringLiteral("lab_a"), voidPointer(lab.a[top]));
            band.insert(QStringLiteral("lab_b"), voidPointer(lab.b[top]));
            band.insert(QStringLiteral("dst"), voidPointer(rows8.data()));
            band.insert(QStringLiteral("startN"), 0);
            band.insert(QStringLiteral("endN"), bottom - top);
            kernelLab2Rgb(&request, &band, nullptr);

            band.clear();
            band.insert(QStringLiteral("width"), width);
            band.insert(QStringLiteral("height"), bottom - top);
            band.insert(QStringLiteral("src"), voidPointer(rows8.data()));
            band.insert(QStringLiteral("dst"), voidPointer(image.scanLine(top)));
            band.insert(QStringLiteral("startN"), 0);
            band.insert(QStringLiteral("endN"), bottom - top);
            kernelImage8toQImage(&request, &band, nullptr);
        }
    });
    if (failed)
        return QImage();
    return image;
}

// The "hotdead" step on the scaled frame: "Median9" takes each photosite's distance from the
// median of the same-colour photosites two apart, "FindHotDead" marks those far beyond their
// neighbours' distances, and each marked one is rebuilt as the mean of the unmarked ones of
// that ring. Two apart is the same colour on two-column patterns and on monochrome sensors, the
// frames this serves. False when the memory is not there.
bool rebuildHotDead(FloatRowTable& frame, const ProcessingParams::RawParams& settings)
{
    const int width = frame.width(), height = frame.height();
    // Zeroed: "Median9" leaves the two outermost rows and columns alone.
    std::vector<float> deviation;
    try {
        deviation.assign(size_t(width) * size_t(height), 0.f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    QVariantMap median;
    median.insert(QStringLiteral("width"), width);
    median.insert(QStringLiteral("height"), height);
    median.insert(QStringLiteral("src"), voidPointer(frame.data()));
    median.insert(QStringLiteral("dst"), voidPointer(deviation.data()));
    RawKernels::run(QStringLiteral("Median9"), median, height);

    BadPixelMap map(width, height);
    int found = 0;
    QVariantMap find;
    find.insert(QStringLiteral("width"), width);
    find.insert(QStringLiteral("height"), height);
    find.insert(QStringLiteral("src"), voidPointer(deviation.data()));
    find.insert(QStringLiteral("dst"), voidPointer(&map));
    find.insert(QStringLiteral("findHotPixels"), settings.hotPixelFilter);
    find.insert(QStringLiteral("findDeadPixels"), settings.deadPixelFilter);
    find.insert(QStringLiteral("varthresh"), float((settings.hotDeadPixelThreshold / 100.0 * 20.0 + 1.0) / 24.0));
    find.insert(QStringLiteral("counter"), voidPointer(&found));
    RawKernels::run(QStringLiteral("FindHotDead"), find, height);
    if (found == 0)
        return true;

    // Only marked photosites change and none of them is read, so the bands share the frame.
    ThreadUtil::runBands(height, [&](int start, int end) {
        for (int row = start; row < end; ++row) {
            const quint32* words = map.words() + size_t(row) * size_t(map.wordsPerRow());
            for (int w = 0; w < map.wordsPerRow(); ++w) {
                for (quint32 bits = words[w]; bits; bits &= bits - 1) {
                    const int col = 32 * w + __builtin_ctz(bits);
                    float sum = 0.f;
                    int n = 0;
                    for (int dr = -2; dr <= 2; dr += 2) {
                        for (int dc = -2; dc <= 2; dc += 2) {
                            const int r = row + dr, c = col + dc;
                            if ((dr || dc) && r >= 0 && r < height && c >= 0 && c < width && !map.isSet(r, c)) {
                                sum += frame.row(r)[c];
                                ++n;
                            }
                        }
                    }
                    if (n)
                        frame.row(row)[col] = sum / float(n);
                }
            }
        }
    });
    return true;
}

// The raw rows, pattern black taken off, into `frame` (width x height floats) and on through
// the colour scaling kernel `scale` band by band while the rows are in the caches.
// rawRow(row, scratch) gives the raw values of a picture row.
template <typename RawRow>
void scaleFrame(FloatRowTable& frame, const QVariantMap& scale, const Levels& lv, RawKernelBody kernel, RawRow rawRow)
{
    const int W = frame.width(), H = frame.height();
    QMutex merge;
    ThreadUtil::runBands(H, [&](int start, int end) {
        std::vector<ushort> scratch;
        for (int row = start; row < end; ++row) {
            const ushort* in = rawRow(row, scratch);
            float* out = frame.row(row);
            if (lv.pattern.empty()) {
                for (int col = 0; col < W; ++col)
                    out[col] = float(in[col]);
            } else {
                const float* pr = lv.patternRow(row);
                for (int col = 0; col < W; ++col)
                    out[col] = float(in[col]) - pr[col % lv.patternCols];
            }
        }
        QVariantMap band = scale;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        kernel(band, &merge);
    });
}

// The map of a colour scaling kernel over a whole width x height frame.
QVariantMap scaleMap(FloatRowTable& frame, Levels& lv, float* chmax)
{
    QVariantMap scale;
    scale.insert(QStringLiteral("width"), frame.width());
    scale.insert(QStringLiteral("height"), frame.height());
    scale.insert(QStringLiteral("winx"), 0);
    scale.insert(QStringLiteral("winy"), 0);
    scale.insert(QStringLiteral("winw"), frame.width());
    scale.insert(QStringLiteral("winh"), frame.height());
    scale.insert(QStringLiteral("cblacksom"), voidPointer(lv.black));
    scale.insert(QStringLiteral("scale_mul"), voidPointer(lv.mul));
    scale.insert(QStringLiteral("chmax"), voidPointer(chmax));
    scale.insert(QStringLiteral("src"), voidPointer(frame.data()));
    scale.insert(QStringLiteral("dst"), voidPointer(frame.data()));
    return scale;
}

// The scaled two-column frame demosaiced into `camera` ("FastDemosaicPreprocess" and
// "FastDemosaic"; "NoDemosaic" in black and white for monochrome sensors).
void demosaicFrame(const FloatRowTable& frame, unsigned filters, bool mono, Imagefloat& camera)
{
    const int W = frame.width(), H = frame.height();
    QVariantMap demosaic;
    demosaic.insert(QStringLiteral("width"), W);
    demosaic.insert(QStringLiteral("height"), H);
    demosaic.insert(QStringLiteral("filters"), int(filters));
    demosaic.insert(QStringLiteral("src"), voidPointer(frame.data()));
    // Each plane's rows lie back to back, as the demosaic writes them.
    demosaic.insert(QStringLiteral("red"), voidPointer(camera.r[0]));
    demosaic.insert(QStringLiteral("green"), voidPointer(camera.g[0]));
    demosaic.insert(QStringLiteral("blue"), voidPointer(camera.b[0]));
    if (mono) {
        demosaic.insert(QStringLiteral("bw"), true);
        RawKernels::run(QStringLiteral("NoDemosaic"), demosaic, H);
    } else if (W < 4 * kBord || H < 4 * kBord) {
        // Too small for tiles: every sample by the border rule.
        demosaic.insert(QStringLiteral("bord"), H);
        RawKernels::fillDemosaicBorderRows(demosaic);
    } else {
        demosaic.insert(QStringLiteral("bord"), kBord);
        demosaic.insert(QStringLiteral("clip_pt"), 4.f * kWhite);
        std::vector<int> index(size_t(RawKernels::fastDemosaicTileRows(H, kBord, nullptr, 0)));
        const int count = RawKernels::fastDemosaicTileRows(H, kBord, index.data(), int(index.size()));
        demosaic.insert(QStringLiteral("count"), count);
        demosaic.insert(QStringLiteral("index"), voidPointer(index.data()));
        RawKernels::run(QStringLiteral("FastDemosaicPreprocess"), demosaic, H);
        RawKernels::fillDemosaicBorderRows(demosaic);
        RawKernels::run(QStringLiteral("FastDemosaic"), demosaic, count);
    }
}

// The camera picture placed upright for LibRaw's orientation (3 a half turn, 5 a quarter turn
// anticlockwise, 6 one clockwise) and, on sensors whose pixels are twice as tall as wide,
// with its rows doubled ("TranslineOneColor", which also blends the blown highlights), then
// developed. `reuse` as for developToSrgb; a doubled picture is larger than it, so it is freed.
QImage developPlaced(Imagefloat& picture, int flip, bool d1x, const float (&m)[3][3], bool clipWhite,
                     const RAW::KernelDevelopmentSettings& settings, float* reuse = nullptr)
{
    const int tran = flip == 6 ? 1 : flip == 3 ? 2 : flip == 5 ? 3 : 0;
    const int W = picture.width, H = picture.height;
    // The doubled-row placement interpolates from three lines back.
    d1x = d1x && H >= 3;
    const int along = d1x ? 2 * H : H;
    Imagefloat placed;
    if (d1x && reuse) {
        std::free(reuse);
        reuse = nullptr;
    }
    if (!placed.allocate(tran & 1 ? along : W, tran & 1 ? W : along, Imagefloat::Uninitialised)) {
        std::free(reuse);
        return QImage();
    }
    const float clip[3] = {kWhite, kWhite, kWhite};
    QVariantMap line;
    line.insert(QStringLiteral("imwidth"), W);
    line.insert(QStringLiteral("imheight"), H);
    // Each plane's rows lie back to back.
    line.insert(QStringLiteral("red"), voidPointer(picture.r[0]));
    line.insert(QStringLiteral("green"), voidPointer(picture.g[0]));
    line.insert(QStringLiteral("blue"), voidPointer(picture.b[0]));
    line.insert(QStringLiteral("width"), W);
    line.insert(QStringLiteral("height"), H);
    line.insert(QStringLiteral("image"), voidPointer(&placed));
    line.insert(QStringLiteral("skip"), 1);
    line.insert(QStringLiteral("maxx"), W);
    line.insert(QStringLiteral("maxy"), H);
    line.insert(QStringLiteral("rm"), 1.f);
    line.insert(QStringLiteral("gm"), 1.f);
    line.insert(QStringLiteral("bm"), 1.f);
    line.insert(QStringLiteral("hlmax"), voidPointer(clip));
    line.insert(QStringLiteral("tran"), tran);
    line.insert(QStringLiteral("d1x"), d1x);
    // Doubled rows read rows written before them: one band, in ascending order.
    RawKernels::run(QStringLiteral("TranslineOneColor"), line, d1x ? 1 : H);
    picture.allocate(0, 0);
    return developToSrgb(placed, m, clipWhite, settings, reuse);
}

// The work image's index of a frame row or column `v` (`size` long) one off the frame: the
// row or column before and after the frame are taken from six photosites inwards, where the
// 6 x 6 colours repeat.
int xtransInside(int v, int size)
{
    return v < 0 ? v + 6 : v >= size ? v - 6 : v;
}

// A levelled work image of a 6 x 6 pattern (`table`, six rows of six colour indices, by frame
// row and column) to the picture: every reduce-th photosite of every reduce-th row with the
// colours it lacks from its 3 x 3 neighbourhood ("LoadRawXtrans"). The kernel samples its work
// image from the second row and column on, so the work image is the W x H frame with a row and
// a column more on each side (xtransInside): the picture keeps the frame's size.
QImage loadXtrans(std::vector<quint16>& work, int W, int H, const int* table, int reduce, const float (&m)[3][3],
                  int flip, const RAW::KernelDevelopmentSettings& settings, float* reuse)
{
    const int workW = W + 2, workH = H + 2;
    // The kernel reads the table by the work image's rows and columns, one off the frame's.
    int shifted[36];
    for (int k = 0; k < 36; ++k)
        shifted[k] = table[((k / 6 + 5) % 6) * 6 + (k % 6 + 5) % 6];
    const int tmpw = W / reduce, tmph = H / reduce;
    Imagefloat picture(tmpw, tmph);
    if (picture.isNull()) {
        std::free(reuse);
        return QImage();
    }
    auto* pixels = reinterpret_cast<quint16(*)[4]>(work.data());
    QVariantMap load;
    load.insert(QStringLiteral("width"), workW);
    load.insert(QStringLiteral("height"), workH);
    load.insert(QStringLiteral("tmpw"), tmpw);
    load.insert(QStringLiteral("tmph"), tmph);
    load.insert(QStringLiteral("vskip"), reduce);
    load.insert(QStringLiteral("hskip"), reduce);
    load.insert(QStringLiteral("xtrans"), voidPointer(shifted));
    load.insert(QStringLiteral("image"), voidPointer(&pixels));
    load.insert(QStringLiteral("tmpImg"), voidPointer(&picture));
    RawKernels::run(QStringLiteral("LoadRawXtrans"), load, tmph);
    work = std::vector<quint16>();
    return developPlaced(picture, flip, false, m, false, settings, reuse);
}

// A scaled frame of a 6 x 6 pattern to the picture through loadXtrans.
QImage developXtrans(FloatRowTable& frame, const int* table, int reduce, const float (&m)[3][3], int flip,
                     const RAW::KernelDevelopmentSettings& settings)
{
    const int W = frame.width(), H = frame.height(), workW = W + 2, workH = H + 2;
    std::vector<quint16> work;
    try {
        work.assign(size_t(workW) * size_t(workH) * 4, 0);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    ThreadUtil::runBands(workH, [&](int start, int end) {
        for (int workRow = start; workRow < end; ++workRow) {
            const int row = xtransInside(workRow - 1, H);
            const float* in = frame.row(row);
            quint16* out = work.data() + size_t(workRow) * size_t(workW) * 4;
            for (int workCol = 0; workCol < workW; ++workCol) {
                const int col = xtransInside(workCol - 1, W);
                const float v = std::min(std::max(in[col], 0.f), kWhite);
                out[size_t(workCol) * 4 + size_t(table[(row % 6) * 6 + col % 6])] = quint16(v + 0.5f);
            }
        }
    });
    // At full size the picture has the frame's pixel count: its block becomes the picture.
    float* reuse = reduce == 1 ? frame.release() : nullptr;
    return loadXtrans(work, W, H, table, reduce, m, flip, settings, reuse);
}

// A picture of a sensor on a 45° grid, as the frame `diamond` holds it, turned upright into
// `out` ("LoadRawFuji"): the sensor's diagonal is `diagonal` rows of the frame. False when the
// picture would be empty or its memory is not there.
bool uprightFuji(const Imagefloat& diamond, int diagonal, Imagefloat& out)
{
    const double step = std::sqrt(0.5);
    const QSize size = RAW::uprightDiagonalSize(diamond.height, diagonal);
    const int wide = size.width(), high = size.height();
    if (wide < 1 || high < 1 || !out.allocate(wide, high))
        return false;
    QVariantMap turn;
    turn.insert(QStringLiteral("width"), wide);
    turn.insert(QStringLiteral("tmpw"), diamond.width);
    turn.insert(QStringLiteral("tmph"), diamond.height);
    turn.insert(QStringLiteral("fw"), diagonal);
    turn.insert(QStringLiteral("step"), step);
    turn.insert(QStringLiteral("tmpImg"), voidPointer(&diamond));
    turn.insert(QStringLiteral("fImg"), voidPointer(&out));
    RawKernels::run(QStringLiteral("LoadRawFuji"), turn, high);
    return true;
}

// The camera-to-sRGB matrix the kernels' development applies (the unit matrix for one colour);
// false when the file's matrix holds anything but numbers.
bool cameraMatrix(const libraw_colordata_t& color, bool mono, float (&m)[3][3])
{
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            m[k][c] = mono ? float(k == c) : color.rgb_cam[k][c];
            if (!std::isfinite(m[k][c]))
                return false;
        }
    }
    return true;
}

// Sensors that record every colour at every photosite (linear raw files), on the quick road:
// the frame with its margins copied into a four-channel work image, levelled there in place
// ("ScaleRawExtra"), then every reduce-th pixel of every reduce-th row ("LoadRawExtra").
QImage developFullColour(LibRaw& p, int reduce, const RAW::KernelDevelopmentSettings& settings)
{
    const libraw_image_sizes_t& s = p.imgdata.sizes;
    const libraw_rawdata_t& rd = p.imgdata.rawdata;
    const int channels = rd.color4_image ? 4 : rd.color3_image ? 3 : 0;
    const int W = s.width, H = s.height, RW = s.raw_width;
    const int top = s.top_margin, left = s.left_margin;
    if (!channels || IMG::exceedsDecodeLimit(W, H) || IMG::exceedsDecodeLimit(RW, s.raw_height)
        || s.raw_pitch < 2u * unsigned(channels) * unsigned(RW) || top + H > int(s.raw_height) || left + W > RW)
        return QImage();
    const int tmpw = (W - 2) / reduce, tmph = (H - 2) / reduce;
    if (tmpw < 1 || tmph < 1)
        return QImage();
    Levels lv;
    if (!levels(p.imgdata.color, false, false, &lv))
        return QImage();
    float m[3][3];
    if (!cameraMatrix(p.imgdata.color, false, m))
        return QImage();
    // The kernel reads rows up to the frame's last, margins included.
    const int workRows = top + H;
    std::vector<quint16> work;
    try {
        work.assign(size_t(RW) * size_t(workRows) * 4, 0);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    const auto* bytes = reinterpret_cast<const uchar*>(rd.color4_image ? static_cast<const void*>(rd.color4_image)
                                                                       : static_cast<const void*>(rd.color3_image));
    ThreadUtil::runBands(workRows, [&](int start, int end) {
        for (int row = start; row < end; ++row) {
            const auto* in = reinterpret_cast<const ushort*>(bytes + size_t(row) * s.raw_pitch);
            const float* pr = lv.patternRow(row - top);
            quint16* out = work.data() + size_t(row) * size_t(RW) * 4;
            for (int col = 0; col < RW; ++col) {
                const float black = pr ? pr[(col - left + lv.patternCols * 64) % lv.patternCols] : 0.f;
                for (int c = 0; c < channels && c < 3; ++c)
                    out[size_t(col) * 4 + size_t(c)] = quint16(std::max(0.f, float(in[size_t(col) * channels + c]) - black));
            }
        }
    });
    auto* pixels = reinterpret_cast<quint16(*)[4]>(work.data());
    QVariantMap scale;
    scale.insert(QStringLiteral("width"), RW);
    scale.insert(QStringLiteral("height"), workRows);
    scale.insert(QStringLiteral("filters"), 0);
    scale.insert(QStringLiteral("cblack"), voidPointer(lv.black));
    scale.insert(QStringLiteral("scale_mul"), voidPointer(lv.mul));
    scale.insert(QStringLiteral("image"), voidPointer(&pixels));
    RawKernels::run(QStringLiteral("ScaleRawExtra"), scale, workRows);
    Imagefloat small(tmpw, tmph);
    if (small.isNull())
        return QImage();
    QVariantMap load;
    load.insert(QStringLiteral("iwidth"), RW);
    load.insert(QStringLiteral("iheight"), H);
    load.insert(QStringLiteral("top_margin"), top);
    load.insert(QStringLiteral("left_margin"), left);
    load.insert(QStringLiteral("tmpw"), tmpw);
    load.insert(QStringLiteral("tmph"), tmph);
    load.insert(QStringLiteral("wmax"), tmpw);
    load.insert(QStringLiteral("hmax"), tmph);
    load.insert(QStringLiteral("firstgreen"), 1 + left);
    load.insert(QStringLiteral("vskip"), reduce);
    load.insert(QStringLiteral("hskip"), reduce);
    load.insert(QStringLiteral("image"), voidPointer(&pixels));
    load.insert(QStringLiteral("tmpImg"), voidPointer(&small));
    RawKernels::run(QStringLiteral("LoadRawExtra"), load, tmph);
    work = std::vector<quint16>();
    return developPlaced(small, s.flip, std::abs(s.pixel_aspect - 0.5) < 1e-3, m, false, settings);
}

} // namespace

namespace RAW {

QSize uprightDiagonalSize(int frameHeight, int diagonal)
{
    const double step = std::sqrt(0.5);
    return QSize(std::max(0, int(diagonal / step)), std::max(0, int((frameHeight - diagonal) / step)));
}

QImage developWithKernels(RawImage& raw, bool* served, int reduce, const KernelDevelopmentSettings& settings)
{
    registerImageKernels();
    reduce = std::max(1, reduce);
    LibRaw& p = raw.processor();
    const libraw_iparams_t& id = p.imgdata.idata;
    // Sensors on a 45° grid: LibRaw lays their photosites out on the frame ("raw2image").
    const int fujiWidth = p.get_internal_data_pointer()->internal_output_params.fuji_width;
    const bool mono = id.colors == 1 && id.filters == 0;
    const bool bayer = isBayer(id);
    const bool xtrans = isXtrans(id) && !fujiWidth;
    // Every other layout records full colour at each photosite, in three or four channels: the
    // quick road reads it with "LoadRawExtra"; at full size the decoder develops it.
    const bool fullColour = !fujiWidth && id.filters == 0 && (id.colors == 3 || id.colors == 4) && reduce >= 2;
    if (served)
        *served = bayer || xtrans || (mono && !fujiWidth) || fullColour;
    if (!(bayer || xtrans || (mono && !fujiWidth) || fullColour))
        return QImage();
    if (p.unpack() != LIBRAW_SUCCESS || p.get_internal_data_pointer()->unpacker_data.data_error)
        return QImage();
    if (fullColour)
        return developFullColour(p, reduce, settings);
    const libraw_image_sizes_t& s = p.imgdata.sizes;
    const libraw_rawdata_t& rd = p.imgdata.rawdata;
    const int W = s.width, H = s.height;
    // The kernels check nothing: the header's sizes and margins must fit the unpacked data.
    if (!rd.raw_image || IMG::exceedsDecodeLimit(W, H) || IMG::exceedsDecodeLimit(s.raw_width, s.raw_height)
        || s.raw_pitch < 2u * s.raw_width)
        return QImage();
    if (!fujiWidth && (int(s.top_margin) + H > int(s.raw_height) || int(s.left_margin) + W > int(s.raw_width)))
        return QImage();
    // LibRaw lays a 45° sensor's rows out by its diagonal without checking them against the data.
    const unsigned fujiLayout = p.get_internal_data_pointer()->unpacker_data.fuji_layout;
    if (fujiWidth && ((unsigned(fujiWidth) << (fujiLayout ? 0 : 1)) + s.left_margin > s.raw_width
                      || 2u * s.top_margin > s.raw_height))
        return QImage();
    // Pixels twice as tall as wide: the picture's rows are doubled.
    const bool d1x = std::abs(s.pixel_aspect - 0.5) < 1e-3;
    bool evenGreenIsFourth = false;
    // Monochrome data reads as colour 0 everywhere; 6 x 6 patterns have a table instead.
    const unsigned filters = mono || xtrans ? 0u : bayerWord(id, &evenGreenIsFourth);
    if (bayer && !filters)
        return QImage();
    int table[36];
    if (xtrans) {
        for (int k = 0; k < 36; ++k) {
            table[k] = id.xtrans[k / 6][k % 6];
            if (table[k] < 0 || table[k] > 2)
                return QImage();
        }
        // The 3 x 3 windows of "LoadRawXtrans" and the mirrored edges need six rows and columns.
        if (W < 6 || H < 6)
            return QImage();
    }
    Levels lv;
    if (!levels(p.imgdata.color, evenGreenIsFourth, mono, &lv))
        return QImage();

    float m[3][3];
    if (!cameraMatrix(p.imgdata.color, mono, m))
        return QImage();
    const ProcessingParams defaults;
    const ProcessingParams& params = settings.params ? *settings.params : defaults;
    const size_t pitch = s.raw_pitch / 2;
    const auto sensorRow = [&](int row) { return rd.raw_image + size_t(row + s.top_margin) * pitch + s.left_margin; };

    // Photosites on a 45° grid: LibRaw's frame of the diamond they make, four channels a pixel
    // with each photosite's value in its colour's channel, black not yet taken off.
    const ushort(*diamond)[4] = nullptr;
    if (fujiWidth) {
        if (!lv.pattern.empty() || p.raw2image() != LIBRAW_SUCCESS || !p.imgdata.image || s.iwidth != W
            || s.iheight != H || fujiWidth < 2 || fujiWidth > H)
            return QImage();
        diamond = p.imgdata.image;
    }
    // The raw values of a picture row: the sensor's own, or gathered from the diamond's frame.
    const auto rawRow = [&](int row, std::vector<ushort>& scratch) -> const ushort* {
        if (!diamond)
            return sensorRow(row);
        scratch.resize(size_t(W));
        const ushort(*in)[4] = diamond + size_t(row) * size_t(W);
        for (int col = 0; col < W; ++col)
            scratch[size_t(col)] = in[col][RawKernelArgs::fc(id.filters, row, col)];
        return scratch.data();
    };

    if (reduce >= 2 && !xtrans && (W - 2) / reduce >= 1 && (H - 2) / reduce >= 1) {
        // Quick road for small pictures: the work image levelled in place ("ScaleRawBayer";
        // "ScaleRawExtra" for monochrome sensors, whose pattern word is 0), then every
        // reduce-th green of the odd rows with its neighbours' red and blue ("LoadRawBayer";
        // "LoadRawOnecolor" for monochrome sensors).
        std::vector<quint16> work;
        try {
            work.assign(size_t(W) * size_t(H) * 4, 0);
        } catch (const std::bad_alloc&) {
            return QImage();
        }
        ThreadUtil::runBands(H, [&](int start, int end) {
            std::vector<ushort> scratch;
            for (int row = start; row < end; ++row) {
                const ushort* in = rawRow(row, scratch);
                const float* pr = lv.patternRow(row);
                quint16* out = work.data() + size_t(row) * size_t(W) * 4;
                for (int col = 0; col < W; ++col) {
                    const float v = pr ? std::max(0.f, float(in[col]) - pr[col % lv.patternCols]) : float(in[col]);
                    out[size_t(col) * 4 + size_t(RawKernelArgs::fc(filters, row, col))] = quint16(v);
                }
            }
        });
        auto* pixels = reinterpret_cast<quint16(*)[4]>(work.data());
        QVariantMap scale;
        scale.insert(QStringLiteral("width"), W);
        scale.insert(QStringLiteral("height"), H);
        scale.insert(QStringLiteral("filters"), int(filters));
        scale.insert(QStringLiteral("cblack"), voidPointer(lv.black));
        scale.insert(QStringLiteral("scale_mul"), voidPointer(lv.mul));
        scale.insert(QStringLiteral("image"), voidPointer(&pixels));
        RawKernels::run(filters ? QStringLiteral("ScaleRawBayer") : QStringLiteral("ScaleRawExtra"), scale, H);
        const int tmpw = (W - 2) / reduce, tmph = (H - 2) / reduce;
        Imagefloat small(tmpw, tmph);
        if (small.isNull())
            return QImage();
        int firstGreen = 1;
        while (!mono && firstGreen < 3 && RawKernelArgs::fc(filters, 1, firstGreen) != 1)
            ++firstGreen;
        QVariantMap load;
        load.insert(QStringLiteral("width"), W);
        load.insert(QStringLiteral("height"), H);
        load.insert(QStringLiteral("tmpw"), tmpw);
        load.insert(QStringLiteral("tmph"), tmph);
        load.insert(QStringLiteral("filter"), int(filters));
        load.insert(QStringLiteral("firstgreen"), firstGreen);
        load.insert(QStringLiteral("vskip"), reduce);
        load.insert(QStringLiteral("hskip"), reduce);
        load.insert(QStringLiteral("image"), voidPointer(&pixels));
        load.insert(QStringLiteral("tmpImg"), voidPointer(&small));
        RawKernels::run(mono ? QStringLiteral("LoadRawOnecolor") : QStringLiteral("LoadRawBayer"), load, tmph);
        if (diamond) {
            Imagefloat turned;
            return uprightFuji(small, (fujiWidth - 1) / reduce, turned)
                           ? developPlaced(turned, s.flip, d1x, m, false, settings)
                           : QImage();
        }
        return developPlaced(small, s.flip, d1x, m, false, settings);
    }

    if (reduce >= 2 && xtrans) {
        // Quick road for a 6 x 6 pattern: the raw values put into their colours' channels of the
        // work image (a row and a column more on each side, as loadXtrans reads it), levelled
        // there in place ("ScaleRawXtrans"), then thinned out by "LoadRawXtrans".
        const int workW = W + 2, workH = H + 2;
        std::vector<quint16> work;
        try {
            work.assign(size_t(workW) * size_t(workH) * 4, 0);
        } catch (const std::bad_alloc&) {
            return QImage();
        }
        int shifted[36];
        for (int k = 0; k < 36; ++k)
            shifted[k] = table[((k / 6 + 5) % 6) * 6 + (k % 6 + 5) % 6];
        ThreadUtil::runBands(workH, [&](int start, int end) {
            std::vector<ushort> scratch;
            for (int workRow = start; workRow < end; ++workRow) {
                const int row = xtransInside(workRow - 1, H);
                const ushort* in = rawRow(row, scratch);
                const float* pr = lv.patternRow(row);
                quint16* out = work.data() + size_t(workRow) * size_t(workW) * 4;
                for (int workCol = 0; workCol < workW; ++workCol) {
                    const int col = xtransInside(workCol - 1, W);
                    const float v = pr ? std::max(0.f, float(in[col]) - pr[col % lv.patternCols]) : float(in[col]);
                    out[size_t(workCol) * 4 + size_t(table[(row % 6) * 6 + col % 6])] = quint16(v);
                }
            }
        });
        auto* pixels = reinterpret_cast<quint16(*)[4]>(work.data());
        QVariantMap scale;
        scale.insert(QStringLiteral("width"), workW);
        scale.insert(QStringLiteral("height"), workH);
        scale.insert(QStringLiteral("xtrans"), voidPointer(shifted));
        scale.insert(QStringLiteral("cblack"), voidPointer(lv.black));
        scale.insert(QStringLiteral("scale_mul"), voidPointer(lv.mul));
        scale.insert(QStringLiteral("image"), voidPointer(&pixels));
        RawKernels::run(QStringLiteral("ScaleRawXtrans"), scale, workH);
        return loadXtrans(work, W, H, table, reduce, m, s.flip, settings, nullptr);
    }

    // Every sample of the frame is written below.
    FloatRowTable frame(W, H, FloatRowTable::Uninitialised);
    if (frame.isNull())
        return QImage();
    float chmax[3] = {0.f, 0.f, 0.f};
    QVariantMap scale = scaleMap(frame, lv, chmax);
    if (xtrans) {
        scale.insert(QStringLiteral("xtrans"), voidPointer(table));
        scaleFrame(frame, scale, lv, RawKernels::scaleColorXtrans, rawRow);
        return developXtrans(frame, table, reduce, m, s.flip, settings);
    }
    scale.insert(QStringLiteral("filters"), int(filters));
    scaleFrame(frame, scale, lv, mono ? RawKernels::scaleColorOne : RawKernels::scaleColorBayer, rawRow);

    // Not on a 45° sensor's frame: the empty corners around its diamond would make the
    // photosites along the edges stand out.
    const ProcessingParams::RawParams& defects = params.raw;
    if ((defects.hotPixelFilter || defects.deadPixelFilter) && !diamond && !rebuildHotDead(frame, defects))
        return QImage();

    // The demosaic fills every sample of the camera planes.
    Imagefloat camera(W, H, Imagefloat::Uninitialised);
    if (camera.isNull())
        return QImage();
    demosaicFrame(frame, filters, mono, camera);
    if (diamond) {
        Imagefloat turned;
        return uprightFuji(camera, fujiWidth - 1, turned) ? developPlaced(turned, s.flip, d1x, m, true, settings)
                                                          : QImage();
    }
    return developPlaced(camera, s.flip, d1x, m, true, settings, d1x ? nullptr : frame.release());
}

} // namespace RAW
