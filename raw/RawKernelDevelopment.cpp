#include "raw/RawKernelDevelopment.h"

#include "image/DecodeLimits.h"
#include "imageworker/ThreadUtil.h"
#include "raw/FloatRowTable.h"
#include "raw/image/Imagefloat.h"
#include "raw/RawImage.h"
#include "raw/kernels/FastDemosaicKernels.h"
#include "raw/kernels/RawKernelTable.h"

#include <libraw/libraw.h>

#include <QTransform>

#include <algorithm>
#include <array>
#include <new>
#include <cmath>
#include <vector>

namespace {

using RawKernelArgs::voidPointer;

constexpr int kBord = 5;
constexpr float kWhite = 65535.f;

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

// BT.709 curve (LibRaw's default output curve), 16 bits in, 8 bits out.
const std::vector<uchar>& gammaTable()
{
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(65536);
        for (int i = 0; i < 65536; ++i) {
            const double x = i / 65535.0;
            const double y = x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
            t[size_t(i)] = uchar(std::lround(std::clamp(y, 0.0, 1.0) * 255.0));
        }
        return t;
    }();
    return table;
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

// Planes (rows from rowsAt(y)) to 8-bit sRGB: each channel c taken as (v - black[c]) * mul[c]
// and clipped at white, so blown highlights stay neutral, then the camera matrix and the curve.
// The picture is made in `reuse` (a block of width * height floats from new float[], whose rows
// are as long as the picture's) when given, so no fresh memory is touched.
template <typename RowsAt>
QImage toSrgb(int width, int height, const float (&matrix)[3][3], const float* blackIn, const float* mulIn,
              RowsAt rowsAt, float* reuse = nullptr)
{
    QImage image = reuse ? QImage(reinterpret_cast<uchar*>(reuse), width, height, width * 4, QImage::Format_RGB32,
                                  [](void* block) { delete[] static_cast<float*>(block); }, reuse)
                         : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    float m[3][3], black[3], mul[3];
    for (int k = 0; k < 3; ++k) {
        black[k] = blackIn[k];
        mul[k] = mulIn[k];
        for (int c = 0; c < 3; ++c)
            m[k][c] = matrix[k][c];
    }
    const std::vector<uchar>& curve = gammaTable();
    // A value that is not a number reads as black.
    const auto level = [](float v) { return v > 0.f ? int(std::min(v, kWhite)) : 0; };
    ThreadUtil::runBands(height, [&](int start, int end) {
        for (int row = start; row < end; ++row) {
            const std::array<const float*, 3> planes = rowsAt(row);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < width; ++col) {
                float c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = std::min((planes[size_t(k)][col] - black[k]) * mul[k], kWhite);
                int out[3];
                for (int k = 0; k < 3; ++k)
                    out[k] = curve[size_t(level(m[k][0] * c[0] + m[k][1] * c[1] + m[k][2] * c[2]))];
                line[col] = qRgb(out[0], out[1], out[2]);
            }
        }
    });
    return image;
}

} // namespace

namespace RAW {

QImage developWithKernels(RawImage& raw, bool* served, int reduce)
{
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
        const float black[3] = {lv.black[0], lv.black[1], lv.black[2]};
        const float mul[3] = {lv.mul[0], lv.mul[1], lv.mul[2]};
        return upright(toSrgb(tmpw, tmph, m, black, mul,
                              [&](int y) { return std::array<const float*, 3>{small.r[y], small.g[y], small.b[y]}; }),
                       s.flip);
    }

    // Every sample of these is written below.
    FloatRowTable frame(W, H, FloatRowTable::Uninitialised);
    FloatRowTable red(W, H, FloatRowTable::Uninitialised), green(W, H, FloatRowTable::Uninitialised),
            blue(W, H, FloatRowTable::Uninitialised);
    if (frame.isNull() || red.isNull() || green.isNull() || blue.isNull())
        return QImage();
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
    });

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
    RawKernels::run(mono ? QStringLiteral("ScaleColorOne") : QStringLiteral("ScaleColorBayer"), scale, H);

    QVariantMap demosaic;
    demosaic.insert(QStringLiteral("width"), W);
    demosaic.insert(QStringLiteral("height"), H);
    demosaic.insert(QStringLiteral("filters"), int(filters));
    demosaic.insert(QStringLiteral("src"), voidPointer(frame.data()));
    demosaic.insert(QStringLiteral("red"), voidPointer(red.data()));
    demosaic.insert(QStringLiteral("green"), voidPointer(green.data()));
    demosaic.insert(QStringLiteral("blue"), voidPointer(blue.data()));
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

    const float none[3] = {0.f, 0.f, 0.f};
    const float unit[3] = {1.f, 1.f, 1.f};
    return upright(toSrgb(W, H, m, none, unit,
                          [&](int y) { return std::array<const float*, 3>{red.row(y), green.row(y), blue.row(y)}; },
                          frame.release()),
                   s.flip);
}

} // namespace RAW
