/*
 * Turns the name of an editor action into the property page for it, or into the translated title
 * of that page. One constant table ties each action name to a function that builds a page class,
 * to a translation key and to a help id. Both entry points scan that table from the top and stop
 * at the first row whose action equals the name. The creating one builds a new page and finishes
 * its title bar and button focus, while the title one only reads the table and builds no widget.
 * No state is kept between calls, so the table is the one place that decides which actions have a
 * page. A new page needs its header included here and a row in the table; the lookup code stays as
 * it is.
 */
#include "editor/shell/pages/EditorPropertyFactory.h"

#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/artistic/EditorPropertyBokeh.h"
#include "editor/artistic/EditorPropertyCellophane.h"
#include "editor/artistic/EditorPropertyColorPencil.h"
#include "editor/artistic/EditorPropertyCrayon.h"
#include "editor/artistic/EditorPropertyCrystallize.h"
#include "editor/artistic/EditorPropertyDilate.h"
#include "editor/artistic/EditorPropertyDither.h"
#include "editor/artistic/EditorPropertyEdge.h"
#include "editor/artistic/EditorPropertyErode.h"
#include "editor/artistic/EditorPropertyFrostedGlass.h"
#include "editor/artistic/EditorPropertyIllusion.h"
#include "editor/artistic/EditorPropertyJitter.h"
#include "editor/artistic/EditorPropertyMosaic.h"
#include "editor/artistic/EditorPropertyNewsprint.h"
#include "editor/artistic/EditorPropertyStainedGlass.h"
#include "editor/artistic/EditorPropertyStipple.h"
#include "editor/artistic/EditorPropertyStrokes.h"
#include "editor/artistic/EditorPropertyTriangles.h"
#include "editor/artistic/EditorPropertyWatercolorPencil.h"
#include "editor/basic/EditorPropertyBloom.h"
#include "editor/basic/EditorPropertyBlur.h"
#include "editor/basic/EditorPropertyChromaticAberration.h"
#include "editor/basic/EditorPropertyDenoise.h"
#include "editor/basic/EditorPropertyEmbossing.h"
#include "editor/basic/EditorPropertyFilmGrain.h"
#include "editor/basic/EditorPropertyGlassTile.h"
#include "editor/basic/EditorPropertyLensCorrection.h"
#include "editor/basic/EditorPropertyLensFlare.h"
#include "editor/basic/EditorPropertyMiniature.h"
#include "editor/basic/EditorPropertyMotionBlur.h"
#include "editor/basic/EditorPropertyPerspective.h"
#include "editor/basic/EditorPropertyRadialBlur.h"
#include "editor/basic/EditorPropertyReflection.h"
#include "editor/basic/EditorPropertyResize.h"
#include "editor/basic/EditorPropertySharpen.h"
#include "editor/basic/EditorPropertySmartBlur.h"
#include "editor/basic/EditorPropertyTinyPlanet.h"
#include "editor/basic/EditorPropertyVignette.h"
#include "editor/basic/EditorPropertyWave.h"
#include "editor/basic/EditorPropertyWhiteBalance.h"
#include "editor/color/EditorProperty3Dlut.h"
#include "editor/color/EditorPropertyAutoColor.h"
#include "editor/color/EditorPropertyAutoContrast.h"
#include "editor/color/EditorPropertyAutoLevel.h"
#include "editor/color/EditorPropertyBWAdjust.h"
#include "editor/color/EditorPropertyBilateral.h"
#include "editor/color/EditorPropertyChannelMixer.h"
#include "editor/color/EditorPropertyChromakey.h"
#include "editor/color/EditorPropertyColor.h"
#include "editor/color/EditorPropertyColorBalance.h"
#include "editor/color/EditorPropertyColorEmphasis.h"
#include "editor/color/EditorPropertyColorReplacement.h"
#include "editor/color/EditorPropertyColorize.h"
#include "editor/color/EditorPropertyCompareImage.h"
#include "editor/color/EditorPropertyCurve.h"
#include "editor/color/EditorPropertyDehaze.h"
#include "editor/color/EditorPropertyDespeckle.h"
#include "editor/color/EditorPropertyEnhanceScans.h"
#include "editor/color/EditorPropertyFill.h"
#include "editor/color/EditorPropertyFillPattern.h"
#include "editor/color/EditorPropertyGradientFill.h"
#include "editor/color/EditorPropertyGradientMap.h"
#include "editor/color/EditorPropertyHighlightShadow.h"
#include "editor/color/EditorPropertyHistogramEqualization.h"
#include "editor/color/EditorPropertyHueReplacement.h"
#include "editor/color/EditorPropertyHueSaturation.h"
#include "editor/color/EditorPropertyLensfun.h"
#include "editor/color/EditorPropertyLevel.h"
#include "editor/color/EditorPropertyLeveltest.h"
#include "editor/color/EditorPropertyLocalLevelEnhancement.h"
#include "editor/color/EditorPropertyMagicColor.h"
#include "editor/color/EditorPropertyNoise.h"
#include "editor/color/EditorPropertyOpacity.h"
#include "editor/color/EditorPropertyPosterization.h"
#include "editor/color/EditorPropertyRemoveColorCast.h"
#include "editor/color/EditorPropertySelectiveColor.h"
#include "editor/color/EditorPropertyThreshold.h"
#include "editor/decor/EditorPropertyTypemask.h"
#include "editor/distort/EditorPropertyBorderLine.h"
#include "editor/distort/EditorPropertyFisheye.h"
#include "editor/distort/EditorPropertyKaleidoscope.h"
#include "editor/distort/EditorPropertyMargin.h"
#include "editor/distort/EditorPropertyMatte.h"
#include "editor/distort/EditorPropertyOffset.h"
#include "editor/distort/EditorPropertyReplaceImage.h"
#include "editor/distort/EditorPropertySwim.h"
#include "editor/distort/EditorPropertySwirl.h"
#include "editor/distort/EditorPropertyZoomBlur.h"
#include "editor/film/EditorPropertyFilms.h"
#include "editor/film/EditorPropertyLights.h"
#include "editor/film/EditorPropertyOverlayTest.h"
#include "editor/film/EditorPropertyPaper.h"
#include "editor/hdr/EditorPropertyCLAHE.h"
#include "editor/hdr/EditorPropertyHDR.h"
#include "editor/hdr/EditorPropertyLocalLaplacian.h"
#include "editor/light/EditorPropertyLightbeam.h"
#include "editor/light/EditorPropertyLightleak.h"
#include "editor/lines/EditorPropertyConcentric.h"
#include "editor/lines/EditorPropertyDirectionBlur.h"
#include "editor/lines/EditorPropertyGeometricCollage.h"
#include "editor/lines/EditorPropertyGradientOpacity.h"
#include "editor/lines/EditorPropertyLightEmboss.h"
#include "editor/lines/EditorPropertyLines.h"
#include "editor/lines/EditorPropertyMatting.h"
#include "editor/artistic/EditorPropertyArtisticST.h"
#include "editor/lines/EditorPropertyRadialSpeedLines.h"
#include "editor/lines/EditorPropertySunray.h"
#include "editor/shell/pages/EditorPropertyCrop.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>

namespace {

using PageMaker = EditorPropertyWidget* (*)(EditorArea*, QWidget*);

// Gives all page classes one common function signature. C++ has no pointer to a constructor, so
// the table stores pointers to instances of this template instead: &make<EditorPropertyCrop> is a
// plain function that fits PageMaker and builds a crop page. Page must be a complete type where
// the template is instantiated, which is why the page headers are included above and forward
// declarations would not do. The return type makes the compiler check that each Page converts to
// EditorPropertyWidget*, so a class that does not derive from it cannot get into the table.
template <class Page>
EditorPropertyWidget* make(EditorArea* area, QWidget* parent)
{
    // Each page class in the table has to accept the area first and the parent second, as
    // EditorPropertyCrop declares; a class with another constructor shape fails to compile at its
    // row. Both pointers are handed on as received, without a null check. The result is a raw
    // pointer, and the parent reaches the page only through this constructor argument.
    return new Page(area, parent);
}

// One row of the lookup table. The rows below are filled by position, so the order of these
// members is part of the table's format: action, titleKey and helpId have the same type, and
// swapping two of them would still compile while the pages got wrong names or titles. The struct
// holds only pointers to literals and functions, so the table is constant data, ready before any
// code runs, and owns nothing that needs freeing.
struct PageRow {
    // The lookup key, compared as a whole and with case: "Hdr" finds the HDR page, "HDR" does not.
    // It need not follow the class name, as "PatternFill" builds EditorPropertyFillPattern.
    // Several actions may lead to one class: "Film" and "BASIC_Film" both build
    // EditorPropertyFilms. An action should appear in one row only, because a second row with the
    // same text would never be reached. Changing a key here also means changing the callers that
    // pass it.
    const char* action;
    // Builds the page for this row. It is called without a null check, so each row must supply it.
    // The maker receives the area and the parent but not the action, so a page class used by two
    // rows, such as EditorPropertyLights for "Light" and "BASIC_Light", cannot tell from its
    // constructor which of them asked for it.
    PageMaker make;
    // Source text for the translator, not text ready for display. QT_TRANSLATE_NOOP leaves the
    // literal unchanged and only marks it for Qt's lupdate tool, since a translation made while
    // the table is initialized would come before any translator is installed. The key cannot be
    // derived from the action: "Swim" uses "filter/underwater" and "Noise" uses "filter/addnoise".
    // It is not unique either, as "HueReplacement" and "ColorReplacement" share
    // "filter/colorreplacement", so a title does not lead back to an action.
    const char* titleKey; // null: the page keeps the title bar its constructor left
    // Passed to the page together with its title, for example "editor_crop" for "Crop". It is read
    // only when titleKey is set, so a help id in a row with a null titleKey would have no effect.
    // Rows may share one, as the two color replacement pages do. The text is converted as Latin-1,
    // so it should stay plain ASCII.
    const char* helpId;
};

// The "BASIC_" rows are the steps the basic mode records from its film and light panels.
const PageRow Rows[] = {
    {"Color", &make<EditorPropertyColor>, nullptr, ""},
    {"AutoLevel", &make<EditorPropertyAutoLevel>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/autolevel"), ""},
    {"AutoContrast", &make<EditorPropertyAutoContrast>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/autocontrast"), ""},
    {"Curve", &make<EditorPropertyCurve>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "curves/curves"), ""},
    {"Level", &make<EditorPropertyLevel>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "levels/levels"), ""},
    {"ChannelMixer", &make<EditorPropertyChannelMixer>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/channelmixer"), ""},
    {"ColorBalance", &make<EditorPropertyColorBalance>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/colorbalance"), ""},
    {"ColorEmphasis", &make<EditorPropertyColorEmphasis>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/coloremphasis"), "editor_emphasizecolor"},
    {"HueReplacement", &make<EditorPropertyHueReplacement>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/colorreplacement"), "editor_replacecolor"},
    {"ColorReplacement", &make<EditorPropertyColorReplacement>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/colorreplacement"), "editor_replacecolor"},
    {"HighlightShadow", &make<EditorPropertyHighlightShadow>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "highlights/highlightsshadows"), ""},
    {"Threshold", &make<EditorPropertyThreshold>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "threshold"), ""},
    {"Dehaze", &make<EditorPropertyDehaze>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/dehaze"), "editor_dehaze"},
    {"MagicColor", &make<EditorPropertyMagicColor>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/magiccolor"), ""},
    {"LocalLevelEnhancement", &make<EditorPropertyLocalLevelEnhancement>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/locallevelenhancement"), ""},
    {"SelectiveColor", &make<EditorPropertySelectiveColor>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/selectivecolor"), "editor_selectivecolor"},
    {"HueSaturatioin", &make<EditorPropertyHueSaturation>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "color/huesaturation"), ""},
    {"Fill", &make<EditorPropertyFill>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/colorfill"), "editor_colorfill"},
    {"PatternFill", &make<EditorPropertyFillPattern>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/patternfill"), ""},
    {"GradientFill", &make<EditorPropertyGradientFill>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/gradientfill"), "editor_gradientfill"},
    {"GradientMap", &make<EditorPropertyGradientMap>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/gradientmap"), "editor_gradientmap"},
    {"BWAdjust", &make<EditorPropertyBWAdjust>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/bw"), ""},
    {"Posterization", &make<EditorPropertyPosterization>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/posterize"), ""},
    {"HistEqualization", &make<EditorPropertyHistogramEqualization>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/histogramequalization"), ""},
    {"Noise", &make<EditorPropertyNoise>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/addnoise"), ""},
    {"Despeckle", &make<EditorPropertyDespeckle>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/despeckle"), ""},
    {"Opacity", &make<EditorPropertyOpacity>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "opacity"), ""},
    {"EnhanceScans", &make<EditorPropertyEnhanceScans>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/enhancescans"), ""},
    {"Bilateral", &make<EditorPropertyBilateral>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/bilateral"), ""},
    {"Leveltest", &make<EditorPropertyLeveltest>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/leveltest"), ""},
    {"3Dlut", &make<EditorProperty3Dlut>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/3dlut"), ""},
    {"Chromakey", &make<EditorPropertyChromakey>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/chromakey"), ""},
    {"Lensfun", &make<EditorPropertyLensfun>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/lensprofilecorrection"), ""},
    {"Colorize", &make<EditorPropertyColorize>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/colorize"), ""},
    {"RemoveColorCast", &make<EditorPropertyRemoveColorCast>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/removecolorcast"), ""},
    {"AutoColor", &make<EditorPropertyAutoColor>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/autocolor"), ""},
    {"CompareImage", &make<EditorPropertyCompareImage>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/compareimage"), ""},
    {"Blur", &make<EditorPropertyBlur>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/blur"), ""},
    {"Crop", &make<EditorPropertyCrop>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "crop/crop"), "editor_crop"},
    {"Reflection", &make<EditorPropertyReflection>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/reflection"), ""},
    {"Resize", &make<EditorPropertyResize>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "resize/resize"), ""},
    {"Sharpen", &make<EditorPropertySharpen>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/sharpen"), ""},
    {"WhiteBalance", &make<EditorPropertyWhiteBalance>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/whitebalance"), "editor_whitebalance"},
    {"Vignette", &make<EditorPropertyVignette>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/vignette"), ""},
    {"FilmGrain", &make<EditorPropertyFilmGrain>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/filmgrain"), ""},
    {"SmartBlur", &make<EditorPropertySmartBlur>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/smartblur"), ""},
    {"Embossing", &make<EditorPropertyEmbossing>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/embossing"), ""},
    {"Wave", &make<EditorPropertyWave>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/wave"), ""},
    {"MotionBlur", &make<EditorPropertyMotionBlur>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/motionblur"), "editor_motionblur"},
    {"RadialBlur", &make<EditorPropertyRadialBlur>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/radialblur"), ""},
    {"GlassTile", &make<EditorPropertyGlassTile>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/glasstile"), ""},
    {"LensFlare", &make<EditorPropertyLensFlare>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/lensflares"), ""},
    {"Perspective", &make<EditorPropertyPerspective>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/perspective"), ""},
    {"TinyPlanet", &make<EditorPropertyTinyPlanet>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/tinyplanet"), "editor_tinyplanet"},
    {"Denoise", &make<EditorPropertyDenoise>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/denoise"), ""},
    {"Bloom", &make<EditorPropertyBloom>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/bloom"), ""},
    {"Miniature", &make<EditorPropertyMiniature>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/miniature"), "editor_miniature"},
    {"LensCorrection", &make<EditorPropertyLensCorrection>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/lenscorrection"), ""},
    {"ChromaticAberration", &make<EditorPropertyChromaticAberration>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/chromaticaberration"), ""},
    {"Hdr", &make<EditorPropertyHDR>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/hdrfull"), "editor_hdr"},
    {"CLAHE", &make<EditorPropertyCLAHE>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/clahe"), ""},
    {"LocalLaplacian", &make<EditorPropertyLocalLaplacian>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/surrealistic"), ""},
    {"Fisheye", &make<EditorPropertyFisheye>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/fisheye"), ""},
    {"Swirl", &make<EditorPropertySwirl>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/swirl"), ""},
    {"ZoomBlur", &make<EditorPropertyZoomBlur>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/zoomblur"), ""},
    {"Swim", &make<EditorPropertySwim>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/underwater"), ""},
    {"Kaleidoscope", &make<EditorPropertyKaleidoscope>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/kaleidoscope"), ""},
    {"Margin", &make<EditorPropertyMargin>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/margin"), ""},
    {"Offset", &make<EditorPropertyOffset>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/offset"), ""},
    {"BorderLine", &make<EditorPropertyBorderLine>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/borderline"), ""},
    {"Matte", &make<EditorPropertyMatte>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/matte"), ""},
    {"ReplaceImage", &make<EditorPropertyReplaceImage>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/replaceimage"), ""},
    {"Edge", &make<EditorPropertyEdge>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/edge"), ""},
    {"FrostedGlass", &make<EditorPropertyFrostedGlass>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/frostedglass"), ""},
    {"StainedGlass", &make<EditorPropertyStainedGlass>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/stainedglass"), ""},
    {"Stipple", &make<EditorPropertyStipple>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/stipple"), ""},
    {"Strokes", &make<EditorPropertyStrokes>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/brushstrokes"), ""},
    {"Mosaic", &make<EditorPropertyMosaic>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "brush/mosaic"), ""},
    {"Dither", &make<EditorPropertyDither>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/dither"), ""},
    {"Jitter", &make<EditorPropertyJitter>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/jitter"), ""},
    {"Crystallize", &make<EditorPropertyCrystallize>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/crystallize"), ""},
    {"Cellophane", &make<EditorPropertyCellophane>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/cellophane"), ""},
    {"WatercolorPencil", &make<EditorPropertyWatercolorPencil>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/watercolorpencil"), ""},
    {"Newsprint", &make<EditorPropertyNewsprint>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/newsprint"), ""},
    {"ColorPencil", &make<EditorPropertyColorPencil>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/colorpencil"), ""},
    {"Illusion", &make<EditorPropertyIllusion>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/illusion"), ""},
    {"Dilate", &make<EditorPropertyDilate>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/dilate"), ""},
    {"Erode", &make<EditorPropertyErode>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/erode"), ""},
    {"Bokeh", &make<EditorPropertyBokeh>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/bokehblur"), ""},
    {"Triangles", &make<EditorPropertyTriangles>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/triangles"), ""},
    {"Crayon", &make<EditorPropertyCrayon>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/crayon"), ""},
    {"Paper", &make<EditorPropertyPaper>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/paper"), ""},
    {"Overlaytest", &make<EditorPropertyOverlayTest>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/overlaytest"), ""},
    {"Film", &make<EditorPropertyFilms>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/film"), ""},
    {"BASIC_Film", &make<EditorPropertyFilms>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/film"), ""},
    {"Light", &make<EditorPropertyLights>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/light"), ""},
    {"BASIC_Light", &make<EditorPropertyLights>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/light"), ""},
    {"Lightleak", &make<EditorPropertyLightleak>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/lightleak"), ""},
    {"Lightbeam", &make<EditorPropertyLightbeam>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/spotlight"), ""},
    {"GradientOpacity", &make<EditorPropertyGradientOpacity>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/gradientopacity"), ""},
    {"Sunray", &make<EditorPropertySunray>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/sunrays"), ""},
    {"RadialSpeedLines", &make<EditorPropertyRadialSpeedLines>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/radialspeedlines"), ""},
    {"Concentric", &make<EditorPropertyConcentric>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/concentric"), ""},
    {"Lines", &make<EditorPropertyLines>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/lines"), ""},
    {"GeometricCollage", &make<EditorPropertyGeometricCollage>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/geometriccollage"), ""},
    {"Matting", &make<EditorPropertyMatting>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/matting"), ""},
    {"ArtisticST", &make<EditorPropertyArtisticST>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/artisticst"), ""},
    {"LightEmboss", &make<EditorPropertyLightEmboss>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/lightemboss"), ""},
    {"DirectionBlur", &make<EditorPropertyDirectionBlur>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/directionblur"), ""},
    {"TypeMask", &make<EditorPropertyTypemask>, QT_TRANSLATE_NOOP("EditorPropertyFactory", "filter/typemask"), ""},
};

} // namespace

// Builds the page for an action and returns it, or returns null when no row has that action, so
// callers must test the result. Pages are not cached: two calls with "Crop" give two independent
// pages. The factory keeps no pointer to what it returns, so the page's lifetime rests with the
// parent given to its constructor and with the caller. The page comes back built and titled but
// not started; calling activate() or loading an action property is left to the caller.
EditorPropertyWidget* EditorPropertyFactory::create(const QString& action, EditorArea* area, QWidget* parent)
{
    // A linear scan is enough here, as the table is small and a lookup happens once for each page
    // built. For "Curve" it passes "Color", "AutoLevel" and "AutoContrast" and stops at the fourth
    // row. The rows are taken by reference and never changed. Row order affects the result only if
    // two rows have the same action.
    for (const PageRow& row : Rows) {
        // QLatin1String wraps the literal without copying it, so no temporary QString is built for
        // each row. The comparison covers the whole text, which keeps "Light" apart from
        // "Lightleak" and "Lightbeam", and "Blur" apart from "SmartBlur". Rows that do not match
        // are skipped before anything is built, so at most one page is constructed in a call.
        if (action != QLatin1String(row.action))
            continue;
        // The constructor runs to its end here, before the title is set below. A title that the
        // page sets in its constructor is therefore replaced by the one from the table, unless the
        // row has no titleKey.
        EditorPropertyWidget* page = row.make(area, parent);
        // The "Color" row has a null key and skips this call, so its own title bar stays. For the
        // others the context string must equal the one in the table's QT_TRANSLATE_NOOP entries,
        // or the translation is not found and the raw key, such as "curves/curves", is shown. The
        // text is translated once, at this moment: a language change later does not reach a page
        // that already exists through this code.
        if (row.titleKey)
            page->setTitle(QCoreApplication::translate("EditorPropertyFactory", row.titleKey),
                           QString::fromLatin1(row.helpId));
        // Stands outside the condition above, so it also applies to a page without a titleKey. It
        // comes after the constructor and setTitle(), so buttons that either of them creates
        // already exist when it runs.
        disableButtonFocus(page);
        // Leaves the loop with the first match, so the rows after it are not looked at and a
        // second page cannot be built and lost.
        return page;
    }
    // Reached when no row matched, for instance for "crop" in lower case. No page has been
    // constructed by then, so there is nothing to release.
    return nullptr;
}

// Gives the translated title for an action without building its page, so a caller can label a step
// cheaply and without an EditorArea. It uses the same rows and the same translation context as
// create(), which keeps this text equal to the one put in the page's title bar as long as the
// language has not changed in between. The result is computed anew on each call, so it follows the
// translator installed at that time.
QString EditorPropertyFactory::title(const QString& action)
{
    // The same scan as in create(), with the same first-match rule, so both functions settle on
    // the same row for a given action.
    for (const PageRow& row : Rows) {
        // A matching row ends the search even if it has no titleKey. "Color" therefore gives an
        // empty string here, although its page does have a title bar of its own. The null test is
        // also needed because translate() must be given a real key.
        if (action == QLatin1String(row.action))
            return row.titleKey ? QCoreApplication::translate("EditorPropertyFactory", row.titleKey) : QString();
    }
    // An unknown action gives the same empty string as a known one without a titleKey. A caller
    // that has to tell the two apart cannot do it from the title; create() does distinguish them,
    // by returning null only for the unknown one.
    return QString();
}
