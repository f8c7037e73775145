#include "editor/shell/macro/MacroFilterContainer.h"

#include "editor/workers/FilterBlendImageWorker.h"
#include "editor/artistic/FilterBokehblurWorker.h"
#include "editor/artistic/FilterDitherWorker.h"
#include "editor/artistic/FilterEdgeWorker.h"
#include "editor/workers/FilterGlassWorker.h"
#include "editor/workers/FilterMosaicWorker.h"
#include "editor/artistic/FilterStippleWorker.h"
#include "editor/artistic/FilterStrokesWorker.h"
#include "editor/artistic/FilterSuperResolutionWorker.h"
#include "editor/artistic/FilterTrianglesWorker.h"
#include "editor/artistic/OneSliderFilters.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/basic/FilterBlurTypesWorker.h"
#include "editor/workers/FilterColorPencilWorker.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/workers/FilterCrystallizeWorker.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/basic/FilterEmbossingWorker.h"
#include "editor/basic/FilterFilmGrainWorker.h"
#include "editor/basic/FilterLensCorrectionWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/basic/FilterMiniatureWorker.h"
#include "editor/workers/FilterNewsprintWorker.h"
#include "editor/basic/FilterPerspectiveWorker.h"
#include "editor/basic/FilterReflectionWorker.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/workers/FilterSmartBlurWorker.h"
#include "editor/basic/FilterTinyPlanetWorker.h"
#include "editor/workers/FilterWatercolorPencilWorker.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/Filter3DlutWorker.h"
#include "editor/workers/FilterAutocolorWorker.h"
#include "editor/color/FilterBWAdjustWorker.h"
#include "editor/color/FilterChannelMixerWorker.h"
#include "editor/workers/FilterChromaticAberrationWorker.h"
#include "editor/color/FilterColorBalanceWorker.h"
#include "editor/color/FilterColorEmphasisWorker.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/color/FilterDehazeWorker.h"
#include "editor/color/FilterDespeckleWorker.h"
#include "editor/color/FilterEnhanceScansWorker.h"
#include "editor/color/FilterFillPatternWorker.h"
#include "editor/color/FilterFillWorker.h"
#include "editor/color/FilterGradientFillWorker.h"
#include "editor/color/FilterGradientMapWorker.h"
#include "editor/workers/FilterHighlightShadowWorker.h"
#include "editor/color/FilterHueReplacementWorker.h"
#include "editor/color/FilterHueSaturationWorker.h"
#include "editor/color/FilterLensfunWorker.h"
#include "editor/color/FilterLevelWorker.h"
#include "editor/workers/FilterMagicColorWorker.h"
#include "editor/color/FilterNoiseWorker.h"
#include "editor/workers/FilterOpacityWorker.h"
#include "editor/color/FilterSelectiveColorWorker.h"
#include "editor/workers/FilterThresholdWorker.h"
#include "editor/color/FilterVibranceWorker.h"
#include "editor/decor/FilterTypemaskWorker.h"
#include "editor/distort/FilterBorderLineWorker.h"
#include "editor/distort/FilterCutWorker.h"
#include "editor/distort/FilterFisheyeWorker.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/distort/FilterMatteWorker.h"
#include "editor/distort/FilterOffsetWorker.h"
#include "editor/distort/FilterReplaceImageWorker.h"
#include "editor/workers/FilterResizeWorker.h"
#include "editor/distort/FilterStretchWorker.h"
#include "editor/distort/FilterSwimWorker.h"
#include "editor/distort/FilterTransformWorker.h"
#include "editor/distort/FilterTrimWorker.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterFlipWorker.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterStraightenWorker.h"
#include "editor/filter/FilterVignetteWorker.h"
#include "editor/filter/FilterWhiteBalanceWorker.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/light/FilterLightbeamWorker.h"
#include "editor/lines/FilterConcentricWorker.h"
#include "editor/lines/FilterDirectionBlurWorker.h"
#include "editor/lines/FilterGeometricCollageWorker.h"
#include "editor/lines/FilterLightEmbossWorker.h"
#include "editor/lines/FilterMattingWorker.h"
#include "editor/workers/FilterArtisticSTWorker.h"
#include "editor/lines/FilterGradientOpacityWorker.h"
#include "editor/lines/FilterLinesWorker.h"
#include "editor/lines/FilterRadialSpeedLinesWorker.h"
#include "editor/lines/FilterSunrayWorker.h"
#include "editor/threed/Filter3DWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/lines/AlphaMatte.h"
#include "editor/core/ActionProperty.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStackedWidget>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace MACRO {

namespace {

const QString BasicPrefix = QStringLiteral("BASIC_");

FilterWorker* makeColorManager()
{
    auto* manager = new Filter3DlutManagerWorker;
    auto* color = new FilterColorWorker;
    manager->registerWorker(QStringLiteral("Color"), color, 2);
    return manager;
}

struct Entry {
    const char* id;
    const char* titleKey;
    FilterWorker* (*make)();
};

// Every macro id with its title key and the maker of its worker (none for the two extras).
const Entry Entries[] = {
        {"EXTRA_Object", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "object/objects"), nullptr},
        {"EXTRA_Decoration", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "decoration/title"), nullptr},
        {"Clarity", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/clarity"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Decolor", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/decolor"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Brighten", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/brighten"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Darken", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/darken"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Deepen", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/deepen"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"RotateLeft", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "rotate/left"), []() -> FilterWorker* { return new FilterRotateWorker; }},
        {"RotateRight", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "rotate/right"), []() -> FilterWorker* { return new FilterRotateWorker; }},
        {"Rotate", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "rotate/rotate"), []() -> FilterWorker* { return new FilterRotateWorker; }},
        {"Straighten", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "rotate/straighten"), []() -> FilterWorker* { return new FilterStraightenWorker; }},
        {"FlipH", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "rotate/fliphorizontal"), []() -> FilterWorker* { return new FilterFlipWorker; }},
        {"FlipV", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "rotate/flipvertical"), []() -> FilterWorker* { return new FilterFlipWorker; }},
        {"Bloom", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/bloom"), []() -> FilterWorker* { return new FilterBloomWorker; }},
        {"GrayScale", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/grayscale"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Sepia", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/sepia"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Bandicoot", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/bandicoot"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"BlackAndWhite", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/bw"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Negative", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/negative"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"AutoLevel", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/autolevel"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"AutoContrast", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/autocontrast"), []() -> FilterWorker* { return new FilterColorWorker; }},
        {"Sharpen", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/sharpen"), []() -> FilterWorker* { return new FilterSharpenWorker; }},
        {"Blur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/blur"), []() -> FilterWorker* { return new FilterBlurTypesWorker; }},
        {"WhiteBalance", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/whitebalance"), []() -> FilterWorker* { return new FilterWhiteBalanceWorker; }},
        {"Vignette", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/vignette"), []() -> FilterWorker* { return new FilterVignetteWorker; }},
        {"Color", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "color/color"), makeColorManager},
        {"3Dlut", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/3dlut"), []() -> FilterWorker* { return new Filter3DlutWorker; }},
        {"Vibrance", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/vibrance"), []() -> FilterWorker* { return new FilterVibranceWorker; }},
        {"MagicColor", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/magiccolor"), []() -> FilterWorker* { return new FilterMagicColorWorker; }},
        {"AutoColor", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/autocolor"), []() -> FilterWorker* { return new FilterAutocolorWorker; }},
        {"Noise", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/addnoise"), []() -> FilterWorker* { return new FilterNoiseWorker; }},
        {"Despeckle", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/despeckle"), []() -> FilterWorker* { return new FilterDespeckleWorker; }},
        {"Dehaze", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/dehaze"), []() -> FilterWorker* { return new FilterDehazeWorker; }},
        {"HighlightShadow", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "highlights/highlightsshadows"), []() -> FilterWorker* { return new FilterHighlightShadowWorker; }},
        {"ColorEmphasis", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/coloremphasis"), []() -> FilterWorker* { return new FilterColorEmphasisWorker; }},
        {"HueReplacement", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/colorreplacement"), []() -> FilterWorker* { return new FilterHueReplacementWorker; }},
        {"Fill", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/colorfill"), []() -> FilterWorker* { return new FilterFillWorker; }},
        {"PatternFill", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/patternfill"), []() -> FilterWorker* { return new FilterFillPatternWorker; }},
        {"Curve", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "curves/curves"), []() -> FilterWorker* { return new FilterCurveWorker; }},
        {"Level", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "levels/levels"), []() -> FilterWorker* { return new FilterLevelWorker; }},
        {"ColorBalance", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/colorbalance"), []() -> FilterWorker* { return new FilterColorBalanceWorker; }},
        {"ChannelMixer", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/channelmixer"), []() -> FilterWorker* { return new FilterChannelMixerWorker; }},
        {"SelectiveColor", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/selectivecolor"), []() -> FilterWorker* { return new FilterSelectiveColorWorker; }},
        {"HueSaturatioin", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "color/huesaturation"), []() -> FilterWorker* { return new FilterHueSaturationWorker; }},
        {"GradientFill", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/gradientfill"), []() -> FilterWorker* { return new FilterGradientFillWorker; }},
        {"GradientMap", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/gradientmap"), []() -> FilterWorker* { return new FilterGradientMapWorker; }},
        {"BWAdjust", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/bw"), []() -> FilterWorker* { return new FilterBWAdjustWorker; }},
        {"ChromaticAberration", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/chromaticaberration"), []() -> FilterWorker* { return new FilterChromaticAberrationWorker; }},
        {"Opacity", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "opacity"), []() -> FilterWorker* { return new FilterOpacityWorker; }},
        {"EnhanceScans", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/enhancescans"), []() -> FilterWorker* { return new FilterEnhanceScansWorker; }},
        {"Threshold", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "threshold"), []() -> FilterWorker* { return new FilterThresholdWorker; }},
        {"Lensfun", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/lensprofilecorrection"), []() -> FilterWorker* { return new FilterLensfunWorker; }},
        {"LensBlur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/lensblur"), []() -> FilterWorker* { return new FilterLensblurWorker; }},
        {"Crop", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "crop/crop"), []() -> FilterWorker* { return new FilterCropWorker; }},
        {"Miniature", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/miniature"), []() -> FilterWorker* { return new FilterMiniatureWorker; }},
        {"FilmGrain", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/filmgrain"), []() -> FilterWorker* { return new FilterFilmGrainWorker; }},
        {"Denoise", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/denoise"), []() -> FilterWorker* { return new FilterDenoiseWorker(9, 0); }},
        {"SmartBlur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/smartblur"), []() -> FilterWorker* { return new FilterSmartBlurWorker; }},
        {"Dilate", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/dilate"), []() -> FilterWorker* { return OneSliderFilters::createWorker(QStringLiteral("Dilate")); }},
        {"Erode", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/erode"), []() -> FilterWorker* { return OneSliderFilters::createWorker(QStringLiteral("Erode")); }},
        {"RemoveColorCast", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/removecolorcast"), []() -> FilterWorker* { return new FilterSimpleWorker(QStringLiteral("Colorize")); }},
        {"Colorize", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/colorize"), []() -> FilterWorker* { return new FilterSimpleWorker(QStringLiteral("Colorize")); }},
        {"Jitter", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/jitter"), []() -> FilterWorker* { return OneSliderFilters::createWorker(QStringLiteral("Jitter")); }},
        {"Embossing", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/embossing"), []() -> FilterWorker* { return new FilterEmbossingWorker; }},
        {"WatercolorPencil", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/watercolorpencil"), []() -> FilterWorker* { return new FilterWatercolorPencilWorker; }},
        {"ColorPencil", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/colorpencil"), []() -> FilterWorker* { return new FilterColorPencilWorker; }},
        {"Cellophane", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/cellophane"), []() -> FilterWorker* { return OneSliderFilters::createWorker(QStringLiteral("Cellophane")); }},
        {"Newsprint", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/newsprint"), []() -> FilterWorker* { return new FilterNewsprintWorker; }},
        {"Kaleidoscope", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/kaleidoscope"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("Kaleidoscope")); }},
        {"Crystallize", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/crystallize"), []() -> FilterWorker* { return new FilterCrystallizeWorker; }},
        {"GlassTile", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/glasstile"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("GlassTile")); }},
        {"Illusion", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/illusion"), []() -> FilterWorker* { return OneSliderFilters::createWorker(QStringLiteral("Illusion")); }},
        {"Crayon", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/crayon"), []() -> FilterWorker* { return OneSliderFilters::createWorker(QStringLiteral("Crayon")); }},
        {"MotionBlur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/motionblur"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("MotionBlur")); }},
        {"ZoomBlur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/zoomblur"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("ZoomBlur")); }},
        {"RadialBlur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/radialblur"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("RadialBlur")); }},
        {"Swirl", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/swirl"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("Swirl")); }},
        {"Wave", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/wave"), []() -> FilterWorker* { return BasicSimpleFilters::createWorker(QStringLiteral("Wave")); }},
        {"TinyPlanet", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/tinyplanet"), []() -> FilterWorker* { return new FilterTinyPlanetWorker; }},
        {"Reflection", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/reflection"), []() -> FilterWorker* { return new FilterReflectionWorker; }},
        {"Perspective", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/perspective"), []() -> FilterWorker* { return new FilterPerspectiveWorker; }},
        {"LensCorrection", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/lenscorrection"), []() -> FilterWorker* { return new FilterLensCorrectionWorker; }},
        {"Hdr", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/hdr"), []() -> FilterWorker* { return new FilterHDRWorker; }},
        {"LocalLaplacian", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/surrealistic"), []() -> FilterWorker* { return new FilterHDRWorker; }},
        // The CLAHE page's steps are stored with macros like the HDR page's: same worker, type 0.
        {"CLAHE", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/clahe"), []() -> FilterWorker* { return new FilterHDRWorker; }},
        {"Trim", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "crop/trim"), []() -> FilterWorker* { return new FilterTrimWorker; }},
        {"Resize", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "resize/resize"), []() -> FilterWorker* { return new FilterResizeWorker(0); }},
        {"Swim", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/underwater"), []() -> FilterWorker* { return new FilterSwimWorker; }},
        {"Stretch", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/stretch"), []() -> FilterWorker* { return new FilterStretchWorker; }},
        {"Cut", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/scissor"), []() -> FilterWorker* { return new FilterCutWorker; }},
        {"Fisheye", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/fisheye"), []() -> FilterWorker* { return new FilterFisheyeWorker; }},
        {"Margin", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/margin"), []() -> FilterWorker* { return new FilterMarginWorker; }},
        {"Offset", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/offset"), []() -> FilterWorker* { return new FilterOffsetWorker; }},
        {"BorderLine", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/borderline"), []() -> FilterWorker* { return new FilterBorderLineWorker; }},
        {"ReplaceImage", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/replaceimage"), []() -> FilterWorker* { return new FilterReplaceImageWorker; }},
        {"Matte", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/matte"), []() -> FilterWorker* { return new FilterMatteWorker; }},
        {"Transform", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/transform"), []() -> FilterWorker* { return new FilterTransformWorker; }},
        {"Warp", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/warp"), []() -> FilterWorker* { return new FilterTransformWorker; }},
        {"SuperResolution", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/superresolution"), []() -> FilterWorker* { return new FilterSuperResolutionWorker; }},
        {"Bokeh", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/bokehblur"), []() -> FilterWorker* { return new FilterBokehblurWorker; }},
        {"Edge", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/edge"), []() -> FilterWorker* { return new FilterEdgeWorker; }},
        {"Posterization", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/posterize"), []() -> FilterWorker* { return new FilterBlendImageWorker; }},
        {"Dither", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/dither"), []() -> FilterWorker* { return new FilterDitherWorker; }},
        {"Stipple", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/stipple"), []() -> FilterWorker* { return new FilterStippleWorker; }},
        {"Strokes", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/brushstrokes"), []() -> FilterWorker* { return new FilterStrokesWorker; }},
        {"Mosaic", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "brush/mosaic"), []() -> FilterWorker* { return new FilterMosaicWorker; }},
        {"Triangles", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/triangles"), []() -> FilterWorker* { return new FilterTrianglesWorker; }},
        {"FrostedGlass", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/frostedglass"), []() -> FilterWorker* { return new FilterGlassWorker; }},
        {"StainedGlass", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/stainedglass"), []() -> FilterWorker* { return new FilterGlassWorker; }},
        {"Film", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/film"), []() -> FilterWorker* { return new FilterFilmWorker; }},
        {"Light", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/light"), []() -> FilterWorker* { return new FilterFilmWorker; }},
        {"Lightbeam", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/spotlight"), []() -> FilterWorker* { return new FilterLightbeamWorker; }},
        {"GradientOpacity", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/gradientopacity"), []() -> FilterWorker* { return new FilterGradientOpacityWorker; }},
        {"RadialSpeedLines", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/radialspeedlines"), []() -> FilterWorker* { return new FilterRadialSpeedLinesWorker; }},
        {"Concentric", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/concentric"), []() -> FilterWorker* { return new FilterConcentricWorker; }},
        {"Lines", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/lines"), []() -> FilterWorker* { return new FilterLinesWorker; }},
        {"GeometricCollage", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/geometriccollage"), []() -> FilterWorker* { return new FilterGeometricCollageWorker; }},
        {"LightEmboss", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/lightemboss"), []() -> FilterWorker* { return new FilterLightEmbossWorker; }},
        {"Matting", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/matting"), []() -> FilterWorker* { return new FilterMattingWorker; }},
        {"ArtisticST", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/artisticst"), []() -> FilterWorker* { return new FilterArtisticSTWorker; }},
        {"Sunray", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/sunrays"), []() -> FilterWorker* { return new FilterSunrayWorker; }},
        {"DirectionBlur", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/directionblur"), []() -> FilterWorker* { return new FilterDirectionBlurWorker; }},
        {"TypeMask", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/typemask"), []() -> FilterWorker* { return new FilterTypemaskWorker; }},
        {"3DObject", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/3dobject"), []() -> FilterWorker* { return new Filter3DWorker; }},
        {"3DPlane", QT_TRANSLATE_NOOP("MACRO::MacroFilterContainer", "filter/3dplane"), []() -> FilterWorker* { return new Filter3DWorker; }},
};

// A number a page stores for a step, with the range of its control.
struct Range {
    const char* key;
    double lowest;
    double highest;
};

// What the steps of an id need to be played: the ranges of their numbers (keys inside a nested
// map as "map/key") and the keys without which the filter has nothing to work from.
struct StepLimits {
    const char* id;
    std::vector<Range> ranges;
    std::vector<const char*> required;
};

// The ranges are the controls' of each page (a blur's the widest of its types); points of a
// page's point frame are fractions of the picture, as the point filter pages keep them.
const StepLimits Limits[] = {
        {"Perspective", {{"perspectiveX", -0.5, 0.5}, {"perspectiveY", -0.5, 0.5}}, {}},
        // Without its shape nothing of the photo is kept: the result would be the gap's fill.
        {"Cut", {{"baseline", 0, 100}, {"distance", 0, 100}, {"scale", 50, 200}}, {"path"}},
        {"FlipH", {}, {"direction"}},
        {"FlipV", {}, {"direction"}},
        {"Blur", {{"radius", 0.1, 300}, {"amount", 0.1, 300}}, {}},
        {"LensBlur", {{"radius", 1, 50}}, {}},
        {"Sharpen", {{"radius", 0.1, 100}, {"threshold", 0, 128}, {"amount", 10, 200}}, {}},
        {"DirectionBlur", {{"type", 0, 1}, {"radius", 0.1, 300}, {"angle", 0, 360}}, {}},
        {"Edge", {{"amount", 5, 100}}, {}},
        {"Mosaic", {{"amount", 1, 100}}, {}},
        {"Fisheye", {{"amount", -100, 100}, {"pointparameters/centerpos", 0, 1}}, {}},
        {"Swirl", {{"amount", 1, 200}, {"pointparameters/centerpos", 0, 1}}, {}},
        {"RadialBlur", {{"angle", 1, 20}, {"pointparameters/centerpos", 0, 1}}, {}},
        {"FrostedGlass", {{"type", 0, 0}, {"radius", 1, 100}}, {}},
        {"StainedGlass", {{"type", 1, 1}, {"radius", 1, 100}, {"number", 3, 8}}, {}},
        {"Threshold", {{"threshold", -1, 254}, {"radius", 1, 200}, {"delta", 1, 20}, {"blur", 0, 100}}, {"threshold"}},
        // Emptied, every weight is 0 and the picture black: the three that keep a channel are needed.
        {"ChannelMixer",
         {{"rr", -200, 200}, {"rg", -200, 200}, {"rb", -200, 200}, {"cr", -200, 200}, {"gr", -200, 200},
          {"gg", -200, 200}, {"gb", -200, 200}, {"cg", -200, 200}, {"br", -200, 200}, {"bg", -200, 200},
          {"bb", -200, 200}, {"cb", -200, 200}, {"mr", -200, 200}, {"mg", -200, 200}, {"mb", -200, 200},
          {"cm", -200, 200}},
         {"rr", "gg", "bb"}},
        {"ColorPencil", {{"amount", 10, 100}}, {"amount"}},
        {"Embossing", {{"amount", 1, 20}, {"bias", -100, 100}}, {"amount"}},
        {"Colorize", {{"hue", 0, 360}, {"saturation", 0, 100}, {"amount", 0, 100}}, {}},
        // The page stores the turned hue unwrapped and -1 for the saturation it keeps.
        {"RemoveColorCast", {{"hue", -360000, 360000}, {"saturation", -1, 100}, {"amount", 0, 100}}, {}},
        {"GradientFill", {{"alpha", 0, 100}, {"angle", -180, 180}, {"pointparameters/centerpos", 0, 1}}, {}},
        {"PatternFill", {{"alpha", 0, 100}}, {}},
        {"HueSaturatioin",
         {{"channel", 0, 7}, {"opacity", 0, 100}, {"process", 0, 1}, {"hue0", -180, 180},
          {"hue1", -180, 180}, {"hue2", -180, 180}, {"hue3", -180, 180}, {"hue4", -180, 180},
          {"hue5", -180, 180}, {"hue6", -180, 180}, {"saturation0", -100, 100}, {"saturation1", -100, 100},
          {"saturation2", -100, 100}, {"saturation3", -100, 100}, {"saturation4", -100, 100},
          {"saturation5", -100, 100}, {"saturation6", -100, 100}, {"lightness0", -100, 100},
          {"lightness1", -100, 100}, {"lightness2", -100, 100}, {"lightness3", -100, 100},
          {"lightness4", -100, 100}, {"lightness5", -100, 100}, {"lightness6", -100, 100},
          {"hr0_1", -360, 720}, {"hr0_2", -360, 720}, {"hr0_3", -360, 720}, {"hr0_4", -360, 720},
          {"hr0_5", -360, 720}, {"hr0_6", -360, 720}, {"hr1_1", -360, 720}, {"hr1_2", -360, 720},
          {"hr1_3", -360, 720}, {"hr1_4", -360, 720}, {"hr1_5", -360, 720}, {"hr1_6", -360, 720},
          {"hr2_1", -360, 720}, {"hr2_2", -360, 720}, {"hr2_3", -360, 720}, {"hr2_4", -360, 720},
          {"hr2_5", -360, 720}, {"hr2_6", -360, 720}, {"hr3_1", -360, 720}, {"hr3_2", -360, 720},
          {"hr3_3", -360, 720}, {"hr3_4", -360, 720}, {"hr3_5", -360, 720}, {"hr3_6", -360, 720}},
         {}},
        {"LightEmboss",
         {{"length", 1, 100}, {"softness", -100, 100}, {"angle", 0, 360}, {"altitude", 0, 90}, {"opacity", 0, 100}},
         {}},
        {"Lightbeam",
         {{"pad", 0, 100}, {"diffuse", 0, 100}, {"specular", 0, 100}, {"shininess", 0, 100}, {"ambient", 0, 100}},
         {"pointparameters"}},
        {"Opacity", {{"opacity", 0, 100}}, {"opacity"}},
        // The margins' upper end follows the picture; the page never goes below 0.
        {"Matte",
         {{"opacity", 0, 100}, {"marginTop", 0, 100000}, {"marginBottom", 0, 100000}, {"marginLeft", 0, 100000},
          {"marginRight", 0, 100000}, {"round", 0, 500}},
         {"opacity"}},
        {"GradientOpacity",
         {{"alpha", 0, 100}, {"scale", 10, 150}, {"angle", 0, 360}, {"pointparameters/centerpos", 0, 1}},
         {"gradientOpacity"}},
        {"TypeMask",
         {{"size", 50, 150}, {"xpos", -90, 90}, {"ypos", -90, 90}, {"angle", -180, 180}, {"letterspacing", -50, 50},
          {"linespacing", -50, 50}, {"dropshadowlength", 1, 100}, {"dropshadowradius", 0, 100},
          {"dropshadowangle", 0, 360}},
         {"text"}},
};

// The filter's id of a step, without the prefix of the basic mode's steps.
QString unprefixed(const QString& macroId)
{
    return macroId.startsWith(BasicPrefix) ? macroId.mid(BasicPrefix.size()) : macroId;
}

const StepLimits* limitsOf(const QString& macroId)
{
    const QString id = unprefixed(macroId);
    for (const StepLimits& limits : Limits) {
        if (id == QLatin1String(limits.id))
            return &limits;
    }
    return nullptr;
}

// The value limited to [lowest, highest], of the type it came as (an int stays an int while
// its limit is whole: a fractional end is kept as it is, never rounded past). Invalid for a
// value that is not a finite number: the step is refused rather than played at some end.
// A point's coordinates are finite here: nonFiniteKey refused the step before.
QVariant limited(const QVariant& value, double lowest, double highest)
{
    if (value.type() == QVariant::PointF || value.type() == QVariant::Point) {
        const QPointF p = value.toPointF();
        const QVariant x = limited(p.x(), lowest, highest), y = limited(p.y(), lowest, highest);
        return QPointF(x.toDouble(), y.toDouble());
    }
    bool ok = false;
    double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QVariant();
    v = std::clamp(v, lowest, highest);
    switch (int(value.type())) {
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        if (v == std::round(v))
            return int(v);
        return v;
    case QMetaType::Float:
        return float(v);
    default:
        return v;
    }
}

// A number anywhere in the step (nested maps and lists, points) that is not finite; its key.
QString nonFiniteKey(const QVariantMap& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant& v = it.value();
        switch (int(v.type())) {
        case QVariant::Double:
        case QMetaType::Float:
            if (!std::isfinite(v.toDouble()))
                return it.key();
            break;
        case QVariant::PointF: {
            const QPointF p = v.toPointF();
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return it.key();
            break;
        }
        case QVariant::RectF: {
            const QRectF r = v.toRectF();
            if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
                return it.key();
            break;
        }
        case QVariant::Map: {
            const QString inner = nonFiniteKey(v.toMap());
            if (!inner.isEmpty())
                return it.key() + QLatin1Char('/') + inner;
            break;
        }
        case QVariant::List: {
            const QVariantList list = v.toList();
            for (int i = 0; i < list.size(); ++i) {
                const QString inner = nonFiniteKey({{QString::number(i), list.at(i)}});
                if (!inner.isEmpty())
                    return it.key() + QLatin1Char('/') + inner;
            }
            break;
        }
        default:
            break;
        }
    }
    return QString();
}

// The steps whose filter runs a model of the resources: without its file the step is refused
// (the filter would return the photo's tiles or the photo itself as if it had run).
struct ModelStep {
    const char* id;
    const char* resource;
};
const ModelStep ModelSteps[] = {
        {"SuperResolution", TensorInterpreter::SuperResolutionModel},
        {"Sunray", FilterSunrayWorker::ModelPath},
        {"Matting", AlphaMatteModelPath},
        {"ArtisticST", FilterArtisticSTWorker::ModelPath},
};

QString refusalText(const char* key, const QString& argument = QString())
{
    const QString text = QCoreApplication::translate("MACRO::MacroFilterContainer", key);
    return argument.isNull() ? text : text.arg(argument);
}

QBasicMutex InstanceMutex;
MacroFilterContainer* Instance = nullptr;

} // namespace

MacroFilterContainer::MacroFilterContainer()
{
    initBasicMacroIds();
    initTitles();
}

MacroFilterContainer::~MacroFilterContainer()
{
    {
        QMutexLocker lock(&InstanceMutex);
        if (Instance == this)
            Instance = nullptr;
    }
    QMutexLocker lock(&m_mutex);
    delete m_workers;
    m_workers = nullptr;
    qDeleteAll(m_threadWorkers);
    m_threadWorkers.clear();
}

MacroFilterContainer* MacroFilterContainer::instance()
{
    // The batch thread may ask first; the lock makes the catalogue once.
    QMutexLocker lock(&InstanceMutex);
    if (!Instance) {
        Instance = new MacroFilterContainer;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            if (Instance->thread() == app->thread()) {
                Instance->setParent(app);
            } else {
                // Made on another thread: it belongs to the GUI thread, which adopts it there.
                MacroFilterContainer* made = Instance;
                made->moveToThread(app->thread());
                QMetaObject::invokeMethod(app, [made, app]() { made->setParent(app); }, Qt::QueuedConnection);
            }
        }
    }
    return Instance;
}

void MacroFilterContainer::initBasicMacroIds()
{
    const QString basic[][2] = {
            {"AutoColor", "AutoColor"},
            {"AutoLevel", "AutoLevel"},
            {"AutoContrast", "AutoContrast"},
            {"Vibrance", BasicPrefix + "Vibrance"},
            {"Clarity", BasicPrefix + "Clarity"},
            {"Decolor", BasicPrefix + "Decolor"},
            {"Brighten", BasicPrefix + "Brighten"},
            {"Darken", BasicPrefix + "Darken"},
            {"Deepen", BasicPrefix + "Deepen"},
            {"Highlight", "HighlightShadow"},
            {"Shadow", "HighlightShadow"},
            {"Sharpen", "Sharpen"},
            {"Blur", "Blur"},
            {"LensBlur", BasicPrefix + "LensBlur"},
            {"SmartBlur", "SmartBlur"},
            {"Bloom", "Bloom"},
            {"Vignette", "Vignette"},
            {"FilmGrain", "FilmGrain"},
    };
    for (const auto& pair : basic)
        m_basicIds.insert(pair[0], pair[1]);
    for (const char* id : {"Miniature", "ColorEmphasis", "HueReplacement", "WhiteBalance", "Dither", "Lightbeam",
                           "3Dlut", "Crop", "Resize"})
        m_notEditable.insert(QString::fromLatin1(id), true);
}

void MacroFilterContainer::initTitles()
{
    for (const Entry& entry : Entries) {
        const QString id = QString::fromLatin1(entry.id);
        const QString key = QString::fromLatin1(entry.titleKey);
        m_titleKeys.insert(id, key);
        m_titleKeys.insert(BasicPrefix + id, key);
    }
}

FilterWorkerSet* MacroFilterContainer::initFilters()
{
    auto* set = new FilterWorkerSet;
    for (const Entry& entry : Entries) {
        if (!entry.make)
            continue;
        // Each key has its own instance: the two never share a worker's state.
        addFilter(set, QString::fromLatin1(entry.id), entry.make(), entry.make());
    }
    return set;
}

void MacroFilterContainer::addFilter(FilterWorkerSet* set, const QString& macroId, FilterWorker* worker,
                                     FilterWorker* basicWorker)
{
    if (worker)
        addWorker(set, macroId, worker);
    if (basicWorker)
        addWorker(set, BasicPrefix + macroId, basicWorker);
}

void MacroFilterContainer::addWorker(FilterWorkerSet* set, const QString& macroId, FilterWorker* worker)
{
    set->insert(macroId, worker);
}

FilterWorkerSet* MacroFilterContainer::workers()
{
    QThread* current = QThread::currentThread();
    QMutexLocker lock(&m_mutex);
    if (current == thread()) {
        if (!m_workers)
            m_workers = initFilters();
        return m_workers;
    }
    FilterWorkerSet*& set = m_threadWorkers[current];
    if (!set) {
        set = initFilters();
        // Kept while the thread object lives, so a runner may hold on to it between runs.
        connect(current, &QObject::destroyed, this, [this, current]() { forgetThread(current); },
                Qt::DirectConnection);
    }
    return set;
}

void MacroFilterContainer::forgetThread(QThread* thread)
{
    FilterWorkerSet* set = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        set = m_threadWorkers.take(thread);
    }
    delete set;
}

QString MacroFilterContainer::title(const QString& macroId) const
{
    const QString key = m_titleKeys.value(macroId).toString();
    if (key.isEmpty())
        return QString();
    return QCoreApplication::translate("MACRO::MacroFilterContainer", key.toUtf8().constData());
}

QString MacroFilterContainer::basicMacroId(const QString& actionName) const
{
    return m_basicIds.value(actionName).toString();
}

bool MacroFilterContainer::isEditable(const QString& macroId) const
{
    return !m_notEditable.value(macroId).toBool();
}

QVariantMap MacroFilterContainer::createStepRow(QBoxLayout* layout, QVariantMap* checkBoxes, const QString& macroId,
                                                const QVariant& slotIndex, bool state) const
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("row"));
    auto* rowLayout = new QHBoxLayout(frame);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    if (layout)
        layout->addWidget(frame);
    auto* leftBox = new QStackedWidget;
    leftBox->setObjectName(QStringLiteral("leftBox"));
    rowLayout->addWidget(leftBox);
    auto* checkBox = new QCheckBox;
    checkBox->setProperty("_slotIndex", slotIndex);
    checkBox->setChecked(state);
    checkBox->setText(title(macroId));
    leftBox->addWidget(checkBox);
    const QString slotKey = slotIndex.type() == QVariant::String ? slotIndex.toString()
                                                                  : QString::asprintf("%d", slotIndex.toInt());
    if (checkBoxes)
        checkBoxes->insert(slotKey, QVariant::fromValue(static_cast<void*>(checkBox)));
    return {{QStringLiteral("frame"), QVariant::fromValue(static_cast<void*>(frame))},
            {QStringLiteral("checkBox"), QVariant::fromValue(static_cast<void*>(checkBox))}};
}

bool MacroFilterContainer::prepareStep(ActionProperty* step, QString* error) const
{
    if (!step)
        return true;
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString id = unprefixed(step->macroId());
    for (const ModelStep& model : ModelSteps) {
        if (id == QLatin1String(model.id)) {
            const QString missing = TensorInterpreter::missingModelText(QString::fromLatin1(model.resource));
            if (!missing.isEmpty())
                return refuse(missing);
        }
    }
    QVariantMap parameters = step->parameters();
    // A number that is none (NaN, infinite) has no place in any filter's range.
    const QString broken = nonFiniteKey(parameters);
    if (!broken.isEmpty())
        return refuse(refusalText("macro/notanumber", broken));
    const StepLimits* limits = limitsOf(step->macroId());
    if (!limits)
        return true;
    for (const char* key : limits->required) {
        const QVariant value = step->value(QString::fromLatin1(key));
        // A map or a number counts as there; a text only when it is not empty.
        if (!value.isValid() || (value.type() == QVariant::String && value.toString().isEmpty()))
            return refuse(refusalText("macro/lacks", QString::fromLatin1(key)));
    }
    // A cut whose shape file is gone would keep nothing of the photo but the gap's fill.
    if (id == QLatin1String("Cut") && !QFileInfo(step->value(QStringLiteral("path")).toString()).isFile())
        return refuse(refusalText("macro/noshapefile"));
    for (const Range& range : limits->ranges) {
        const QString path = QString::fromLatin1(range.key);
        const int slash = path.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            if (!parameters.contains(path))
                continue;
            const QVariant value = limited(parameters.value(path), range.lowest, range.highest);
            if (!value.isValid())
                return refuse(refusalText("macro/notanumber", path));
            parameters.insert(path, value);
            continue;
        }
        const QString outer = path.left(slash), inner = path.mid(slash + 1);
        QVariantMap nested = parameters.value(outer).toMap();
        if (!nested.contains(inner))
            continue;
        const QVariant value = limited(nested.value(inner), range.lowest, range.highest);
        if (!value.isValid())
            return refuse(refusalText("macro/notanumber", path));
        nested.insert(inner, value);
        parameters.insert(outer, nested);
    }
    step->setParameters(parameters);
    return true;
}

QString MacroFilterContainer::leftOutText(const ActionProperty& step, const QString& why) const
{
    QString name = title(step.macroId());
    if (name.isEmpty())
        name = step.text().isEmpty() ? step.macroId() : step.text();
    return refusalText("macro/stepleftout").arg(name, why);
}

QVariantMap fitBitmapImage(const QVariantMap& parameters, QSize size)
{
    QVariantMap fitted = parameters;
    const QVariant value = parameters.value(QStringLiteral("bitmapImage"));
    QImage bitmap;
    if (value.canConvert<QImage>())
        bitmap = value.value<QImage>();
    if (!bitmap.isNull() && bitmap.size() != size && size.isValid() && !size.isEmpty()) {
        fitted.insert(QStringLiteral("bitmapImage"),
                      bitmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        fitted.insert(QStringLiteral("size"), size);
    }
    return fitted;
}

} // namespace MACRO
