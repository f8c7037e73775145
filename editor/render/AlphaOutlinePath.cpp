/*
 * Reduces an image to a one-bit bitmap of its fully opaque pixels, has potrace trace that bitmap,
 * and rebuilds the resulting curves as a painter path. The bitmap memory belongs to the local word
 * vector and has to outlive the trace, which reads it through a bare pointer. Each failure on the
 * way, from a null image to an incomplete trace, gives an empty path.
 */
#include "editor/render/AlphaOutlinePath.h"

#include <potracelib.h>

#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int WordBits = int(sizeof(potrace_word) * CHAR_BIT);

struct ParamDeleter {
    void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct StateDeleter {
    void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

} // namespace

QPainterPath alphaOutlinePath(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return {};
    const int width = argb.width();
    const int height = argb.height();
    // Rows are padded to whole words: with 64-bit words a width of 65 gives (65 + 63) / 64 = 2.
    const int wordsPerLine = (width + WordBits - 1) / WordBits;

    std::vector<potrace_word> words;
    try {
        words.assign(size_t(wordsPerLine) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    bool any = false;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        potrace_word* row = words.data() + size_t(y) * size_t(wordsPerLine);
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 255) {
                // potrace takes the leftmost pixel from a word's highest bit. With 64-bit words, x
                // = 70 lands in word 1 at bit 63 - 6 = 57.
                row[x / WordBits] |= potrace_word(1) << (WordBits - 1 - x % WordBits);
                any = true;
            }
        }
    }
    if (!any)
        return {};

    potrace_bitmap_t bitmap{};
    bitmap.w = width;
    bitmap.h = height;
    // The stride counts words, not bytes. potrace puts y = 0 at the row map points to, here the
    // image's top row, so the traced y values are image rows and need no flip.
    bitmap.dy = wordsPerLine;
    bitmap.map = words.data();

    std::unique_ptr<potrace_param_t, ParamDeleter> param(potrace_param_default());
    if (!param)
        return {};
    // Single opaque pixels are part of the picture too.
    param->turdsize = 0;
    std::unique_ptr<potrace_state_t, StateDeleter> state(potrace_trace(param.get(), &bitmap));
    // potrace can return a state for an interrupted trace, so a non-null pointer alone does not
    // prove success.
    if (!state || state->status != POTRACE_STATUS_OK)
        return {};

    QPainterPath path;
    for (const potrace_path_t* p = state->plist; p; p = p->next) {
        const potrace_curve_t& curve = p->curve;
        if (curve.n <= 0)
            continue;
        // The curve is closed and stores only end points, so it starts where its last segment
        // ends.
        const potrace_dpoint_t& last = curve.c[curve.n - 1][2];
        path.moveTo(last.x, last.y);
        for (int i = 0; i < curve.n; ++i) {
            const potrace_dpoint_t* c = curve.c[i];
            if (curve.tag[i] == POTRACE_CURVETO) {
                path.cubicTo(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y);
            } else {
                // A corner segment has its vertex in c[1] and its end in c[2]; c[0] carries no
                // value for it.
                path.lineTo(c[1].x, c[1].y);
                path.lineTo(c[2].x, c[2].y);
            }
        }
    }
    return path;
}
