/* Writes the raw engine's own output profiles: version-2.1 matrix-shaper display profiles on the
 * D50 primaries of sRGB, Adobe RGB, ZudPhoto and Rec2020. Each carries "Quillfen" as its device
 * manufacturer and its tone curve's gamma and slope as the device model ("g2.4s12.92!"), from
 * which the engine rebuilds the exact curve when it opens the profile; the stored curve is that
 * same curve sampled, for other readers.
 *
 * Build and run:  cc -O2 -o make-output-profiles make-output-profiles.c -llcms2 -lm
 *                 ./make-output-profiles <folder>
 */
#include <lcms2.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

struct Space {
    const char* file;
    const char* description;
    double gamma;
    double slope;
    double m[3][3]; /* rows X, Y, Z; columns R, G, B */
};

static const struct Space kSpaces[] = {
    {"QFv2_sRGB.icc", "QFv2 sRGB", 2.4, 12.92,
     {{0.4360747, 0.3850649, 0.1430804}, {0.2225045, 0.7168786, 0.0606169}, {0.0139322, 0.0971045, 0.7141733}}},
    {"QFv2_AdobeRGB.icc", "QFv2 Adobe RGB", 2.19921875, 0.0,
     {{0.6097559, 0.2052401, 0.149224}, {0.3111242, 0.625656, 0.0632197}, {0.0194811, 0.0608902, 0.7448387}}},
    {"QFv2_ZudPhoto.icc", "QFv2 ZudPhoto", 1.8, 16.0,
     {{0.7976749, 0.1351917, 0.0313534}, {0.2880402, 0.7118741, 0.0000857}, {0.0, 0.0, 0.82521}}},
    {"QFv2_Rec2020.icc", "QFv2 Rec2020", 2.22222, 4.5,
     {{0.6734241, 0.1656411, 0.1251286}, {0.2790177, 0.6753402, 0.0456377}, {-0.00193, 0.0299784, 0.797333}}},
};

/* The join of the linear toe and the power part (equal value, equal slope), by bisection, as the
 * engine finds it; exponent is 1 / gamma. */
static void joinParameters(double exponent, double slope, double* breakLinear, double* offset)
{
    double g0 = slope >= 1.0 ? 0.0 : 1.0, g1 = slope >= 1.0 ? 1.0 : 0.0, m = 0.0;
    for (int step = 0; step < 99; ++step) {
        m = (g1 + g0) * 0.5;
        const int holds = (pow(m / slope, -exponent) - 1.0) / exponent - 1.0 / m > -1.0;
        if (holds)
            g1 = m;
        else
            g0 = m;
    }
    *breakLinear = m / slope;
    *offset = (1.0 / exponent - 1.0) * m;
}

static void setText(cmsHPROFILE h, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(NULL, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(h, tag, mlu);
    cmsMLUfree(mlu);
}

static int writeProfile(const struct Space* s, const char* folder)
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(NULL);
    if (!h)
        return 0;
    cmsSetProfileVersion(h, 2.1);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);

    char model[64];
    snprintf(model, sizeof model, "g%.10gs%.10g!", s->gamma, s->slope);
    setText(h, cmsSigProfileDescriptionTag, s->description);
    setText(h, cmsSigCopyrightTag, "No copyright, use freely");
    setText(h, cmsSigDeviceMfgDescTag, "Quillfen");
    setText(h, cmsSigDeviceModelDescTag, model);

    cmsCIEXYZ white = {0.9642, 1.0, 0.8249};
    cmsWriteTag(h, cmsSigMediaWhitePointTag, &white);
    const cmsTagSignature colorant[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        cmsCIEXYZ xyz = {s->m[0][c], s->m[1][c], s->m[2][c]};
        cmsWriteTag(h, colorant[c], &xyz);
    }

    cmsToneCurve* curve;
    if (s->slope == 0.0) {
        curve = cmsBuildGamma(NULL, s->gamma);
    } else {
        double breakLinear, offset;
        joinParameters(1.0 / s->gamma, s->slope, &breakLinear, &offset);
        const cmsFloat64Number p[7] = {s->gamma, 1.0 / (1.0 + offset), offset / (1.0 + offset), 1.0 / s->slope,
                                       breakLinear * s->slope, 0.0, 0.0};
        /* Sampled, since a version-2 profile has no parametric curves. */
        cmsToneCurve* exact = cmsBuildParametricToneCurve(NULL, 5, p);
        cmsUInt16Number table[1024];
        for (int i = 0; i < 1024; ++i) {
            const double y = cmsEvalToneCurveFloat(exact, (cmsFloat32Number)(i / 1023.0));
            table[i] = (cmsUInt16Number)floor(y * 65535.0 + 0.5);
        }
        cmsFreeToneCurve(exact);
        curve = cmsBuildTabulatedToneCurve16(NULL, 1024, table);
    }
    cmsWriteTag(h, cmsSigRedTRCTag, curve);
    cmsWriteTag(h, cmsSigGreenTRCTag, curve);
    cmsWriteTag(h, cmsSigBlueTRCTag, curve);
    cmsFreeToneCurve(curve);

    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, s->file);
    const int ok = cmsSaveProfileToFile(h, path);
    cmsCloseProfile(h);
    if (!ok)
        fprintf(stderr, "make-output-profiles: cannot write %s\n", path);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-output-profiles <folder>\n");
        return 2;
    }
    mkdir(argv[1], 0755); /* an existing folder is fine */
    for (size_t i = 0; i < sizeof kSpaces / sizeof kSpaces[0]; ++i) {
        if (!writeProfile(&kSpaces[i], argv[1]))
            return 1;
    }
    return 0;
}
