/*
 * Supplies fixed tables of step names and weights, by which the progress of a long image operation
 * can be divided according to cost. Each call builds its list anew and returns it by value, so a
 * caller can drop steps from its own copy without touching another run. Most operations have one
 * table, while tonemapOperator picks among several by name. Weights compare only within one list,
 * so totals differ freely between tables.
 */
#include "editor/filter/ProgressStepTables.h"

namespace ProgressSteps {

WeightedStepPlan::StepList rawDevelopment()
{
    // Fourteen steps of weight 10 total 140, so each counts for one fourteenth of a full run.
    WeightedStepPlan::StepList steps;
    for (const char* name : {"loadraw", "compress", "copy", "scale", "hotdead", "interpolate", "lensfun", "demosaic",
                             "autowb", "tonecurve", "getimage", "convertcs", "rgbprocess", "result"})
        steps.append({QByteArray(name), 10});
    return steps;
}

WeightedStepPlan::StepList colorAdjustment()
{
    return {{"pass1", 6}, {"negative", 3}, {"whiteblack", 3}, {"pass2", 3}, {"pass3", 9}, {"pass4", 8}};
}

WeightedStepPlan::StepList hdrFilter()
{
    // The weights total 413, which gives hist about 46% of a full run and brightness about 2%.
    return {{"hist", 188}, {"hdr", 44}, {"vibrance", 44}, {"tonemap", 129}, {"brightness", 8}};
}

WeightedStepPlan::StepList tonemapWorker()
{
    return {{"prepare", 800}, {"tonemap", 40}, {"lut3d", 800}, {"amount", 2}};
}

WeightedStepPlan::StepList imageStacks()
{
    return {{"sort", 3}, {"convert", 3}, {"align", 131}, {"resize", 3}, {"hdr", 378}, {"focus", 88}};
}

// Names must match exactly, case included. The preparation flag matters only to drago, reinhard02
// and reinhard05; the other operators return their full list either way.
WeightedStepPlan::StepList tonemapOperator(const QByteArray& name, bool preparation)
{
    if (name == "ashikhmin")
        return {{"prepare", 30}, {"rgb2xyz", 11}, {"luminance", 68}, {"simple", 72}, {"calc", 100},
                {"function", 100}, {"normalize", 17}, {"scale", 17}, {"xyz2rgb", 11}, {"result", 54}};
    if (name == "drago") {
        // The short list repeats the opening steps of the full one with equal weights: 106 in
        // total against 432.
        if (preparation)
            return {{"prepare", 29}, {"luminance", 77}};
        return {{"prepare", 29}, {"luminance", 77}, {"level", 253}, {"scale", 19}, {"result", 54}};
    }
    if (name == "durand")
        return {{"prepare", 29}, {"intensity", 8}, {"logval", 66}, {"blur", 158},
                {"minmax", 62}, {"apply", 326}, {"result", 56}};
    // solvepde alone holds 20912 of 35583, about 59% of the run.
    if (name == "fattal02")
        return {{"prepare", 311},     {"luminance", 740},     {"loglum", 737},  {"pyramid", 1010},
                {"gradient", 278},    {"fimatrix", 4987},     {"attenuate", 184}, {"divergence", 107},
                {"solvepde", 20912},  {"exponentiate", 621},  {"minmaxpercent", 577}, {"cutoff", 144},
                {"saturation", 3743}, {"result", 1232}};
    if (name == "laplacian")
        return {{"loglum", 3}, {"gaussian", 2}, {"laplacian", 1274}, {"reconstruct", 25},
                {"minmax", 1}, {"postprocess", 2}, {"result", 3}};
    if (name == "mai")
        return {{"prepare", 28}, {"loglum", 17}, {"tonemap", 45}, {"result", 57}};
    if (name == "mantiuk06")
        return {{"prepare", 129}, {"minmax", 70}, {"normalize", 70}, {"pyramid", 70}, {"gradient", 70},
                {"transformR", 70}, {"scale", 70}, {"transformG", 70}, {"transformLum", 70}, {"result", 54}};
    if (name == "pattanaik00")
        return {{"prepare", 28}, {"multiply", 6}, {"tonemap", 556}, {"result", 55}};
    if (name == "reinhard02") {
        if (preparation)
            return {{"prepare", 30}, {"logavg", 73}, {"scalemid", 12}, {"maxval", 13}};
        return {{"prepare", 30}, {"logavg", 73}, {"scalemid", 12}, {"maxval", 13},
                {"tonemap", 13}, {"scale", 19}, {"result", 54}};
    }
    if (name == "reinhard05") {
        if (preparation)
            return {{"prepare", 30}, {"average", 15}, {"luminance", 25}};
        return {{"prepare", 30}, {"average", 15}, {"luminance", 25},
                {"transform", 136}, {"normalize", 29}, {"result", 67}};
    }
    return {};
}

} // namespace ProgressSteps
