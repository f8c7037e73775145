/* Writes the application's generic CMYK output profile ("Generic CMYK Profile.icc").
 *
 * The profile models four process inks on a slightly warm paper: each ink absorbs part of the
 * light per sRGB primary, coverage grows with a little dot gain, and the inks multiply. The
 * device-to-PCS table samples that model; the PCS-to-device table separates with full grey
 * component replacement. Any plausible CMYK profile serves the program; this one is our own.
 *
 * Build and run:  cc -O2 -o make-cmyk-profile make-cmyk-profile.c -llcms2 -lm
 *                 ./make-cmyk-profile "resources/res/icc/Generic CMYK Profile.icc"
 */
#include <lcms2.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static cmsHTRANSFORM g_rgbToLab;
static cmsHTRANSFORM g_labToRgb;

/* Reflectance of each ink at full coverage for linear red, green and blue. */
static const double kInk[4][3] = {
    {0.10, 0.52, 0.88}, /* cyan */
    {0.82, 0.10, 0.42}, /* magenta */
    {0.94, 0.86, 0.08}, /* yellow */
    {0.04, 0.04, 0.05}, /* black */
};
static const double kPaper[3] = {0.95, 0.95, 0.92};

static double encodeSrgb(double v)
{
    if (v <= 0.0031308)
        return 12.92 * v;
    return 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

static double decodeSrgb(double v)
{
    if (v <= 0.04045)
        return v / 12.92;
    return pow((v + 0.055) / 1.055, 2.4);
}

static int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    double rgb[3];
    (void)cargo;
    for (int ch = 0; ch < 3; ++ch) {
        double r = kPaper[ch];
        for (int ink = 0; ink < 4; ++ink) {
            const double a = in[ink] / 65535.0;
            const double gained = 1.0 - pow(1.0 - a, 1.3); /* dot gain */
            r *= 1.0 - gained * (1.0 - kInk[ink][ch]);
        }
        rgb[ch] = encodeSrgb(r);
    }
    cmsCIELab lab;
    cmsDoTransform(g_rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

static int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    cmsCIELab lab;
    double rgb[3];
    (void)cargo;
    cmsLabEncoded2Float(&lab, in);
    cmsDoTransform(g_labToRgb, &lab, rgb, 1);
    for (int ch = 0; ch < 3; ++ch) {
        double v = rgb[ch];
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        /* Undo the paper tint and dot gain approximately, in linear light. */
        v = decodeSrgb(v) / kPaper[ch];
        rgb[ch] = v > 1 ? 1 : v;
    }
    double maxv = rgb[0];
    if (rgb[1] > maxv) maxv = rgb[1];
    if (rgb[2] > maxv) maxv = rgb[2];
    const double k = 1.0 - maxv;
    double c = 0, m = 0, y = 0;
    if (k < 1.0) {
        c = (1.0 - rgb[0] - k) / (1.0 - k);
        m = (1.0 - rgb[1] - k) / (1.0 - k);
        y = (1.0 - rgb[2] - k) / (1.0 - k);
    }
    const double v[4] = {c, m, y, k};
    for (int i = 0; i < 4; ++i) {
        double t = v[i] < 0 ? 0 : v[i] > 1 ? 1 : v[i];
        t = 1.0 - pow(1.0 - t, 1.0 / 1.3); /* inverse dot gain */
        out[i] = (cmsUInt16Number)floor(t * 65535.0 + 0.5);
    }
    return TRUE;
}

static int setText(cmsHPROFILE h, cmsTagSignature sig, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(NULL, 1);
    int ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(h, sig, mlu);
    cmsMLUfree(mlu);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s output.icc\n", argv[0]);
        return 2;
    }
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(NULL);
    g_rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    g_labToRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!g_rgbToLab || !g_labToRgb)
        return 1;

    cmsHPROFILE h = cmsCreateProfilePlaceholder(NULL);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);

    /* The table types want curves on both sides of the grid: identity ones. */
    cmsPipeline* aToB = cmsPipelineAlloc(NULL, 4, 3);
    cmsStage* clutA = cmsStageAllocCLut16bit(NULL, 9, 4, 3, NULL);
    cmsStageSampleCLut16bit(clutA, cmykToLab, NULL, 0);
    cmsPipelineInsertStage(aToB, cmsAT_END, cmsStageAllocToneCurves(NULL, 4, NULL));
    cmsPipelineInsertStage(aToB, cmsAT_END, clutA);
    cmsPipelineInsertStage(aToB, cmsAT_END, cmsStageAllocToneCurves(NULL, 3, NULL));

    cmsPipeline* bToA = cmsPipelineAlloc(NULL, 3, 4);
    cmsStage* clutB = cmsStageAllocCLut16bit(NULL, 17, 3, 4, NULL);
    cmsStageSampleCLut16bit(clutB, labToCmyk, NULL, 0);
    cmsPipelineInsertStage(bToA, cmsAT_END, cmsStageAllocToneCurves(NULL, 3, NULL));
    cmsPipelineInsertStage(bToA, cmsAT_END, clutB);
    cmsPipelineInsertStage(bToA, cmsAT_END, cmsStageAllocToneCurves(NULL, 4, NULL));

    int ok = cmsWriteTag(h, cmsSigAToB0Tag, aToB)
        && cmsWriteTag(h, cmsSigBToA0Tag, bToA)
        && cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ())
        && setText(h, cmsSigProfileDescriptionTag, "Generic CMYK Profile")
        && setText(h, cmsSigCopyrightTag, "No copyright, use freely");
    if (ok)
        ok = cmsSaveProfileToFile(h, argv[1]);

    cmsPipelineFree(aToB);
    cmsPipelineFree(bToA);
    cmsCloseProfile(h);
    cmsDeleteTransform(g_rgbToLab);
    cmsDeleteTransform(g_labToRgb);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    if (!ok) {
        fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
