#include "raw/RawKernelDevelopment.h"

#include "image/DecodeLimits.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"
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
#include "raw/pipeline/ProcessingParams.h"

#include <libraw/libraw.h>

#include <QMutex>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <new>
#include <cmath>
#include <cstdlib>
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

QImage upright(const QImage& image, int flip)
{
    switch (flip) {
    case 3: return image.transformed(QTransform().rotate(180));
    case 5: return image.transformed(QTransform().rotate(270));
    case 6: return image.transformed(QTransform().rotate(90));
    default: return image;
    }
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

// Each channel c of the camera picture taken as (v - black[c]) * mul[c] and clipped at white,
// so blown highlights stay neutral through the matrix.
void levelPlanes(Imagefloat& image, const float* black, const float* mul)
{
    const int width = image.width;
    ThreadUtil::runBands(image.height, [&](int start, int end) {
        for (int row = start; row < end; ++row) {
            float* planes[3] = {image.r[row], image.g[row], image.b[row]};
            for (int k = 0; k < 3; ++k) {
                float* p = planes[k];
                const float b = black[k], m = mul[k];
                for (int col = 0; col < width; ++col)
                    p[col] = std::min((p[col] - b) * m, kWhite);
            }
        }
    });
}

// The levelled camera picture to 8-bit sRGB: the camera matrix to the working space
// ("ColorspaceConvolveMatrix"), the neutral colour processing to Lab ("RgbProc"), Lab to sRGB
// ("Lab2Rgb") and the opaque pixels ("Image8toQImage"). Each row goes through all four while
// it is still in the caches: the rows are cut into RgbProc's tile rows, and each band of the
// pool runs the kernels one tile row after the other into a Lab window and 8-bit rows of that
// height, so no full-size Lab image is made. With `clipWhite` each camera sample is first held
// at white. `camera` is consumed. The picture is made in `reuse` (a block of width * height
// floats to be freed with std::free) when given, so no fresh memory is touched; it is freed on every road.
QImage developToSrgb(Imagefloat& camera, const float (&rgbCam)[3][3], bool clipWhite, float* reuse = nullptr)
{
    const int width = camera.width, height = camera.height;
    QImage image = reuse ? QImage(reinterpret_cast<uchar*>(reuse), width, height, width * 4, QImage::Format_RGB32,
                                  [](void* block) { std::free(block); }, reuse)
                         : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const ProcessingParams params;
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
    const QVariantMap process = {{QStringLiteral("width"), width},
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
            if (clipWhite) {
                for (int row = top; row < bottom; ++row) {
                    for (float* p : {camera.r[row], camera.g[row], camera.b[row]}) {
                        for (int col = 0; col < width; ++col)
                            p[col] = std::min(p[col], kWhite);
                    }
                }
            }
            QVariantMap band = convolve;
            band.insert(QStringLiteral("startN"), top);
            band.insert(QStringLiteral("endN"), bottom);
            kernelColorspaceConvolveMatrix(&request, &band, nullptr);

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

} // namespace

namespace RAW {

QImage developWithKernels(RawImage& raw, bool* served, int reduce)
{
    registerImageKernels();
    LibRaw& p = raw.processor();
    // Sensors on a 45° grid are left to LibRaw's own pipeline too.
    const bool fuji = p.get_internal_data_pointer()->internal_output_params.fuji_width != 0;
    const bool mono = p.imgdata.idata.colors == 1 && p.imgdata.idata.filters == 0;
    const bool bayer = isBayer(p.imgdata.idata);
    if (served)
        *served = (bayer || mono) && !fuji;
    if ((!bayer && !mono) || fuji)
        return QImage();
    if (p.unpack() != LIBRAW_SUCCESS || p.get_internal_data_pointer()->unpacker_data.data_error)
        return QImage();
    const libraw_image_sizes_t& s = p.imgdata.sizes;
    const libraw_rawdata_t& rd = p.imgdata.rawdata;
    const int W = s.width, H = s.height;
    // The kernels check nothing: the header's sizes and margins must fit the unpacked data.
    if (!rd.raw_image || IMG::exceedsDecodeLimit(W, H) || IMG::exceedsDecodeLimit(s.raw_width, s.raw_height)
        || int(s.top_margin) + H > int(s.raw_height) || int(s.left_margin) + W > int(s.raw_width)
        || s.raw_pitch < 2u * s.raw_width)
        return QImage();
    bool evenGreenIsFourth = false;
    // Monochrome data reads as colour 0 everywhere.
    const unsigned filters = mono ? 0u : bayerWord(p.imgdata.idata, &evenGreenIsFourth);
    if (!mono && !filters)
        return QImage();
    Levels lv;
    if (!levels(p.imgdata.color, evenGreenIsFourth, mono, &lv))
        return QImage();

    float m[3][3];
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            m[k][c] = mono ? float(k == c) : p.imgdata.color.rgb_cam[k][c];
            if (!std::isfinite(m[k][c]))
                return QImage();
        }
    }
    const size_t pitch = s.raw_pitch / 2;
    const auto sensorRow = [&](int row) { return rd.raw_image + size_t(row + s.top_margin) * pitch + s.left_margin; };
    const auto patternRow = [&](int row) {
        return lv.pattern.empty() ? nullptr
                                  : lv.pattern.data() + size_t(row % lv.patternRows) * size_t(lv.patternCols);
    };

    if (reduce >= 2 && (W - 2) / reduce >= 1 && (H - 2) / reduce >= 1) {
        // Quick road for small pictures: every reduce-th green of the odd rows with its
        // neighbours' red and blue ("LoadRawBayer"; "LoadRawOnecolor" for monochrome
        // sensors), scaled while converting.
        std::vector<quint16> work;
        try {
            work.assign(size_t(W) * size_t(H) * 4, 0);
        } catch (const std::bad_alloc&) {
            return QImage();
        }
        ThreadUtil::runBands(H, [&](int start, int end) {
            for (int row = start; row < end; ++row) {
                const ushort* in = sensorRow(row);
                const float* pr = patternRow(row);
                quint16* out = work.data() + size_t(row) * size_t(W) * 4;
                for (int col = 0; col < W; ++col) {
                    const float v = pr ? std::max(0.f, float(in[col]) - pr[col % lv.patternCols]) : float(in[col]);
                    out[size_t(col) * 4 + size_t(RawKernelArgs::fc(filters, row, col))] = quint16(v);
                }
            }
        });
        const int tmpw = (W - 2) / reduce, tmph = (H - 2) / reduce;
        Imagefloat small(tmpw, tmph);
        if (small.isNull())
            return QImage();
        int firstGreen = 1;
        while (!mono && firstGreen < 3 && RawKernelArgs::fc(filters, 1, firstGreen) != 1)
            ++firstGreen;
        auto* pixels = reinterpret_cast<quint16(*)[4]>(work.data());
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
        // Sampled rows are odd: their greens take slot 1.
        levelPlanes(small, lv.black, lv.mul);
        return upright(developToSrgb(small, m, false), s.flip);
    }

    // Every sample of the frame is written below; the demosaic fills the camera planes.
    FloatRowTable frame(W, H, FloatRowTable::Uninitialised);
    Imagefloat camera(W, H, Imagefloat::Uninitialised);
    if (frame.isNull() || camera.isNull())
        return QImage();
    float chmax[3] = {0.f, 0.f, 0.f};
    QVariantMap scale;
    scale.insert(QStringLiteral("width"), W);
    scale.insert(QStringLiteral("height"), H);
    scale.insert(QStringLiteral("winx"), 0);
    scale.insert(QStringLiteral("winy"), 0);
    scale.insert(QStringLiteral("winw"), W);
    scale.insert(QStringLiteral("winh"), H);
    scale.insert(QStringLiteral("filters"), int(filters));
    scale.insert(QStringLiteral("cblacksom"), voidPointer(lv.black));
    scale.insert(QStringLiteral("scale_mul"), voidPointer(lv.mul));
    scale.insert(QStringLiteral("chmax"), voidPointer(chmax));
    scale.insert(QStringLiteral("src"), voidPointer(frame.data()));
    scale.insert(QStringLiteral("dst"), voidPointer(frame.data()));
    // The sensor rows to floats and straight on through "ScaleColorBayer" ("ScaleColorOne"),
    // band by band while the rows are in the caches.
    QMutex merge;
    ThreadUtil::runBands(H, [&](int start, int end) {
        for (int row = start; row < end; ++row) {
            const ushort* in = sensorRow(row);
            const float* pr = patternRow(row);
            float* out = frame.row(row);
            if (!pr) {
                for (int col = 0; col < W; ++col)
                    out[col] = float(in[col]);
            } else {
                for (int col = 0; col < W; ++col)
                    out[col] = float(in[col]) - pr[col % lv.patternCols];
            }
        }
        QVariantMap band = scale;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        if (mono)
            RawKernels::scaleColorOne(band, &merge);
        else
            RawKernels::scaleColorBayer(band, &merge);
    });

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

    return upright(developToSrgb(camera, m, true, frame.release()), s.flip);
}

} // namespace RAW
