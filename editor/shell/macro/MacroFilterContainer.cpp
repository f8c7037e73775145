#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/pages/EditorPropertyFactory.h"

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
#include "editor/filter/ColorUtil.h"
#include "editor/workers/TonemapCatalogue.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/lines/AlphaMatte.h"
#include "editor/core/ActionProperty.h"
#include "editor/filter/Lut3D.h"
#include "editor/render/LayerPicture.h"
#include "editor/render/LightPreset.h"
#include "editor/render/MaskImage.h"
#include "editor/scene/decoration/EditorFrameEngine.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/Curve.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPointF>
#include <QRegularExpression>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <cstddef>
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

// A number a page stores for a step, with the range of its control; a point's or a size's
// coordinates each, and "pointornumber" for a value that is either as the page's shape is.
struct Range {
    const char* key;
    double lowest;
    double highest;
    const char* kind = "number";
};

// What the steps of an id need to be played: the ranges of their numbers (keys inside a nested
// map as "map/key") and the keys without which the filter has nothing to work from (a key inside
// a map is needed where its map is there).
struct StepLimits {
    const char* id;
    std::vector<Range> ranges;
    std::vector<const char*> required;
};

// A number no control sets (a type the page fixes, a kind of its own): only its form is held.
constexpr double AnyNumber = std::numeric_limits<double>::infinity();

// The transform panels' steps: their turn is fixed and their type is the panel's own. Their
// corners and handles have no control and the band takes any finite point: only the form is held.
std::vector<Range> transformRanges(double lowestType, double highestType)
{
    std::vector<Range> ranges{{"angle", -AnyNumber, AnyNumber},
                              {"transformParameters/angle", -AnyNumber, AnyNumber},
                              {"transformParameters/mode", lowestType, highestType}};
    for (const char* point : {"transformParameters/bottomLeft", "transformParameters/bottomRight",
                              "transformParameters/center", "transformParameters/topLeft",
                              "transformParameters/topRight", "transformParameters/warpbottom1",
                              "transformParameters/warpbottom2", "transformParameters/warpbottomleft",
                              "transformParameters/warpbottomright", "transformParameters/warpleft1",
                              "transformParameters/warpleft2", "transformParameters/warpright1",
                              "transformParameters/warpright2", "transformParameters/warptop1",
                              "transformParameters/warptop2", "transformParameters/warptopleft",
                              "transformParameters/warptopright"})
        ranges.push_back({point, -AnyNumber, AnyNumber, "point"});
    return ranges;
}

// The ranges are the controls' of each page, as the page stores them at its sliders' and
// choices' ends (the macro catalogue test moves every control of every page and compares);
// the rotate panels', and the presets' of the ids without a page. Points of a page's point
// frame are fractions of the picture, as the point filter pages keep them. A row with no
// ranges: the step stores no number of its own. Colours and seeds are 32-bit numbers.
const StepLimits Limits[] = {
        {"3Dlut", {{"haldsize", 1, 8}}, {}},
        // The 3D panels' sliders at their widest: a shape's turn may be narrower, never wider.
        {"3DObject",
         {{"cubetype", 0, 3}, {"distance", 0, 100}, {"height", 0, 100}, {"lights/brightness", 10, 100},
          {"lights/direction", -180, 180}, {"lights/intensity", 0, 100}, {"lights/shininess", 0, 300}, {"mode", 0, 8},
          {"offsetX", -100, 100}, {"offsetY", -100, 100}, {"rotateX", -180, 180}, {"rotateY", -180, 180},
          {"rotateZ", -180, 180}, {"roundness", 0, 30}, {"thickness", 10, 100}},
         {}},
        {"3DPlane",
         {{"amount", -100, 100}, {"amplitude", 0, 100}, {"curlheight", 0, 100}, {"curlleftamount", 0, 100},
          {"curlleftlevel", -100, 100}, {"curlposbl", 0, 100}, {"curlposbr", 0, 100}, {"curlpostl", 0, 100},
          {"curlpostr", 0, 100}, {"curlrightamount", 0, 100}, {"curlrightlevel", -100, 100}, {"distance", 0, 100},
          {"lights/brightness", 10, 100}, {"lights/direction", -180, 180}, {"lights/intensity", 0, 100},
          {"lights/shininess", 0, 300}, {"mode", 10, 16}, {"number", 2, 8}, {"offsetX", -100, 100},
          {"offsetY", -100, 100}, {"rotateX", -180, 180}, {"rotateY", -180, 180}, {"rotateZ", -180, 180}},
         {}},
        // Without a style the transfer gives the photo back.
        {"ArtisticST", {}, {"style"}},
        // Without its method or its mode the colour workers give the photo back or no picture.
        {"AutoColor", {{"threshold", 0, 100}}, {"mode"}},
        {"AutoContrast", {{"threshold", 0, 0.5}}, {"mode"}},
        {"AutoLevel", {{"threshold", 0, 0.5}}, {"mode"}},
        {"Bandicoot", {}, {"mode"}},
        {"BlackAndWhite", {{"contrast", 0, 100}}, {"mode"}},
        {"Bloom", {{"alpha", 30, 100}, {"contrast", 0, 100}, {"radius", 0, 100}}, {}},
        {"Blur", {{"amount", 0.1, 300}, {"index", 0, 5}, {"radius", 0.1, 300}}, {}},
        {"Bokeh",
         {{"amount", 1, 50}, {"angle", 0, 360}, {"bloom", 0, 100}, {"bloomThreshold", 0, 100}, {"dilate", 0, 100},
          {"radius", 1, 50}},
         {}},
        {"BorderLine", {{"inside", 0, 100}, {"opacity", 0, 100}, {"round", 0, 100}, {"thickness", 0, 100}}, {}},
        {"Brighten", {{"alpha", 0, 100}}, {"mode"}},
        {"BWAdjust",
         {{"blue", -200, 300}, {"color", 0, 4294967295}, {"cyan", -200, 300}, {"green", -200, 300},
          {"magenta", -200, 300}, {"red", -200, 300}, {"yellow", -200, 300}},
         {}},
        {"Cellophane", {{"amount", 0, 100}}, {}},
        // Emptied, every weight is 0 and the picture black: the three that keep a channel are needed.
        {"ChannelMixer",
         {{"bb", -200, 200}, {"bg", -200, 200}, {"br", -200, 200}, {"cb", -200, 200}, {"cg", -200, 200},
          {"cm", -200, 200}, {"cr", -200, 200}, {"gb", -200, 200}, {"gg", -200, 200}, {"gr", -200, 200},
          {"mb", -200, 200}, {"mg", -200, 200}, {"mr", -200, 200}, {"rb", -200, 200}, {"rg", -200, 200},
          {"rr", -200, 200}},
         {"rr", "gg", "bb"}},
        {"ChromaticAberration", {{"blueyellow", -100, 100}, {"redcyan", -100, 100}}, {}},
        {"CLAHE",
         {{"amount", 0, 100}, {"brightness", -100, 100}, {"radius", 1, 100}, {"saturation", -100, 100},
          {"type", -AnyNumber, AnyNumber}},
         {}},
        {"Clarity", {{"amount", 10, 200}, {"radius", 0.1, 300}, {"threshold", 0, 128}}, {"mode"}},
        {"Color",
         {{"filterList/parameters/autoColor", 0, 3}, {"filterList/parameters/autoContrast", 0, 3},
          {"filterList/parameters/autoLevel", 0, 3}, {"filterList/parameters/blue", -100, 100},
          {"filterList/parameters/brightness", -100, 100}, {"filterList/parameters/burn", 0, 100},
          {"filterList/parameters/bw/blackAmount", -100, 100}, {"filterList/parameters/bw/whiteAmount", -100, 100},
          {"filterList/parameters/clarity", 0, 100}, {"filterList/parameters/contrast", -100, 100},
          {"filterList/parameters/dodge", 0, 100}, {"filterList/parameters/exposure", -100, 100},
          {"filterList/parameters/gamma", -100, 100}, {"filterList/parameters/green", -100, 100},
          {"filterList/parameters/hdr/drago", 0, 100}, {"filterList/parameters/hdr/ldrtonemap", 0, 100},
          {"filterList/parameters/highlight", -100, 100}, {"filterList/parameters/hue", -180, 180},
          {"filterList/parameters/magiccolor/amountBrt", 0, 100},
          {"filterList/parameters/magiccolor/amountDrk", 0, 100}, {"filterList/parameters/multiply", 0, 100},
          {"filterList/parameters/overlay", 0, 100}, {"filterList/parameters/red", -100, 100},
          {"filterList/parameters/saturation", -100, 100}, {"filterList/parameters/screen", 0, 100},
          {"filterList/parameters/shadow", -100, 100}, {"filterList/parameters/temperature", 3000, 15000},
          {"filterList/parameters/tint", -100, 100}, {"filterList/parameters/vibrance", 0, 100},
          {"filterList/parameters/vivid", 0, 100}},
         {}},
        {"ColorBalance",
         {{"blue0", -100, 100}, {"blue1", -100, 100}, {"blue2", -100, 100}, {"green0", -100, 100},
          {"green1", -100, 100}, {"green2", -100, 100}, {"red0", -100, 100}, {"red1", -100, 100}, {"red2", -100, 100}},
         {}},
        {"ColorEmphasis",
         {{"colorList", 0, 4294967295}, {"saturationIn", -1, 1}, {"saturationOut", -1, 1}, {"tolerance", 0, 60}},
         {}},
        {"Colorize", {{"amount", 0, 100}, {"hue", 0, 360}, {"saturation", 0, 100}}, {}},
        {"ColorPencil", {{"amount", 10, 100}}, {"amount"}},
        {"Concentric",
         {{"density", 1, 100}, {"innerRadius", 1, 100}, {"outerRadius", 1, 100},
          {"pointparameters/centerpos", 0, 1, "point"}, {"thickness", 1, 100}},
         {}},
        {"Crayon", {{"amount", 0, 100}}, {}},
        // The perspective crop's corners are pixels of the picture, which no control bounds.
        {"Crop",
         {{"bl", -AnyNumber, AnyNumber, "point"}, {"br", -AnyNumber, AnyNumber, "point"},
          {"tl", -AnyNumber, AnyNumber, "point"}, {"tr", -AnyNumber, AnyNumber, "point"}},
         {}},
        {"Crystallize", {{"cellSizeAmount", 0, 100}}, {}},
        {"Curve", {{"amount", 0, 100}}, {}},
        // Without its shape nothing of the photo is kept: the result would be the gap's fill.
        {"Cut", {{"baseline", 0, 100}, {"distance", 0, 100}, {"scale", 50, 200}}, {"path"}},
        {"Darken", {{"alpha", 0, 100}}, {"mode"}},
        {"Decolor", {{"saturation", -100, 100}}, {"mode"}},
        {"Deepen", {{"alpha", 0, 100}}, {"mode"}},
        {"Dehaze", {{"amount", 0, 100}, {"dehaze_shadow", 0, 150}, {"tolerance", 1, 50}}, {}},
        // Its presets' levels store an amount and a radius of their own, which no control sets.
        {"Denoise",
         {{"amount", -AnyNumber, AnyNumber}, {"CbSoftness", 0, 100}, {"CbThreshold", 0, 100}, {"CrSoftness", 0, 100}, {"CrThreshold", 0, 100},
          {"lumSoftness", 0, 100}, {"lumThreshold", 0, 100}, {"radius", -AnyNumber, AnyNumber},
          {"type", -AnyNumber, AnyNumber}},
         {}},
        {"Despeckle", {{"black", 0, 255}, {"radius", 1, 30}, {"white", 0, 255}}, {}},
        {"Dilate", {{"kernelSize", 1, 11}}, {}},
        {"DirectionBlur", {{"angle", 0, 360}, {"radius", 0.1, 300}, {"type", 0, 1}}, {}},
        {"Dither", {{"ditherType", -AnyNumber, AnyNumber}}, {}},
        {"Edge", {{"amount", 5, 100}, {"type", 0, 1}}, {}},
        {"Embossing", {{"amount", 1, 20}, {"bias", -100, 100}}, {"amount"}},
        {"EnhanceScans",
         {{"amount", 0, 100}, {"blocksize", 0, 100}, {"shadow", 0, 100}, {"strength", 0, 100}, {"type", 0, 5}},
         {}},
        {"Erode", {{"kernelSize", 1, 11}}, {}},
        {"EXTRA_Decoration", {}, {}},
        {"EXTRA_Object", {}, {}},
        {"Fill", {{"alpha", 0, 100}, {"color", 0, 4294967295}}, {}},
        // Once an asset is picked, its page's sliders at their widest: the looks' strength, the
        // pictures' opacity and scale, the texture's scale as a fraction.
        // Without its mode the film worker gives the photo back.
        {"Film", {{"opacity", 0, 100}, {"scale", 0.5, 200}, {"strength", 0.5, 1.5}}, {"mode"}},
        {"FilmGrain", {{"amount", 0, 200}, {"scale", 0.5, 2}}, {}},
        {"Fisheye", {{"amount", -100, 100}, {"pointparameters/centerpos", 0, 1, "point"}}, {}},
        {"FlipH", {}, {"direction"}},
        {"FlipV", {}, {"direction"}},
        {"FrostedGlass", {{"radius", 1, 100}, {"type", 0, 0}}, {}},
        {"GeometricCollage",
         {{"angle", -180, 180}, {"color", 0, 4294967295}, {"pointparameters/centerpos", 0, 1, "point"},
          {"radius", 1, 100}, {"seed", 0, 4294967295}, {"thickness", 0, 100}},
         {}},
        {"GlassTile", {{"heightAmount", 10, 100}, {"mode", -AnyNumber, AnyNumber}, {"widthAmount", 10, 100}}, {}},
        {"GradientFill",
         {{"alpha", 0, 100}, {"angle", -180, 180}, {"pointparameters/centerpos", 0, 1, "point"}, {"scale", 10, 150},
          {"smoothness", 0, 100}},
         {}},
        {"GradientMap", {{"alpha", 0, 100}, {"smoothness", 0, 100}}, {}},
        {"GradientOpacity",
         {{"alpha", 0, 100}, {"angle", -180, 180}, {"pointparameters/centerpos", 0, 1, "point"}, {"scale", 10, 150},
          {"smoothness", 0, 100}},
         {"gradientOpacity", "alpha"}},
        {"GrayScale", {}, {"mode"}},
        {"Hdr",
         {{"amount", 0, 100}, {"brightness", -100, 100}, {"radius", 1, 100}, {"type", -AnyNumber, AnyNumber},
          {"vibrance", 0, 100}},
         {}},
        {"HighlightShadow",
         {{"blackAmount", -100, 100}, {"blurAmount", 0, 100}, {"highlightAlpha", -100, 100}, {"highlightGamma", 0.3, 3},
          {"shadowAlpha", -100, 100}, {"shadowGamma", 0.3, 3}, {"whiteAmount", -100, 100}},
         {}},
        {"HueReplacement",
         {{"color", 0, 4294967295}, {"hue", 0, 360}, {"lightness", -100, 100}, {"saturation", -100, 100},
          {"tolerance", 0, 60}},
         {}},
        {"HueSaturatioin",
         {{"channel", 0, 7}, {"hr0_1", -360, 720}, {"hr0_2", -360, 720}, {"hr0_3", -360, 720}, {"hr0_4", -360, 720},
          {"hr0_5", -360, 720}, {"hr0_6", -360, 720}, {"hr1_1", -360, 720}, {"hr1_2", -360, 720}, {"hr1_3", -360, 720},
          {"hr1_4", -360, 720}, {"hr1_5", -360, 720}, {"hr1_6", -360, 720}, {"hr2_1", -360, 720}, {"hr2_2", -360, 720},
          {"hr2_3", -360, 720}, {"hr2_4", -360, 720}, {"hr2_5", -360, 720}, {"hr2_6", -360, 720}, {"hr3_1", -360, 720},
          {"hr3_2", -360, 720}, {"hr3_3", -360, 720}, {"hr3_4", -360, 720}, {"hr3_5", -360, 720}, {"hr3_6", -360, 720},
          {"hue0", -180, 180}, {"hue1", -180, 180}, {"hue2", -180, 180}, {"hue3", -180, 180}, {"hue4", -180, 180},
          {"hue5", -180, 180}, {"hue6", -180, 180}, {"lightness0", -100, 100}, {"lightness1", -100, 100},
          {"lightness2", -100, 100}, {"lightness3", -100, 100}, {"lightness4", -100, 100}, {"lightness5", -100, 100},
          {"lightness6", -100, 100}, {"opacity", 0, 100}, {"process", 0, 1}, {"saturation0", -100, 100},
          {"saturation1", -100, 100}, {"saturation2", -100, 100}, {"saturation3", -100, 100},
          {"saturation4", -100, 100}, {"saturation5", -100, 100}, {"saturation6", -100, 100}},
         {}},
        {"Illusion", {{"amount", 0, 12}}, {}},
        {"Jitter", {{"radiusAmount", 0, 100}}, {}},
        {"Kaleidoscope", {{"amount", 0, 100}, {"angle", -180, 180}, {"pointparameters/centerpos", 0, 1, "point"}}, {}},
        {"LensBlur", {{"radius", 1, 50}}, {}},
        {"LensCorrection",
         {{"angle", -10, 10}, {"distortion", -100, 100}, {"perspectiveX", -1, 1}, {"perspectiveY", -1, 1},
          {"size", -AnyNumber, AnyNumber}},
         {}},
        // The apertures offered are those of the lens database's table, f/1.0 to f/90.
        // Without its camera and lens the correction gives the photo back.
        {"Lensfun", {{"lensinfo/aperture", 1, 90}, {"lensinfo/distance", 0, 1000}, {"lensinfo/focallength", 1, 100}},
         {"lensinfo"}},
        {"Level", {}, {}},
        // The light leaks' opacity; their scale and the lights', flares' and bokeh's.
        {"Light", {{"opacity", 20, 100}, {"scale", 10, 300}}, {"mode"}},
        {"Lightbeam",
         {{"ambient", 0, 100}, {"ambientColor", 0, 4294967295}, {"diffuse", 0, 100}, {"pad", 0, 100},
          // The light's points are fractions of the picture, kept within a thousand pictures of it.
          {"pointparameters/centerpos", -1000, 1000, "point"}, {"pointparameters/headerpos", -1000, 1000, "point"},
          {"pointparameters/leftpos", -1000, 1000, "point"}, {"pointparameters/rightpos", -1000, 1000, "point"},
          {"pointparameters/radius", 0, 1000}, {"shininess", 0, 100}, {"specular", 0, 100},
          {"specularColor", 0, 4294967295}},
         {"pointparameters"}},
        {"LightEmboss",
         {{"altitude", 0, 90}, {"angle", 0, 360}, {"highlightColor", 0, 4294967295}, {"length", 1, 100},
          {"opacity", 0, 100}, {"shadowColor", 0, 4294967295}, {"softness", -100, 100}},
         {}},
        {"Lines", {{"angle", -90, 90}, {"density", 1, 100}, {"thickness", 1, 100}}, {}},
        {"LocalLaplacian",
         {{"amount", 0, 100}, {"brightness", -100, 100}, {"radius", 1, 100}, {"tonemap/alpha", 0, 2},
          {"tonemap/amount", 0, 100}, {"tonemap/beta", 0, 1}, {"tonemap/gamma", 0.2, 1}, {"tonemap/iteration", 5, 100},
          {"tonemap/sigma", 0.01, 1}, {"type", -AnyNumber, AnyNumber}, {"vibrance", 0, 100}},
         {}},
        // Its presets' levels store an amount besides, which no control sets.
        {"MagicColor", {{"amount", -AnyNumber, AnyNumber}, {"amountBrt", 0, 100}, {"amountDrk", 0, 100}, {"tolerance", 1, 50}},
         {}},
        {"Margin",
         {{"marginBottom", 0, 100}, {"marginLeft", 0, 100}, {"marginRight", 0, 100}, {"marginTop", 0, 100},
          {"round", 0, 100}},
         {}},
        // The margins' upper end follows the picture; the page never goes below 0.
        {"Matte",
         {{"marginBottom", 0, 100000}, {"marginLeft", 0, 100000}, {"marginRight", 0, 100000}, {"marginTop", 0, 100000},
          {"opacity", 0, 100}, {"round", 0, 500}},
         {"opacity"}},
        {"Matting", {{"amount", 1, 20}}, {}},
        // The shape lies on the picture, whose size it keeps; its inner and outer extents are
        // sizes of a box or distances of a band, as its type is.
        {"Miniature",
         {{"amount", 0, 100}, {"contrast", -100, 100}, {"miniatureParameters/size", 0, AnyNumber, "size"},
          {"miniatureParameters/shapeParameters/angle", -AnyNumber, AnyNumber},
          {"miniatureParameters/shapeParameters/center", -AnyNumber, AnyNumber, "point"},
          {"miniatureParameters/shapeParameters/innerPoint", 0, AnyNumber, "pointornumber"},
          {"miniatureParameters/shapeParameters/mode", 0, 2},
          {"miniatureParameters/shapeParameters/outerPoint", 0, AnyNumber, "pointornumber"}},
         {}},
        {"Mosaic", {{"amount", 1, 100}, {"type", 0, 3}}, {}},
        {"MotionBlur", {{"amount", 1, 100}, {"angle", 0, 360}}, {}},
        {"Negative", {}, {"mode"}},
        {"Newsprint", {{"cellWidthAmount", 0, 100}}, {}},
        {"Noise", {{"amount", 10, 400}, {"type", 0, 3}}, {}},
        {"Offset", {{"X", -50, 50}, {"Y", -50, 50}}, {}},
        {"Opacity", {{"opacity", 0, 100}}, {"opacity"}},
        {"PatternFill", {{"alpha", 0, 100}}, {}},
        {"Perspective",
         {{"angle", -AnyNumber, AnyNumber}, {"perspectiveX", -0.5, 0.5}, {"perspectiveY", -0.5, 0.5},
          {"size", -AnyNumber, AnyNumber}},
         {}},
        // Without its blend the photo comes back as it was.
        {"Posterization", {{"alpha", 1, 100}, {"blur", 0, 100}}, {"blend"}},
        {"RadialBlur", {{"angle", 1, 20}, {"pointparameters/centerpos", 0, 1, "point"}}, {}},
        {"RadialSpeedLines",
         {{"density", 1, 100}, {"innerRadius", 1, 100}, {"pointparameters/centerpos", 0, 1, "point"},
          {"seed", 0, 4294967295}, {"thickness", 1, 100}},
         {}},
        {"Reflection", {{"refPerspective", -0.5, 0.5}, {"refSize", 0.1, 1}, {"refSlope", 1, 2}}, {}},
        // The page stores the turned hue unwrapped and -1 for the saturation it keeps.
        {"RemoveColorCast", {{"amount", 0, 100.0 / 3}, {"hue", -360000, 360000}, {"saturation", -1, 100}}, {}},
        {"ReplaceImage", {{"opacity", 0, 100}, {"type", 0, 2}}, {}},
        {"Resize", {{"size", 1, FilterResizeWorker::MaximumSide, "size"}}, {"size"}},
        {"Rotate", {{"angle", -180, 180}}, {}},
        // The side menu's quarter turns, either way round.
        {"RotateLeft", {{"angle", -360, 360}}, {}},
        {"RotateRight", {{"angle", -360, 360}}, {}},
        {"SelectiveColor",
         {{"black0", -100, 100}, {"black1", -100, 100}, {"black2", -100, 100}, {"black3", -100, 100},
          {"black4", -100, 100}, {"black5", -100, 100}, {"black6", -100, 100}, {"black7", -100, 100},
          {"black8", -100, 100}, {"channel", -AnyNumber, AnyNumber}, {"cyan0", -100, 100}, {"cyan1", -100, 100},
          {"cyan2", -100, 100}, {"cyan3", -100, 100}, {"cyan4", -100, 100}, {"cyan5", -100, 100}, {"cyan6", -100, 100},
          {"cyan7", -100, 100}, {"cyan8", -100, 100}, {"magenta0", -100, 100}, {"magenta1", -100, 100},
          {"magenta2", -100, 100}, {"magenta3", -100, 100}, {"magenta4", -100, 100}, {"magenta5", -100, 100},
          {"magenta6", -100, 100}, {"magenta7", -100, 100}, {"magenta8", -100, 100}, {"opacity", 0, 100},
          {"process", -AnyNumber, AnyNumber}, {"yellow0", -100, 100}, {"yellow1", -100, 100}, {"yellow2", -100, 100},
          {"yellow3", -100, 100}, {"yellow4", -100, 100}, {"yellow5", -100, 100}, {"yellow6", -100, 100},
          {"yellow7", -100, 100}, {"yellow8", -100, 100}},
         {}},
        {"Sepia", {}, {"mode"}},
        {"Sharpen", {{"amount", 10, 200}, {"radius", 0.1, 100}, {"threshold", 0, 128}}, {}},
        {"SmartBlur", {{"radius", 1, 30}}, {}},
        {"StainedGlass", {{"number", 3, 8}, {"radius", 1, 100}, {"type", 1, 1}}, {}},
        {"Stipple", {{"detail", 0, 2}, {"radius", 1, 100}}, {}},
        {"Straighten", {{"angle", -15, 15}}, {}},
        {"Stretch", {{"horizontalScale", 30, 200}, {"verticalScale", 30, 200}}, {}},
        {"Strokes", {{"amount", 0.5, 100}, {"angle", 0, 360}, {"radius", 0, 100}, {"type", 0, 3}}, {}},
        {"Sunray",
         {{"angle", -180, 180}, {"arc", 0, 100}, {"aspectratio", 10, 1000}, {"brightness", -100, 100},
          {"color", 0, 4294967295}, {"complexity", 0, 100}, {"curve", -100, 100}, {"detail", 0, 100},
          {"padding", 0, 100}, {"pointparameters/centerpos", 0, 1, "point"}, {"random", 0, 1000}, {"scale", 10, 1000},
          {"seed", 0, 4294967295}, {"size", 10, 300}},
         {}},
        {"SuperResolution", {}, {}},
        {"Swim", {{"amount", 1, 100}, {"turbulence", 1, 100}, {"type", -AnyNumber, AnyNumber}}, {}},
        {"Swirl", {{"amount", 1, 200}, {"pointparameters/centerpos", 0, 1, "point"}}, {}},
        // -1 is the automatic threshold, found on the photo's own histogram.
        {"Threshold", {{"blur", 0, 100}, {"delta", 1, 20}, {"radius", 1, 200}, {"threshold", -1, 254}}, {"threshold"}},
        {"TinyPlanet", {{"angle", 0, 360}, {"blend", 0, 1}, {"twist", 0, 360}, {"zoom", 0.1, 1}}, {}},
        {"Transform", transformRanges(0, 2), {}},
        {"Triangles", {{"detail", 0, 2}}, {}},
        {"Trim", {}, {}},
        {"TypeMask",
         {{"alignment", 0, 0xffff}, {"angle", -180, 180}, {"dropshadowangle", 0, 360}, {"dropshadowlength", 1, 100},
          {"dropshadowradius", 0, 100}, {"letterspacing", -50, 50}, {"linespacing", -50, 50}, {"size", 50, 150},
          {"xpos", -90, 90}, {"ypos", -90, 90}},
         {"text"}},
        {"Vibrance", {{"amount", 0, 100}}, {}},
        {"Vignette", {{"amount", 0, 100}, {"blendType", 0, 3}, {"size", -100, 100}}, {}},
        // The warp panel only ever warps.
        {"Warp", transformRanges(3, 3), {}},
        {"WatercolorPencil", {{"amount", 0, 100}}, {}},
        {"Wave", {{"amplitudeAmount", 1, 100}, {"pointparameters/centerpos", 0, 1, "point"}, {"wavelength", 1, 200}}, {}},
        {"WhiteBalance", {{"color", 0, 4294967295}}, {}},
        {"ZoomBlur", {{"amount", 1, 100}, {"pointparameters/centerpos", 0, 1, "point"}}, {}},
};

// Numbers whose filter reads a missing one as 0, which lies outside their range and draws a flat
// picture (a gamma of 0, a type of no size): a step written without one plays it held into its
// range, as a stored 0 is. Elsewhere a missing number keeps the worker's own default.
struct MissingNumber {
    const char* id;
    const char* key;
};
const MissingNumber HeldWhenMissing[] = {
        {"LocalLaplacian", "tonemap/gamma"},
        {"TypeMask", "size"},
};

// A value other than a number a page stores for a step, with its kind (the kinds the ranges
// name are those of their rows).
struct Shape {
    const char* key;
    const char* kind;
};

// The values of each id that are no numbers, of the kinds its page stores them (the macro
// catalogue test builds every page's step and compares). A list stands for its entries only
// where a row names it.
struct StepShapes {
    const char* id;
    std::vector<Shape> shapes;
};

// The transform panels' steps.
const std::vector<Shape> TransformShapes{{"backgroundBrush", "text"}, {"keepOriginal", "yesno"},
                                         {"mode", "text"}, {"orgRect", "rect"},
                                         {"transformParameters", "map"},
                                         {"transformParameters/canTransform", "yesno"},
                                         {"transformParameters/rect", "rect"}};

const StepShapes Shapes[] = {
        {"3Dlut", {{"hald", "yesno"}, {"lutpath", "text"}}},
        {"3DObject", {{"backgroundBrush", "text"}, {"lights", "map"}}},
        {"3DPlane", {{"backgroundBrush", "text"}, {"lights", "map"}}},
        {"ArtisticST", {{"mode", "text"}, {"style", "text"}}},
        {"AutoColor", {{"mode", "text"}}},
        {"AutoContrast", {{"mode", "text"}}},
        {"AutoLevel", {{"mode", "text"}}},
        {"Bandicoot", {{"mode", "text"}}},
        {"BlackAndWhite", {{"mode", "text"}}},
        {"Bloom", {{"blendMode", "text"}}},
        {"Bokeh", {{"bokehtype", "text"}, {"usescale", "yesno"}, {"viewmask", "yesno"}}},
        {"BorderLine", {{"brush", "text"}, {"cap", "text"}, {"pattern", "text"}}},
        {"Brighten", {{"blendMode", "text"}, {"mode", "text"}}},
        {"BWAdjust", {{"tint", "yesno"}}},
        {"ChannelMixer", {{"mono", "yesno"}}},
        {"Clarity", {{"mode", "text"}}},
        {"Color",
         {{"filterList", "list"}, {"filterList/id", "text"}, {"filterList/parameters", "map"},
          {"filterList/parameters/baseImageSize", "size"}, {"filterList/parameters/colorFilter", "text"},
          {"filterList/parameters/hdr", "yesno"}, {"filterList/parameters/magiccolor", "yesno"},
          {"filterList/parameters/mode", "text"}, {"filterList/parameters/negative", "yesno"},
          {"filterList/parameters/skintones", "yesno"}}},
        {"ColorBalance", {{"preserve_luminosity", "yesno"}}},
        {"ColorEmphasis", {{"colorList", "list"}, {"makeMaskSourceImage", "yesno"}}},
        {"Concentric",
         {{"brush", "text"}, {"pattern", "text"}, {"pointparameters", "map"}, {"type", "text"}}},
        {"Crop",
         {{"cropType", "size"}, {"mode", "text"}, {"objectTranslation", "point"}, {"ratio", "size"}, {"rect", "rect"}}},
        {"Curve", {{"curve", "curve"}}},
        {"Cut", {{"orgRect", "rect"}, {"parameters", "map"}, {"parameters/center", "point"}, {"parameters/rect", "rect"},
                 {"path", "text"}}},
        {"Darken", {{"blendMode", "text"}, {"mode", "text"}}},
        {"Decolor", {{"mode", "text"}}},
        {"Deepen", {{"blendMode", "text"}, {"mode", "text"}}},
        {"Despeckle", {{"adaptive", "yesno"}}},
        {"DirectionBlur", {{"curve", "text"}}},
        {"EnhanceScans", {{"preserve", "yesno"}}},
        {"Fill", {{"blend", "text"}}},
        {"Film", {{"blend", "text"}, {"mode", "text"}, {"path", "text"}}},
        {"Fisheye", {{"pointparameters", "map"}, {"type", "text"}}},
        {"FlipH", {{"direction", "text"}}},
        {"FlipV", {{"direction", "text"}}},
        {"GeometricCollage", {{"pointparameters", "map"}, {"type", "text"}}},
        {"GradientFill",
         {{"blend", "text"}, {"gradientColor", "gradient"}, {"gradientOpacity", "gradient"}, {"pointparameters", "map"},
          {"reverse", "yesno"}, {"style", "text"}}},
        {"GradientMap",
         {{"blend", "text"}, {"gradient", "gradient"}, {"gradientColor", "gradient"}, {"gradientOpacity", "gradient"},
          {"reverse", "yesno"}}},
        {"GradientOpacity",
         {{"gradientColor", "gradient"}, {"gradientOpacity", "gradient"}, {"pointparameters", "map"},
          {"reverse", "yesno"}, {"style", "text"}}},
        {"GrayScale", {{"mode", "text"}}},
        {"Hdr", {{"skintones", "yesno"}, {"tonemap", "map"}, {"tonemap/type", "text"}}},
        {"Kaleidoscope", {{"pointparameters", "map"}}},
        {"LensCorrection", {{"backgroundBrush", "text"}, {"crop", "yesno"}, {"keepOriginalSize", "yesno"}}},
        {"Lensfun",
         {{"chromatic", "yesno"}, {"distortion", "yesno"}, {"lensinfo", "map"}, {"lensinfo/lensmodel", "text"},
          {"lensinfo/make", "text"}, {"lensinfo/model", "text"}, {"scale", "yesno"}, {"vignetting", "yesno"}}},
        {"Level", {{"level", "levels"}}},
        {"Light", {{"blend", "text"}, {"mode", "text"}, {"path", "text"}}},
        {"Lightbeam", {{"pointparameters", "map"}}},
        {"Lines", {{"brush", "text"}, {"cap", "text"}, {"pattern", "text"}, {"type", "text"}}},
        {"LocalLaplacian",
         {{"skintones", "yesno"}, {"tonemap", "map"}, {"tonemap/preserve_color", "yesno"}, {"tonemap/type", "text"}}},
        {"MagicColor", {{"skintones", "yesno"}, {"smooth", "yesno"}}},
        {"Margin",
         {{"backgroundBrush", "text"}, {"inside", "yesno"}, {"marginPercent", "yesno"}, {"roundPercent", "yesno"}}},
        {"Matte",
         {{"backgroundBrush", "text"}, {"backgroundImage", "picture"}, {"inside", "yesno"}, {"marginPercent", "yesno"},
          {"roundPercent", "yesno"}}},
        {"Miniature",
         {{"miniatureParameters", "map"}, {"miniatureParameters/inverted", "yesno"}, {"miniatureParameters/mode", "text"},
          {"miniatureParameters/shapeParameters", "map"}, {"miniatureParameters/shapeParameters/inverted", "yesno"},
          {"miniatureParameters/shapeParameters/rect", "rect"}, {"mode", "text"}}},
        {"Negative", {{"mode", "text"}}},
        {"Noise", {{"mono", "yesno"}}},
        {"Offset", {{"offsetPercent", "yesno"}}},
        {"PatternFill", {{"blend", "text"}, {"pattern", "text"}}},
        {"Perspective", {{"backgroundBrush", "text"}}},
        {"Posterization", {{"blend", "text"}}},
        {"RadialBlur", {{"pointparameters", "map"}}},
        {"RadialSpeedLines", {{"brush", "text"}, {"pointparameters", "map"}, {"type", "text"}}},
        {"Reflection", {{"backgroundBrush", "text"}}},
        {"ReplaceImage", {{"backgroundImage", "picture"}}},
        {"Resize", {{"interpolation", "text"}, {"scaleMode", "text"}}},
        {"SelectiveColor", {{"relative", "yesno"}}},
        {"Sepia", {{"mode", "text"}}},
        {"StainedGlass", {{"border", "yesno"}, {"random", "yesno"}}},
        {"Stipple", {{"fixedradius", "yesno"}, {"usecolor", "yesno"}, {"useoverlap", "yesno"}}},
        {"Sunray", {{"pointparameters", "map"}}},
        {"Swirl", {{"pointparameters", "map"}, {"reverse", "yesno"}}},
        {"Threshold", {{"adaptive", "yesno"}, {"median", "yesno"}}},
        {"TinyPlanet", {{"flip", "yesno"}, {"mirror", "yesno"}}},
        {"Transform", TransformShapes},
        {"Triangles", {{"border", "yesno"}, {"uniform", "yesno"}}},
        {"TypeMask",
         {{"backgroundBrush", "text"}, {"bold", "yesno"}, {"dropshadow", "yesno"}, {"fontname", "text"},
          {"invert", "yesno"}, {"italic", "yesno"}, {"stretch", "yesno"}, {"strikethrough", "yesno"}, {"text", "text"},
          {"underline", "yesno"}}},
        {"Warp", TransformShapes},
        {"Wave", {{"pointparameters", "map"}}},
        {"WhiteBalance", {{"preserve_luminosity", "yesno"}}},
        {"ZoomBlur", {{"pointparameters", "map"}}},
};

// A word a page writes for a step from a fixed set: its choice. Each row names the words its
// page's entries write there (a blend choice: the keys of the blend modes' box). The pages find
// their entry by the word as it is, case and all, and so do the players.
struct Choice {
    const char* key;
    std::vector<const char*> words;
};

struct StepChoices {
    const char* id;
    std::vector<Choice> choices;
};

// Stand for the keys of the blend modes' box, the HDR page's tone-mapping operators, and a
// dash pattern (whole numbers joined by ":", empty for a solid line), whose every form the
// line workers draw. The mark is a literal of its own: a hex escape would swallow the word's
// leading hex letters.
const char* const BlendModes = "\x01" "blend";
const char* const ToneMaps = "\x01" "tonemap";
const char* const DashPattern = "\x01" "dash";

const std::vector<Choice> FilmChoices{
        {"blend", {BlendModes}},
        {"mode",
         {"Film", "Duotone", "LightLeak", "Overlay", "Texture", "Dirt", "Mask", "3dlut", "Lensflare", "Lights", "Bokeh",
          "LightsEtc"}}};

const StepChoices Choices[] = {
        // The page's methods; the worker's "retinex" has no button.
        {"AutoColor", {{"mode", {"awb", "gray", "yuv", "qm", "awbxyz", "awbps"}}}},
        {"AutoContrast", {{"mode", {"AutoContrast"}}}},
        {"AutoLevel", {{"mode", {"AutoLevel"}}}},
        {"Bandicoot", {{"mode", {"Bandicoot"}}}},
        {"BlackAndWhite", {{"mode", {"BlackAndWhite"}}}},
        {"Bloom", {{"blendMode", {BlendModes}}}},
        {"Bokeh", {{"bokehtype", {"pentagon", "octagon", "circle", "star", "heart"}}}},
        {"BorderLine", {{"cap", {"round", "square"}}, {"pattern", {DashPattern}}}},
        // The quick row's tones: a blend of the photo with itself.
        {"Brighten", {{"blendMode", {"screen"}}, {"mode", {"Blend"}}}},
        {"Clarity", {{"mode", {"Clarity"}}}},
        {"Color",
         {{"filterList/id", {"Color"}},
          {"filterList/parameters/colorFilter", {"", "GrayScale", "Sepia", "Bandicoot", "BlackAndWhite"}},
          {"filterList/parameters/mode", {"Color"}}}},
        {"Concentric",
         {{"pattern", {DashPattern}}, {"type", {"circle", "circleRotate", "square", "squareRotate90", "squareRotate180"}}}},
        {"Crop", {{"mode", {"rectangle", "circular", "perspective"}}}},
        {"Darken", {{"blendMode", {"multiply"}}, {"mode", {"Blend"}}}},
        {"Decolor", {{"mode", {"Saturation"}}}},
        {"Deepen", {{"blendMode", {"overlay"}}, {"mode", {"Blend"}}}},
        {"Fill", {{"blend", {BlendModes}}}},
        {"Film", FilmChoices},
        {"Fisheye", {{"type", {"fisheye"}}}},
        {"FlipH", {{"direction", {"x"}}}},
        {"FlipV", {{"direction", {"y"}}}},
        {"GeometricCollage",
         {{"type",
           {"circle", "circle_in_circle", "triangle_in_circle", "triangle_in_triangle_in_circle",
            "circle_in_triangle_in_circle", "triangle_line", "triangle_in_triangle_line", "aperture", "star_in_circle",
            "six_circles", "eight_circles", "circles_and_triangles_in_circle", "star_in_star_in_circle",
            "convex_box_in_box", "concave_box_in_box", "six_direction_triangles", "boxes_in_hexagon", "four_boxes",
            "triangles_in_hexagon", "full_triangles"}}}},
        {"GradientFill",
         {{"blend", {BlendModes}},
          {"style", {"lineargradient", "radialgradient", "angulargradient", "reflectedgradient"}}}},
        {"GradientMap", {{"blend", {BlendModes}}}},
        {"GradientOpacity", {{"style", {"lineargradient", "radialgradient", "angulargradient", "reflectedgradient"}}}},
        {"GrayScale", {{"mode", {"GrayScale"}}}},
        {"Hdr", {{"tonemap/type", {ToneMaps}}}},
        {"Light", FilmChoices},
        {"Lines",
         {{"cap", {"round", "square"}},
          {"pattern", {DashPattern}},
          {"type", {"horz", "vert", "grid", "backslash", "slash", "gridslash"}}}},
        {"LocalLaplacian", {{"tonemap/type", {"laplacian"}}}},
        {"Miniature", {{"miniatureParameters/mode", {"shape"}}, {"mode", {"all", "contrast", "lensblur"}}}},
        {"Negative", {{"mode", {"Negative"}}}},
        {"PatternFill", {{"blend", {BlendModes}}}},
        // Its page blends in the one mode that posterizes.
        {"Posterization", {{"blend", {"hardmix"}}}},
        {"RadialSpeedLines", {{"type", {"uniform", "randomLow", "randomHigh", "randomHigh3x", "stars"}}}},
        {"Resize", {{"interpolation", {"", "sharper", "fast"}}, {"scaleMode", {"stretch"}}}},
        {"Sepia", {{"mode", {"Sepia"}}}},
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

// The entries of the id's row in a table of rows by id; none for an id without a row.
template <typename Row, std::size_t N, typename Entries>
const Entries& entriesOf(const Row (&rows)[N], Entries Row::*entries, const QString& macroId)
{
    static const Entries none;
    const QString id = unprefixed(macroId);
    for (const Row& row : rows) {
        if (id == QLatin1String(row.id))
            return row.*entries;
    }
    return none;
}

const std::vector<Shape>& shapesOf(const QString& macroId)
{
    return entriesOf(Shapes, &StepShapes::shapes, macroId);
}

const std::vector<Choice>& choicesOf(const QString& macroId)
{
    return entriesOf(Choices, &StepChoices::choices, macroId);
}

// The words of a row, the blend modes' keys and the operators' types in place of their
// stand-ins; a dash pattern is a form, not a list of words, and lists none.
QStringList wordsOf(const Choice& choice)
{
    QStringList words;
    for (const char* word : choice.words) {
        if (qstrcmp(word, BlendModes) == 0) {
            for (int row = 0; row < ColorUtil::blendModeRowCount(); ++row) {
                const ColorUtil::ModeRow mode = ColorUtil::blendModeRow(row);
                if (mode.key[0] != '\0')
                    words << QString::fromLatin1(mode.key);
            }
        } else if (qstrcmp(word, ToneMaps) == 0) {
            for (const TonemapOperatorMenuEntry* entry = tonemapOperatorMenu(); entry->key[0] != '\0'; ++entry) {
                if (entry->type[0] != '\0')
                    words << QString::fromLatin1(entry->type);
            }
        } else if (qstrcmp(word, DashPattern) != 0) {
            words << QString::fromLatin1(word);
        }
    }
    return words;
}

bool takes(const Choice& choice, const QString& word)
{
    if (choice.words.size() == 1 && qstrcmp(choice.words.front(), DashPattern) == 0) {
        static const QRegularExpression dashes(QStringLiteral("^(\\d{1,4}(:\\d{1,4})*)?$"));
        return dashes.match(word).hasMatch();
    }
    return wordsOf(choice).contains(word);
}

// The value limited to [lowest, highest], of the type it came as (an int stays an int while
// its limit is whole: a fractional end is kept as it is, never rounded past). Invalid for a
// value that is not a finite number: the step is refused rather than played at some end.
// A point's coordinates are finite here: nonFiniteKey refused the step before; a size's sides
// are held each.
QVariant limited(const QVariant& value, double lowest, double highest)
{
    if (value.type() == QVariant::PointF || value.type() == QVariant::Point) {
        const QPointF p = value.toPointF();
        const QVariant x = limited(p.x(), lowest, highest), y = limited(p.y(), lowest, highest);
        return QPointF(x.toDouble(), y.toDouble());
    }
    if (value.type() == QVariant::Size) {
        const QSize size = value.toSize();
        // An empty size is the picture's own: the worker keeps the picture as it is.
        if (size.isEmpty())
            return value;
        const QVariant w = limited(size.width(), lowest, highest), h = limited(size.height(), lowest, highest);
        return QSize(int(std::lround(w.toDouble())), int(std::lround(h.toDouble())));
    }
    if (value.type() == QVariant::SizeF) {
        const QSizeF size = value.toSizeF();
        if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
            return QVariant();
        return QSizeF(std::clamp(size.width(), lowest, highest), std::clamp(size.height(), lowest, highest));
    }
    bool ok = false;
    double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QVariant();
    v = std::clamp(v, lowest, highest);
    switch (int(value.type())) {
    case QVariant::Int:
        if (v == std::round(v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return v;
    // A colour's 32 bits stay unsigned.
    case QVariant::UInt:
        if (v == std::round(v) && v >= 0 && v <= std::numeric_limits<uint>::max())
            return uint(v);
        return v;
    case QVariant::LongLong:
    case QVariant::ULongLong:
        if (v == std::round(v) && std::abs(v) < 9.0e15)
            return qlonglong(v);
        return v;
    case QMetaType::Float:
        return float(v);
    default:
        return v;
    }
}

// Whether a value of `kind` may stand where the table names `wanted`.
bool kindFits(const QString& kind, const char* wanted)
{
    if (qstrcmp(wanted, "pointornumber") == 0)
        return kind == QLatin1String("point") || kind == QLatin1String("number");
    return kind == QLatin1String(wanted);
}

// The paths of the id's values that hold lists: there a list stands for each of its entries.
QStringList listPaths(const QString& macroId)
{
    QStringList lists;
    for (const Shape& shape : shapesOf(macroId)) {
        if (qstrcmp(shape.kind, "list") == 0)
            lists << QString::fromLatin1(shape.key);
    }
    return lists;
}

using Visit = std::function<bool(QVariant*)>;

// Hands every value at the path's parts under the value to `at`, which holds or checks it in
// place. A list on the way stands for each of its entries where the step keeps a list there
// (`lists`); with `whole`, a list at the path's end is handed over itself. False, with the
// path so far in *wrong, where `at` refuses or a value on the way is of another kind (a list
// where none belongs, a word or number where the path goes on into a map).
bool reach(QVariant* value, const QStringList& parts, int depth, const QStringList& lists, bool whole, const Visit& at,
           QString* wrong, bool entry = false)
{
    const QString here = parts.mid(0, depth).join(QLatin1Char('/'));
    if (value->type() == QVariant::List && !(whole && depth == parts.size())) {
        if (entry || !lists.contains(here)) {
            *wrong = here;
            return false;
        }
        QVariantList list = value->toList();
        for (QVariant& item : list) {
            if (!reach(&item, parts, depth, lists, whole, at, wrong, true))
                return false;
        }
        *value = list;
        return true;
    }
    if (depth == parts.size()) {
        if (at(value))
            return true;
        *wrong = here;
        return false;
    }
    if (value->type() != QVariant::Map) {
        *wrong = here;
        return false;
    }
    // A page may keep a slash in a key of its own ("hdr/drago" beside the check box "hdr"): the
    // longest key that is there, past any of a shorter one that holds no map or list.
    QVariantMap map = value->toMap();
    for (int end = parts.size(); end > depth; --end) {
        const auto it = map.find(parts.mid(depth, end - depth).join(QLatin1Char('/')));
        if (it == map.end())
            continue;
        if (end < parts.size() && it.value().type() != QVariant::Map && it.value().type() != QVariant::List)
            continue;
        if (!reach(&it.value(), parts, end, lists, whole, at, wrong))
            return false;
        *value = map;
        return true;
    }
    // Not in the step.
    return true;
}

// The value at the path's map keys; invalid where a part is missing. *parentHere says whether
// the map that holds the last part is there.
QVariant valueAt(const QVariantMap& parameters, const QStringList& parts, bool* parentHere)
{
    QVariantMap map = parameters;
    *parentHere = true;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QVariant inner = map.value(parts.at(i));
        if (inner.type() != QVariant::Map) {
            *parentHere = false;
            return QVariant();
        }
        map = inner.toMap();
    }
    return map.value(parts.last());
}

// The parameters with the value at the path, whose maps are all there.
QVariantMap withValueAt(const QVariantMap& parameters, const QStringList& parts, const QVariant& value, int depth = 0)
{
    QVariantMap map = parameters;
    if (depth + 1 == parts.size())
        map.insert(parts.at(depth), value);
    else
        map.insert(parts.at(depth), withValueAt(map.value(parts.at(depth)).toMap(), parts, value, depth + 1));
    return map;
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

// The values that name a file or an item of the machine's own (a table, a pattern, a curve, a
// fill, a shape, a look drawn here, a camera and lens of the lens database). A macro made
// elsewhere can name one that is not here, or a file that is not of its kind, and its filter
// would then quietly play its page's default or give the photo back. A font family is no such
// value: the page draws any family, one not installed with its stand-in.
struct NamedValue {
    const char* id;
    const char* key;
    const char* kind; // "lut", "curve", "shape", "fill", "lens", "style" (a style's picture), "film" (a look, a table, a picture, a mask or a light, by the mode)
};

const NamedValue NamedValues[] = {
        {"Lensfun", "lensinfo", "lens"},
        {"ArtisticST", "style", "style"},
        {"3Dlut", "lutpath", "lut"},
        {"DirectionBlur", "curve", "curve"},
        {"Cut", "path", "shape"},
        {"Film", "path", "film"},
        {"Light", "path", "film"},
        {"PatternFill", "pattern", "fill"},
        {"BorderLine", "brush", "fill"},
        {"Concentric", "brush", "fill"},
        {"Lines", "brush", "fill"},
        {"RadialSpeedLines", "brush", "fill"},
        {"3DObject", "backgroundBrush", "fill"},
        {"3DPlane", "backgroundBrush", "fill"},
        {"Cut", "backgroundBrush", "fill"},
        {"LensCorrection", "backgroundBrush", "fill"},
        {"Margin", "backgroundBrush", "fill"},
        {"Matte", "backgroundBrush", "fill"},
        {"Perspective", "backgroundBrush", "fill"},
        {"Reflection", "backgroundBrush", "fill"},
        {"Transform", "backgroundBrush", "fill"},
        {"Warp", "backgroundBrush", "fill"},
        {"TypeMask", "backgroundBrush", "fill"},
};

bool isFileHere(const QString& path)
{
    return QFileInfo(path).isFile();
}

// Whether a file reads as the kind, through the reader its filter uses: "lut" the table
// reader, "curve" and "look" the curve reader, "shape" the cut's drawing, "pattern" and
// "texture" the fill's tiles, "picture" the layer pictures' reader, "mask" the mask builder,
// "frame" the decoration's frame templates, "light" the light presets' reader.
bool readsAs(const QString& path, const QString& kind)
{
    if (kind == QLatin1String("lut"))
        return Lut3D().load(path);
    if (kind == QLatin1String("curve") || kind == QLatin1String("look"))
        return Curve().loadFile(path);
    if (kind == QLatin1String("shape")) {
        QSvgRenderer renderer;
        return FilterCutWorker::loadShape(renderer, path);
    }
    if (kind == QLatin1String("pattern"))
        return !CoBrush::patternImage(path, QSize(720, 720)).isNull();
    if (kind == QLatin1String("texture"))
        return !CoBrush::textureImage(path, 0, 0).isNull();
    if (kind == QLatin1String("picture"))
        return !readBoundedPicture(path).isNull();
    if (kind == QLatin1String("mask"))
        return !buildMaskImage(path).isNull();
    if (kind == QLatin1String("frame"))
        return EditorFrameEngine::instance()->frameTemplate(path).valid;
    if (kind == QLatin1String("light"))
        return !readLightPreset(path).isEmpty();
    return true;
}

// Why a file a step names does not play: not here, or not of its kind ("its "key" names a
// file that is not a LUT"); empty when it reads.
QString unreadFile(const QString& path, const QString& key, const QString& kind)
{
    if (!isFileHere(path))
        return refusalText("macro/nofile", key);
    if (!readsAs(path, kind))
        return refusalText((QByteArray("macro/nota") + kind.toLatin1()).constData(), key);
    return QString();
}

// A fill's text is its key=value pairs, its kind among them; anything else names no fill. A
// pattern or texture fill names its file.
QString missingInFill(const QString& text, const QString& key)
{
    bool typed = false;
    for (const QString& part : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        if (kv.size() == 2 && QUrl::fromPercentEncoding(kv.at(0).toLatin1()) == QLatin1String("type")) {
            static const QStringList kinds{QStringLiteral("color"), QStringLiteral("pattern"),
                                           QStringLiteral("texture"), QStringLiteral("gradient"),
                                           QStringLiteral("transparent")};
            typed = kinds.contains(QUrl::fromPercentEncoding(kv.at(1).toLatin1()));
        }
    }
    if (!typed)
        return refusalText("macro/noitem", key);
    const CoBrush fill(text);
    if (fill.type() == CoBrush::Pattern && !fill.pattern().isEmpty())
        return unreadFile(fill.pattern(), key, QStringLiteral("pattern"));
    if (fill.type() == CoBrush::Texture && !fill.texture().isEmpty())
        return unreadFile(fill.texture(), key, QStringLiteral("texture"));
    return QString();
}

// The modes whose "path" names a look.
bool isLookMode(const QString& mode)
{
    return mode == QLatin1String("Film") || mode == QLatin1String("Duotone");
}

// The kind of file a film or light step's path names, by its mode; empty for a look the
// program draws itself ("@...") or a mode that reads no file.
QString filmFileKind(const QString& mode, const QString& path)
{
    if (isLookMode(mode))
        return path.startsWith(QLatin1Char('@')) ? QString() : QStringLiteral("look");
    if (mode == QLatin1String("3dlut"))
        return QStringLiteral("lut");
    if (mode == QLatin1String("LightLeak") || mode == QLatin1String("Overlay") || mode == QLatin1String("Dirt")
        || mode == QLatin1String("Texture"))
        return QStringLiteral("picture");
    if (mode == QLatin1String("Mask"))
        return QStringLiteral("mask");
    if (mode == QLatin1String("Lensflare") || mode == QLatin1String("Lights") || mode == QLatin1String("Bokeh")
        || mode == QLatin1String("LightsEtc"))
        return QStringLiteral("light");
    return QString();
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
        bool parentHere = false;
        const QVariant value = valueAt(parameters, QString::fromLatin1(key).split(QLatin1Char('/')), &parentHere);
        // A map or a number counts as there; a text only when it is not empty.
        if (parentHere && (!value.isValid() || (value.type() == QVariant::String && value.toString().isEmpty())))
            return refuse(refusalText("macro/lacks", QString::fromLatin1(key)));
    }
    for (const MissingNumber& missing : HeldWhenMissing) {
        if (id != QLatin1String(missing.id))
            continue;
        const QStringList parts = QString::fromLatin1(missing.key).split(QLatin1Char('/'));
        bool parentHere = false;
        if (!valueAt(parameters, parts, &parentHere).isValid() && parentHere)
            parameters = withValueAt(parameters, parts, 0.0);
    }
    // A cut whose shape file is gone would keep nothing of the photo but the gap's fill.
    if (id == QLatin1String("Cut") && !QFileInfo(step->value(QStringLiteral("path")).toString()).isFile())
        return refuse(refusalText("macro/noshapefile"));
    // Every value stays of the kind its page stores: a point a point, a colour a number, a list
    // a list; one of another kind is refused by its name rather than read as 0 or nothing.
    const QStringList lists = listPaths(step->macroId());
    const auto wrongKind = [&refuse](const QString& path, const char* kind) {
        if (qstrcmp(kind, "number") == 0)
            return refuse(refusalText("macro/notanumber", path));
        return refuse(refusalText("macro/wrongkind").arg(path, refusalText((QByteArray("macro/kind") + kind).constData())));
    };
    for (const Shape& shape : shapesOf(step->macroId())) {
        QVariant tree = parameters;
        QString wrong;
        const Visit check = [&shape](QVariant* value) { return kindFits(MacroFilterContainer::kindOf(*value), shape.kind); };
        if (!reach(&tree, QString::fromLatin1(shape.key).split(QLatin1Char('/')), 0, lists, true, check, &wrong))
            return wrongKind(wrong, wrong == QLatin1String(shape.key) ? shape.kind : "map");
    }
    // A word of a fixed set stays one its page writes: another would play as some default or
    // give the photo back. Its kind was checked above.
    for (const Choice& choice : choicesOf(step->macroId())) {
        QVariant tree = parameters;
        QString wrong;
        const Visit check = [&choice](QVariant* value) {
            return value->type() != QVariant::String || takes(choice, value->toString());
        };
        if (!reach(&tree, QString::fromLatin1(choice.key).split(QLatin1Char('/')), 0, lists, false, check, &wrong))
            return wrong == QLatin1String(choice.key) ? refuse(refusalText("macro/notachoice", wrong))
                                                      : wrongKind(wrong, "map");
    }
    // The miniature's focus extents are points for its circular shape and distances for its
    // bands: of the other kind they draw another focus.
    if (id == QLatin1String("Miniature")) {
        const QVariantMap shape = parameters.value(QStringLiteral("miniatureParameters")).toMap()
                                          .value(QStringLiteral("shapeParameters")).toMap();
        // The shape's mode says what its extents are: one the band does not draw (none, a
        // word, -1) draws no focus, and is named before the extents it would misread.
        const QString modePath = QStringLiteral("miniatureParameters/shapeParameters/mode");
        const QVariant mode = shape.value(QStringLiteral("mode"));
        if (!shape.isEmpty() && !mode.isValid())
            return refuse(refusalText("macro/lacks", modePath));
        if (mode.isValid() && kindOf(mode) != QLatin1String("number"))
            return wrongKind(modePath, "number");
        if (mode.isValid() && mode.toDouble() != 0 && mode.toDouble() != 1 && mode.toDouble() != 2)
            return refuse(refusalText("macro/notashapemode", modePath));
        const bool circular = mode.toInt() == 0;
        for (const char* key : {"innerPoint", "outerPoint"}) {
            const QVariant extent = shape.value(QLatin1String(key));
            if (extent.isValid() && kindOf(extent) != QLatin1String(circular ? "point" : "number"))
                return wrongKind(QStringLiteral("miniatureParameters/shapeParameters/") + QLatin1String(key),
                                 circular ? "point" : "number");
        }
    }
    for (const Range& range : limits->ranges) {
        const QString path = QString::fromLatin1(range.key);
        QVariant tree = parameters;
        QString wrong;
        const Visit hold = [&range](QVariant* value) {
            if (!kindFits(MacroFilterContainer::kindOf(*value), range.kind))
                return false;
            const QVariant held = limited(*value, range.lowest, range.highest);
            if (!held.isValid())
                return false;
            *value = held;
            return true;
        };
        if (!reach(&tree, path.split(QLatin1Char('/')), 0, lists, false, hold, &wrong))
            return wrongKind(wrong, wrong == path ? range.kind : "map");
        parameters = tree.toMap();
    }
    step->setParameters(parameters);
    return true;
}

QString MacroFilterContainer::kindOf(const QVariant& value)
{
    switch (int(value.type())) {
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
    case QMetaType::Float:
        return QStringLiteral("number");
    case QVariant::Point:
    case QVariant::PointF:
        return QStringLiteral("point");
    case QVariant::Size:
    case QVariant::SizeF:
        return QStringLiteral("size");
    case QVariant::Rect:
    case QVariant::RectF:
        return QStringLiteral("rect");
    case QVariant::String:
        return QStringLiteral("text");
    case QVariant::Bool:
        return QStringLiteral("yesno");
    case QVariant::Map:
        return QStringLiteral("map");
    case QVariant::List:
        return QStringLiteral("list");
    case QVariant::Image:
        return QStringLiteral("picture");
    default:
        break;
    }
    const char* name = value.typeName();
    if (qstrcmp(name, "QGradient") == 0)
        return QStringLiteral("gradient");
    if (qstrcmp(name, "Curve") == 0)
        return QStringLiteral("curve");
    if (qstrcmp(name, "Level") == 0)
        return QStringLiteral("levels");
    return QString::fromLatin1(name);
}

QVariantMap MacroFilterContainer::stepKinds(const QString& macroId) const
{
    QVariantMap kinds;
    if (const StepLimits* limits = limitsOf(macroId)) {
        for (const Range& range : limits->ranges)
            kinds.insert(QString::fromLatin1(range.key), QString::fromLatin1(range.kind));
    }
    for (const Shape& shape : shapesOf(macroId))
        kinds.insert(QString::fromLatin1(shape.key), QString::fromLatin1(shape.kind));
    return kinds;
}

QVariantMap MacroFilterContainer::stepChoices(const QString& macroId) const
{
    QVariantMap choices;
    for (const Choice& choice : choicesOf(macroId))
        choices.insert(QString::fromLatin1(choice.key), wordsOf(choice));
    return choices;
}

bool MacroFilterContainer::takesWord(const QString& macroId, const QString& path, const QString& word) const
{
    for (const Choice& choice : choicesOf(macroId)) {
        if (path == QLatin1String(choice.key))
            return takes(choice, word);
    }
    return true;
}

QVariantMap MacroFilterContainer::stepRanges(const QString& macroId) const
{
    QVariantMap ranges;
    if (const StepLimits* limits = limitsOf(macroId)) {
        for (const Range& range : limits->ranges)
            ranges.insert(QString::fromLatin1(range.key), QVariantList{range.lowest, range.highest});
    }
    return ranges;
}

QStringList MacroFilterContainer::rangedIds() const
{
    QStringList ids;
    for (const StepLimits& limits : Limits)
        ids << QString::fromLatin1(limits.id);
    return ids;
}

QString MacroFilterContainer::missingItem(const ActionProperty& step) const
{
    const QString id = unprefixed(step.macroId());
    for (const NamedValue& named : NamedValues) {
        if (id != QLatin1String(named.id))
            continue;
        const QString key = QString::fromLatin1(named.key);
        const QVariant value = step.value(key);
        // The camera and lens are looked up as the correction looks them up; names of another
        // kind are the kind check's to name.
        if (qstrcmp(named.kind, "lens") == 0) {
            const QVariantMap info = value.toMap();
            const QString unknown = value.type() == QVariant::Map ? FilterLensfunWorker::unknownName(info) : QString();
            const QVariant name = info.value(unknown);
            if (!unknown.isEmpty() && (!name.isValid() || name.type() == QVariant::String))
                return refusalText(unknown == QLatin1String("lensmodel") ? "macro/nolens" : "macro/nocamera",
                                   key + QLatin1Char('/') + unknown);
            continue;
        }
        // An empty name chooses nothing (no curve, the default fill); a value of another kind
        // is the kind check's to name.
        if (value.type() != QVariant::String || value.toString().isEmpty())
            continue;
        const QString text = value.toString();
        const QString kind = QLatin1String(named.kind);
        QString why;
        if (kind == QLatin1String("fill")) {
            why = missingInFill(text, key);
        } else if (kind == QLatin1String("film")) {
            // A light leak drawn from a picture the step holds reads no file.
            const QString mode = step.value(QStringLiteral("mode")).toString();
            const QString fileKind = filmFileKind(mode, text);
            const bool held = mode == QLatin1String("LightLeak") && !step.value(QStringLiteral("image")).value<QImage>().isNull();
            if (!fileKind.isEmpty() && !held)
                why = unreadFile(text, key, fileKind);
            // A look named with "@" is drawn here or nowhere.
            else if (isLookMode(mode) && text.startsWith(QLatin1Char('@')) && !FilterFilmWorker::drawsLook(text))
                why = refusalText("macro/nolook", key);
        } else if (kind == QLatin1String("style")) {
            why = unreadFile(FilterArtisticSTWorker::styleImagePath(text), key, QStringLiteral("picture"));
        } else if (kind == QLatin1String("lut")) {
            // A LUT chart made on the page, or one in the step itself, needs no file.
            if (!step.value(QStringLiteral("hald")).toBool() && !step.contains(QStringLiteral("lutimage")))
                why = unreadFile(text, key, kind);
        } else {
            why = unreadFile(text, key, kind);
        }
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString MacroFilterContainer::missingInDecoration(const QVariant& decoration) const
{
    const QVariantMap map = decoration.toMap();
    const QString mode = map.value(QStringLiteral("mode")).toString();
    const QVariantMap part = map.value(mode).toMap();
    // The files and fills of each mode, named by their path in the decoration.
    struct Named {
        const char* mode;
        const char* key;
        const char* kind;
    };
    static const Named named[] = {{"border", "backgroundBrush", "fill"}, {"shape", "file", "shape"},
                                  {"shape", "brush", "fill"},            {"frame", "file", "frame"},
                                  {"frame", "backgroundBrush", "fill"}};
    for (const Named& n : named) {
        if (mode != QLatin1String(n.mode))
            continue;
        const QVariant value = part.value(QLatin1String(n.key));
        if (value.type() != QVariant::String || value.toString().isEmpty())
            continue;
        const QString path = mode + QLatin1Char('/') + QLatin1String(n.key);
        const QString why = qstrcmp(n.kind, "fill") == 0 ? missingInFill(value.toString(), path)
                                                          : unreadFile(value.toString(), path, QLatin1String(n.kind));
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString MacroFilterContainer::leftOutText(const ActionProperty& step, const QString& why, int number) const
{
    QString name = title(step.macroId());
    if (name.isEmpty())
        name = EditorPropertyFactory::title(step.macroId());
    if (name.isEmpty())
        name = step.text().isEmpty() ? step.macroId() : step.text();
    if (number > 0)
        return refusalText("macro/stepleftoutat").arg(QString::number(number), name, why);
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
