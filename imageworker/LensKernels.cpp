/*
 * Runs lensfun corrections over the rows [startN, endN) of one band, with pointers and sizes taken
 * from a parameter map. For 16-bit planes the colour kernel goes first: it corrects vignetting and
 * leaves an interleaved copy, from which the geometry kernel resamples back into the planes. The
 * float kernels correct their rows in place. A band with missing pointers or an empty row range is
 * left untouched.
 */
#include "imageworker/LensKernels.h"

#include "imageworker/ImagePointer.h"
#include "imageworker/LanczosSampling.h"

#include <lensfun.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct Rows {
    const lfModifier* mod = nullptr;
    int width = 0;
    int height = 0;
    int start = 0;
    int end = 0;
};

// A negative start is raised to 0, but the end is taken as given, so the caller must keep endN
// within the image height.
bool rowsOf(const QVariantMap& band, Rows* r)
{
    r->mod = variantPointer<const lfModifier>(band.value(QStringLiteral("mod")));
    r->width = band.value(QStringLiteral("width")).toInt();
    r->height = band.value(QStringLiteral("height")).toInt();
    r->start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    r->end = band.value(QStringLiteral("endN")).toInt();
    return r->mod && r->width > 0 && r->start < r->end;
}

struct Planes {
    uchar* plane[3] = {nullptr, nullptr, nullptr};
    qsizetype stride = 0;
    // The stride counts bytes, so the offset is added before the cast to 16-bit samples.
    quint16* row(int c, int y) const { return reinterpret_cast<quint16*>(plane[c] + qsizetype(y) * stride); }
};

bool planesOf(const QVariantMap& band, Planes* p)
{
    p->plane[0] = variantPointer<uchar>(band.value(QStringLiteral("red")));
    p->plane[1] = variantPointer<uchar>(band.value(QStringLiteral("green")));
    p->plane[2] = variantPointer<uchar>(band.value(QStringLiteral("blue")));
    p->stride = band.value(QStringLiteral("stride")).toLongLong();
    return p->plane[0] && p->plane[1] && p->plane[2];
}

// Vignetting of float rows of `components` values a pixel, in place.
void floatRows(const QVariantMap& band, int components, int role)
{
    Rows r;
    auto* src = variantPointer<float>(band.value(QStringLiteral("src")));
    if (!rowsOf(band, &r) || !src)
        return;
    // One row per call, with y passed along because the correction depends on the position in the
    // image. Rows lie back to back, width * components floats each.
    for (int y = r.start; y < r.end; ++y)
        r.mod->ApplyColorModification(src + qsizetype(y) * r.width * components, 0.0f, float(y), r.width, 1, role,
                                      0);
}

} // namespace

void imageKernelLensfunImage16Color(const QVariantMap& band)
{
    Rows r;
    Planes p;
    auto* dst = variantPointer<quint16>(band.value(QStringLiteral("dst")));
    if (!rowsOf(band, &r) || !planesOf(band, &p) || !dst)
        return;
    std::vector<quint16> line;
    try {
        line.resize(size_t(r.width) * 3);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int y = r.start; y < r.end; ++y) {
        const quint16* in[3] = {p.row(0, y), p.row(1, y), p.row(2, y)};
        for (int x = 0; x < r.width; ++x)
            for (int c = 0; c < 3; ++c)
                line[size_t(x) * 3 + size_t(c)] = in[c][x];
        // lensfun wants the three components of a pixel side by side, hence the interleaved line;
        // the result goes both to the planes and to dst.
        r.mod->ApplyColorModification(line.data(), 0.0f, float(y), r.width, 1, LF_CR_3(RED, GREEN, BLUE), 0);
        for (int c = 0; c < 3; ++c) {
            quint16* out = p.row(c, y);
            for (int x = 0; x < r.width; ++x)
                out[x] = line[size_t(x) * 3 + size_t(c)];
        }
        std::copy(line.begin(), line.end(), dst + qsizetype(y) * r.width * 3);
    }
}

void imageKernelLensfunImage16Geometry(const QVariantMap& band)
{
    Rows r;
    Planes p;
    const auto* src = variantPointer<const quint16>(band.value(QStringLiteral("src")));
    if (!rowsOf(band, &r) || !planesOf(band, &p) || !src || r.height <= 0)
        return;
    std::vector<float> coords;
    try {
        // Six floats a pixel: an x, y source position for each of red, green and blue.
        coords.resize(size_t(r.width) * 6);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Geometry needs the copy as its source: the planes are overwritten here, and other bands may
    // still need the old pixels.
    buildLanczosTable();
    for (int y = r.start; y < r.end; ++y) {
        // False means the modifier has no geometry step to apply; the row then keeps the values
        // already in the planes.
        if (!r.mod->ApplySubpixelGeometryDistortion(0.0f, float(y), r.width, 1, coords.data()))
            continue;
        quint16* out[3] = {p.row(0, y), p.row(1, y), p.row(2, y)};
        const float* c = coords.data();
        for (int x = 0; x < r.width; ++x, c += 6) {
            // Each channel samples at its own position, blue (k = 2) at c[4], c[5], which is how
            // colour fringes are shifted back together.
            for (int k = 0; k < 3; ++k)
                out[k][x] = sampleLanczos16(src, r.width, r.height, 3, c[2 * k], c[2 * k + 1], k);
        }
    }
}

void imageKernelLensfunOnecolor(const QVariantMap& band)
{
    floatRows(band, 1, LF_CR_1(INTENSITY));
}

void imageKernelLensfunThreecolor(const QVariantMap& band)
{
    floatRows(band, 3, LF_CR_3(RED, GREEN, BLUE));
}
