/*
 * Builds the lookup from a kernel's name to the function that does its work and a GPU flag. A
 * constant array of rows is walked once, each row becomes one hash entry, and then further kernel
 * families are handed the same hash in a fixed order. The hash belongs to the caller; nothing here
 * runs a kernel or acts on the flag. QHash keeps one value per key, so a name inserted twice ends
 * up with the later entry, and the order of the steps decides which one that is. The includes
 * supply the declarations of the functions whose names the rows use.
 */
#include "editor/filter/FilterThreadWorker.h"

#include "editor/kernels/BlendKernels.h"
#include "editor/kernels/AdaptiveKernels.h"
#include "editor/kernels/BilateralKernels.h"
#include "editor/kernels/BucketKernels.h"
#include "editor/kernels/DespeckleKernels.h"
#include "editor/kernels/FattalKernels.h"
#include "editor/kernels/MorphologyKernels.h"
#include "editor/kernels/BlurKernels.h"
#include "editor/kernels/BoxBlurKernel.h"
#include "editor/kernels/BokehKernels.h"
#include "editor/kernels/LensBlurKernel.h"
#include "editor/kernels/MotionBlurKernels.h"
#include "editor/kernels/SmartBlurKernel.h"
#include "editor/kernels/ColorKernels.h"
#include "editor/kernels/CircleKernels.h"
#include "editor/kernels/ColorSpaceKernels.h"
#include "editor/kernels/DehazeKernels.h"
#include "editor/kernels/EdgeKernels.h"
#include "editor/kernels/HighlightShadowKernels.h"
#include "editor/kernels/ImageStackKernels.h"
#include "editor/kernels/ExposureFusionKernels.h"
#include "editor/kernels/RemoveShadowKernels.h"
#include "editor/kernels/HueSaturationKernels.h"
#include "editor/kernels/BlackWhiteKernels.h"
#include "editor/kernels/CellophaneKernels.h"
#include "editor/kernels/ChannelMixerKernels.h"
#include "editor/kernels/ChromakeyKernels.h"
#include "editor/kernels/ColorReplacementKernels.h"
#include "editor/kernels/HueReplacementKernels.h"
#include "editor/kernels/LabDistanceKernels.h"
#include "editor/kernels/LensDistortionKernels.h"
#include "editor/kernels/LensfunKernels.h"
#include "editor/kernels/SelectiveColorKernels.h"
#include "editor/kernels/WhiteBalanceKernels.h"
#include "editor/kernels/StrokesKernel.h"
#include "editor/kernels/SurfaceBlurKernel.h"
#include "editor/kernels/ThresholdKernels.h"
#include "editor/kernels/TypeMaskKernels.h"
#include "editor/kernels/WeightedMedianKernel.h"
#include "editor/kernels/EmbossKernels.h"
#include "editor/kernels/GradientKernels.h"
#include "editor/kernels/HistEqualizationKernels.h"
#include "editor/kernels/HistogramMedianKernels.h"
#include "editor/kernels/IllusionKernels.h"
#include "editor/kernels/InpaintKernels.h"
#include "editor/kernels/InpaintPatchKernels.h"
#include "editor/kernels/LaplacianKernels.h"
#include "editor/kernels/DurandKernels.h"
#include "editor/kernels/AshikhminKernels.h"
#include "editor/kernels/GlobalTonemapKernels.h"
#include "editor/kernels/TonemapColorSpaceKernels.h"
#include "editor/kernels/TonemapResamplingKernels.h"
#include "editor/kernels/TonemapScalingKernels.h"
#include "editor/kernels/TonemapStatisticsKernels.h"
#include "editor/kernels/LevelKernels.h"
#include "editor/kernels/LightKernels.h"
#include "editor/kernels/MantiukKernels.h"
#include "editor/kernels/MedianKernels.h"
#include "editor/kernels/HistogramKernels.h"
#include "editor/kernels/LutKernels.h"
#include "editor/kernels/MaskKernels.h"
#include "editor/kernels/MosaicKernels.h"
#include "editor/kernels/NonLocalMeansKernels.h"
#include "editor/kernels/RotateKernels.h"
#include "editor/kernels/ScaleKernels.h"
#include "editor/kernels/StretchKernels.h"
#include "editor/kernels/HdrKernels.h"
#include "editor/kernels/NewsprintKernels.h"
#include "editor/kernels/StainedGlassKernels.h"
#include "editor/kernels/TonemapKernels.h"
#include "editor/kernels/WaveletDenoiseKernels.h"
#include "editor/kernels/GlassKernels.h"
#include "editor/kernels/DitherKernels.h"
#include "editor/kernels/CrayonKernels.h"
#include "editor/kernels/SwimKernels.h"
#include "editor/kernels/SwirlKernels.h"
#include "editor/kernels/TinyPlanetKernel.h"
#include "editor/kernels/TransformKernel.h"
#include "editor/kernels/WarpKernel.h"
#include "editor/kernels/ToneKernels.h"

#include <cmath>

namespace {

// A row is filled by position: name, function, flag. Swapping or inserting fields here means
// changing the rows below in the same way. A row that leaves out its last value gets false for the
// flag, because aggregate initialisation value-initialises the members that are not given. The
// type and the array sit in an unnamed namespace, so code elsewhere can reach a row only through
// the hash that registerKernelTable fills.
struct KernelRow {
    // Becomes the hash key, so a lookup has to match it character for character, including case:
    // "Rgb2LAB" and "LAB2Rgb" are two different kernels, and "rgb2lab" would find neither. The
    // text is read as Latin-1, one byte per character, so a name with characters outside that set
    // would turn into a different key. Two rows with the same name compile without complaint, and
    // the lower one then wins. The pointer refers to a string literal, which lives as long as the
    // program, so there is nothing to free.
    const char* name;
    // Must accept a function of the form that kernelLabDistance has: the request, the band's
    // QVariantMap and the worker that takes the progress. The registration loop does not look at
    // this value, so a row listed without a function would still be inserted, and its name would
    // be found with an empty entry behind it. Code that calls through the hash therefore has to
    // tell a missing name from a missing function.
    FilterKernel kernel;
    // Copied into the entry as it stands, with no check of the machine's hardware. It belongs to
    // the row and not to a family: "Dehaze" carries true while "DehazeNogpu" and "DehazeDarkest"
    // carry false, and "SobelEdge" differs from "SobelEdgeGray" in the same way. A new variant of
    // a kernel therefore needs its own decision here and does not take over the flag of its
    // neighbour.
    bool gpu;
};

// Every kernel name of the registry in its order, with its GPU flag. Families whose bodies are
// not built yet are listed without a function: their requests finish without writing.
const KernelRow kKernelTable[] = {
        {"ColorMatrix", kernelColorMatrix, true},
        {"Blur", kernelBlur, false},
        {"BlurGray", kernelBlurGray, false},
        {"BlurAlpha8", kernelBlurAlpha8, false},
        {"GaussianBlur", kernelGaussianBlur, false},
        {"SmartBlur", kernelSmartBlur, true},
        {"SurfaceBlur", kernelSurfaceBlur, false},
        {"AdaptiveSmooth", kernelAdaptiveSmooth, false},
        {"BoxBlur", kernelBoxBlur, false},
        {"LensBlur", kernelLensBlur, true},
        {"BokehBlur", kernelBokehBlur, false},
        {"Lut", kernelLut, false},
        {"LutY", kernelLutY, true},
        {"Lut3D", kernelLut3D, false},
        {"Vibrance", kernelVibrance, false},
        {"Histogram", kernelHistogram, false},
        {"HistogramGray", kernelHistogramGray, false},
        {"HistogramYuv", kernelHistogramYuv, true},
        {"Scale", kernelScale, false},
        {"ScaleQt", kernelScaleQt, false},
        {"Flip", kernelFlip, false},
        {"Rotate", kernelRotate, false},
        {"Rotate90x", kernelRotate90x, false},
        {"Blend", kernelBlend, true},
        {"BlendBloom", kernelBlendBloom, true},
        {"WhiteBalance", kernelWhiteBalance, false},
        {"Vignette", kernelVignette, false},
        {"ChannelMixer", kernelChannelMixer, false},
        {"Jitter", kernelJitter, false},
        {"Crystallize", kernelCrystallize, false},
        {"Cellophane", kernelCellophane, true},
        {"SobelEdge", kernelSobelEdge, true},
        {"SobelEdgeGray", kernelSobelEdgeGray, false},
        {"Newsprint", kernelNewsprint, false},
        {"Dilate", kernelDilate, true},
        {"DilateFloat", kernelDilateFloat, true},
        {"DilateGray", kernelDilateGray, true},
        {"Erode", kernelErode, true},
        {"ErodeFloat", kernelErodeFloat, true},
        {"ErodeGray", kernelErodeGray, true},
        {"Illusion", kernelIllusion, false},
        {"Circle", kernelCircle, false},
        {"Transform", kernelTransform, false},
        {"ColorEmphasis", kernelColorEmphasis, false},
        {"HueReplacement", kernelHueReplacement, false},
        {"HueReplacementBlack", kernelHueReplacementBlack, false},
        {"HueReplacementSat", kernelHueReplacementSat, false},
        {"ColorReplacement", kernelColorReplacement, false},
        {"Colorize", kernelColorize, false},
        {"Chromakey", kernelChromakey, false},
        {"ChromakeyBW", kernelChromakeyBW, false},
        {"ChromakeyDistance", kernelChromakeyDistance, false},
        {"ChromakeyDistanceCut", kernelChromakeyDistanceCut, false},
        {"LabDistance", kernelLabDistance, false},
        {"HighlightShadow", kernelHighlightShadow, true},
        {"WhiteBlack", kernelWhiteBlack, false},
        {"HighlightShadowMask", kernelHighlightShadowMask, false},
        {"Threshold", kernelThreshold, false},
        {"ThresholdOtsu", kernelThresholdOtsu, false},
        {"AdaptiveThreshold", kernelAdaptiveThreshold, false},
        {"AdaptiveThresholdGray", kernelAdaptiveThresholdGray, false},
        {"MedianBlur", kernelMedianBlur, false},
        {"MedianBlurGray3", kernelMedianBlurGray3, true},
        {"Embossing", kernelEmbossing, true},
        {"Swirl", kernelSwirl, false},
        {"Wave", kernelWave, false},
        {"MotionBlur", kernelMotionBlur, true},
        {"ZoomBlur", kernelZoomBlur, false},
        {"RadialBlur", kernelRadialBlur, false},
        {"GlassTile", kernelGlassTile, false},
        {"GlowBall", kernelGlowBall, false},
        {"Halos", kernelHalos, false},
        {"TinyPlanet", kernelTinyPlanet, false},
        {"Dehaze", kernelDehaze, true},
        {"DehazeNogpu", kernelDehazeNogpu, false},
        {"DehazeDarkest", kernelDehazeDarkest, false},
        {"NLM", kernelNLM, false},
        {"Bilateral", kernelBilateral, false},
        {"WeightedMedian", kernelWeightedMedian, false},
        {"HistogramMedian", kernelHistogramMedian, false},
        {"HistogramBilateral", kernelHistogramBilateral, false},
        {"Distortion", kernelDistortion, false},
        {"ColorAberration", kernelColorAberration, false},
        {"LocalLevelEnhancement", kernelLocalLevelEnhancement, false},
        {"SelectiveColor", kernelSelectiveColor, false},
        {"HueSaturation", kernelHueSaturation, false},
        {"BlendColor", kernelBlendColor, false},
        {"BlendImage", kernelBlendImage, false},
        {"GradientFill", kernelGradientFill, false},
        {"GradientOpacity", kernelGradientOpacity, false},
        {"BWAdjust", kernelBWAdjust, false},
        {"HistEqualization", kernelHistEqualization, false},
        {"HistEqualizationCPU", kernelHistEqualizationCPU, false},
        {"Glass", kernelGlass, false},
        {"StainedGlass", kernelStainedGlass, false},
        {"Stipple", kernelStipple, false},
        {"Strokes", kernelStrokes, false},
        {"Swim", kernelSwim, false},
        {"Underwater", kernelUnderwater, false},
        {"Mosaic", kernelMosaic, false},
        {"MosaicTriangle", kernelMosaicTriangle, false},
        {"Texture", kernelTexture, false},
        {"Paper", kernelPaper, false},
        {"ColorBalance", kernelColorBalance, false},
        {"ColorBalanceLut", kernelColorBalanceLut, false},
        {"GradientMap", kernelGradientMap, false},
        {"Inpaint", kernelInpaint, false},
        {"InpaintPatch", kernelInpaintPatch, false},
        {"Dither", kernelDither, false},
        {"Noise", kernelNoise, false},
        {"Despeckle", kernelDespeckle, false},
        {"Warp", kernelWarp, false},
        {"Opacity", kernelOpacity, false},
        {"Rgb2HSV", kernelRgb2HSV, false},
        {"Rgb2LAB", kernelRgb2LAB, false},
        {"LAB2Rgb", kernelLAB2Rgb, false},
        {"EnhanceScans", kernelEnhanceScans, false},
        {"Kaleidoscope", kernelKaleidoscope, false},
        {"HSV2Rgb", kernelHSV2Rgb, false},
        {"Rgb2YUV", kernelRgb2YUV, false},
        {"YUV2Rgb", kernelYUV2Rgb, false},
        {"Rgb2YUV601", kernelRgb2YUV601, false},
        {"YUV6012Rgb", kernelYUV6012Rgb, false},
        {"Rgb2YCC", kernelRgb2YCC, false},
        {"YCC2Rgb", kernelYCC2Rgb, false},
        {"MaskBlend", kernelMaskBlend, false},
        {"TypeMask", kernelTypeMask, false},
        {"BucketUpdate", kernelBucketUpdate, false},
        {"BucketCompress", kernelBucketCompress, false},
        {"BucketRestore", kernelBucketRestore, false},
        {"Leveltest", kernelLeveltest, false},
        {"Crayon", kernelCrayon, false},
        {"Lensfun", kernelLensfun, false},
        {"LensflarePrepare", kernelLensflarePrepare, false},
        {"DenoiseYCC", kernelDenoiseYCC, false},
        {"Lightbeam", kernelLightbeam, false},
        {"LightbeamMask", kernelLightbeamMask, false},
        {"ScaleDownSupersample", kernelScaleDownSupersample, false},
        {"ScaleUpLanczos", kernelScaleUpLanczos, false},
        {"HistogramRGB", kernelHistogramRGB, false},
        {"StretchRGB", kernelStretchRGB, false},
        {"HDRCopy", kernelHDRCopy, false},
        {"HDRMean", kernelHDRMean, false},
        {"HDRBlur", kernelHDRBlur, false},
        {"HDRLookup", kernelHDRLookup, false},
        {"HDRSaturation", kernelHDRSaturation, false},
        {"HDRConvertImage", kernelHDRConvertImage, false},
        {"ImageStacksResult", kernelImageStacksResult, false},
        {"RemoveShadow", kernelRemoveShadow, false},
        {"RemoveShadowIndex", kernelRemoveShadowIndex, false},
        {"RemoveShadowNormalize", kernelRemoveShadowNormalize, false},
        {"RemoveShadowApplymap", kernelRemoveShadowApplymap, false},
        {"AbSumOfLab", kernelAbSumOfLab, false},
        {"AWBwithLab", kernelAWBwithLab, false},
        {"AWBwithGrayworld", kernelAWBwithGrayworld, false},
        {"AWBwithQM", kernelAWBwithQM, false},
        {"AWBwithXYZ", kernelAWBwithXYZ, false},
        {"Test", kernelTest, false},
};

} // namespace

// Adds to the caller's hash without clearing it: entries under other names stay, and an entry
// under a name from the table is replaced. Running it again writes the same table rows once more,
// so that part gives the same result. QHash does no locking of its own, so the filling has to be
// finished before other threads look names up in the same hash.
void registerKernelTable(QHash<QString, FilterKernelEntry>& kernels)
{
    // The range-for takes its length from the array, so a new row needs no count to be kept in
    // step. Each key is a new QString made from the literal, and the braces pass the function
    // first and the flag second, which has to agree with the member order of FilterKernelEntry.
    // The first row, for example, gives the key "ColorMatrix" with the entry {kernelColorMatrix,
    // true}. A QHash does not keep insertion order, so the order of the rows is lost to anyone who
    // iterates over the result.
    for (const KernelRow& row : kKernelTable)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, row.gpu});
    // From here on, each call receives the hash itself by name, already holding the table's rows.
    // Since these calls come after the loop, an insert under a name that the table also uses would
    // replace the table's entry; moved above the loop, the table would win instead. The same holds
    // between the calls: the later one prevails. A family registered this way needs its call in
    // this list, as a row in the table does not stand in for it.
    registerTonemapKernels(kernels);
    registerLaplacianKernels(kernels);
    registerDurandKernels(kernels);
    registerAshikhminKernels(kernels);
    registerTonemapStatisticsKernels(kernels);
    registerTonemapScalingKernels(kernels);
    registerTonemapColorSpaceKernels(kernels);
    registerTonemapResamplingKernels(kernels);
    registerFattalKernels(kernels);
    registerGlobalTonemapKernels(kernels);
    registerMantiukKernels(kernels);
    // The table has a row of its own named "ImageStacksResult", so a key chosen for an image-stack
    // kernel should differ from that one unless it is meant to take its place.
    registerImageStackKernels(kernels);
    registerExposureFusionKernels(kernels);
}
