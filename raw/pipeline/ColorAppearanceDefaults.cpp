/*
 * Builds the record in a local copy and assigns it whole to one function-static instance that
 * readers get by reference. Before the first init they see the header's initial values, with the
 * derived fields still 0.
 */
#include "raw/pipeline/ColorAppearanceDefaults.h"

#include "raw/color/Ciecam02.h"
#include "raw/pipeline/FastMath.h"

namespace {

ColorAppearanceDefaults& record()
{
    static ColorAppearanceDefaults defaults;
    return defaults;
}

} // namespace

void initColorAppearanceDefaults()
{
    ColorAppearanceDefaults v;
    float d = v.degree;
    ciecamViewingParameters(v.background, v.degree, v.adaptingLuminance, v.xw, v.yw, v.zw, v.surround, v.n, d,
                            v.nbb, v.ncb, v.z, v.aw, v.fl);
    v.degree = d;
    // Needs the n filled in above: n = 0.2 gives 0.29^0.2 = 0.78, then 0.86^0.73 = 0.90.
    v.chromaFactor = fastPowf(1.64f - fastPowf(0.29f, v.n), 0.73f);
    // The 1000-entry correction table of the per-pixel adjustment comes with that adjustment.
    record() = v;
}

const ColorAppearanceDefaults& colorAppearanceDefaults()
{
    return record();
}
