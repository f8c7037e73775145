#include "raw/exif/OlympusInterpreters.h"

#include "raw/exif/Tag.h"

#include <cmath>
#include <cstdio>

OLColorSpaceInterpreter::OLColorSpaceInterpreter()
{
    m_choices = {{0, "sRGB"}, {1, "Adobe RGB"}, {2, "Raz Photo RGB"}};
}

OLDevEngineInterpreter::OLDevEngineInterpreter()
{
    m_choices = {{0, "High Speed"}, {1, "High Function"}, {2, "Advanced High Speed"}, {3, "Advanced High Function"}};
}

OLExposureModeInterpreter::OLExposureModeInterpreter()
{
    m_choices = {{1, "Manual"}, {2, "Program"}, {3, "Aperture-priority AE"}, {4, "Shutter speed priority AE"}, {5, "Program-shift"}};
}

OLFlashModelInterpreter::OLFlashModelInterpreter()
{
    m_choices = {{0, "None"}, {1, "FL-20"}, {2, "FL-50"}, {3, "RF-11"}, {4, "TF-22"}, {5, "FL-36"}, {6, "FL-50R"}, {7, "FL-36R"}, {9, "FL-14"}, {11, "FL-600R"}};
}

OLFlashTypeInterpreter::OLFlashTypeInterpreter()
{
    m_choices = {{0, "None"}, {2, "Simple E-System"}, {3, "E-System"}};
}

OLFocusModeInterpreter::OLFocusModeInterpreter()
{
    m_choices = {{0, "Single AF"}, {1, "Sequential shooting AF"}, {2, "Continuous AF"}, {3, "Multi AF"}, {4, "Face detect"}, {10, "MF"}};
}

OLImageQuality2Interpreter::OLImageQuality2Interpreter()
{
    m_choices = {{1, "SQ"}, {2, "HQ"}, {3, "SHQ"}, {4, "RAW"}, {5, "SQ (5)"}};
}

OLMeteringModeInterpreter::OLMeteringModeInterpreter()
{
    m_choices = {{2, "Center-weighted average"}, {3, "Spot"}, {5, "ESP"}, {261, "Pattern+AF"}, {515, "Spot+Highlight control"}, {1027, "Spot+Shadow control"}};
}

OLPictureModeBWFilterInterpreter::OLPictureModeBWFilterInterpreter()
{
    m_choices = {{0, "n/a"}, {1, "Neutral"}, {2, "Yellow"}, {3, "Orange"}, {4, "Red"}, {5, "Green"}};
}

OLPictureModeInterpreter::OLPictureModeInterpreter()
{
    m_choices = {{1, "Vivid"}, {2, "Natural"}, {3, "Muted"}, {4, "Portrait"}, {5, "i-Enhance"}, {7, "Color Creator"}, {9, "Color Profile 1"}, {10, "Color Profile 2"}, {11, "Color Profile 3"}, {12, "Monochrome Profile 1"}, {13, "Monochrome Profile 2"}, {14, "Monochrome Profile 3"}, {256, "Monotone"}, {512, "Sepia"}};
}

OLPictureModeToneInterpreter::OLPictureModeToneInterpreter()
{
    m_choices = {{0, "n/a"}, {1, "Neutral"}, {2, "Sepia"}, {3, "Blue"}, {4, "Purple"}, {5, "Green"}};
}

OLSceneModeInterpreter::OLSceneModeInterpreter()
{
    m_choices = {{0, "Standard"}, {6, "Auto"}, {7, "Sport"}, {8, "Portrait"}, {9, "Landscape+Portrait"}, {10, "Landscape"}, {11, "Night Scene"}, {12, "Self Portrait"}, {13, "Panorama"}, {14, "2 in 1"}, {15, "Movie"}, {16, "Landscape+Portrait"}, {17, "Night+Portrait"}, {18, "Indoor"}, {19, "Fireworks"}, {20, "Sunset"}, {21, "Beauty Skin"}, {22, "Macro"}, {23, "Super Macro"}, {24, "Food"}, {25, "Documents"}, {26, "Museum"}, {27, "Shoot & Select"}, {28, "Beach & Snow"}, {29, "Self Protrait+Timer"}, {30, "Candle"}, {31, "Available Light"}, {32, "Behind Glass"}, {33, "My Mode"}, {34, "Pet"}, {35, "Underwater Wide1"}, {36, "Underwater Macro"}, {37, "Shoot & Select1"}, {38, "Shoot & Select2"}, {39, "High Key"}, {40, "Digital Image Stabilization"}, {41, "Auction"}, {42, "Beach"}, {43, "Snow"}, {44, "Underwater Wide2"}, {45, "Low Key"}, {46, "Children"}, {47, "Vivid"}, {48, "Nature Macro"}, {49, "Underwater Snapshot"}, {50, "Shooting Guide"}, {54, "Face Portrait"}, {57, "Bulb"}, {59, "Smile Shot"}, {60, "Quick Shutter"}, {63, "Slow Shutter"}, {64, "Bird Watching"}, {65, "Multiple Exposure"}, {66, "e-Portrait"}, {67, "Soft Background Shot"}, {142, "Hand-held Starlight"}, {154, "HDR"}};
}

OLWhitebalance2Interpreter::OLWhitebalance2Interpreter()
{
    m_choices = {{0, "Auto"}, {1, "Auto (Keep Warm Color Off)"}, {16, "7500K (Fine Weather with Shade)"}, {17, "6000K (Cloudy)"}, {18, "5300K (Fine Weather)"}, {20, "3000K (Tungsten light)"}, {21, "3600K (Tungsten light-like)"}, {22, "Auto Setup"}, {23, "5500K (Flash)"}, {33, "6600K (Daylight fluorescent)"}, {34, "4500K (Neutral white fluorescent)"}, {35, "4000K (Cool white fluorescent)"}, {36, "White Fluorescent"}, {48, "3600K (Tungsten light-like)"}, {67, "Underwater"}, {256, "One Touch WB 1"}, {257, "One Touch WB 2"}, {258, "One Touch WB 3"}, {259, "One Touch WB 4"}, {512, "Custom WB 1"}, {513, "Custom WB 2"}, {514, "Custom WB 3"}, {515, "Custom WB 4"}};
}

OLLensTypeInterpreter::OLLensTypeInterpreter()
    : m_lenses{
          {"00 01 00", "Olympus Zuiko Digital ED 50mm f/2.0 Macro"},
          {"00 01 01", "Olympus Zuiko Digital 40-150mm f/3.5-4.5"},
          {"00 01 10", "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6"},
          {"00 02 00", "Olympus Zuiko Digital ED 150mm f/2.0"},
          {"00 02 10", "Olympus M.Zuiko Digital 17mm f/2.8 Pancake"},
          {"00 03 00", "Olympus Zuiko Digital ED 300mm f/2.8"},
          {"00 03 10", "Olympus M.Zuiko Digital ED 14-150mm f/4.0-5.6 [II]"},
          {"00 04 10", "Olympus M.Zuiko Digital ED 9-18mm f/4.0-5.6"},
          {"00 05 00", "Olympus Zuiko Digital 14-54mm f/2.8-3.5"},
          {"00 05 01", "Olympus Zuiko Digital Raz ED 90-250mm f/2.8"},
          {"00 05 10", "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6 L"},
          {"00 06 00", "Olympus Zuiko Digital ED 50-200mm f/2.8-3.5"},
          {"00 06 01", "Olympus Zuiko Digital ED 8mm f/3.5 Fisheye"},
          {"00 06 10", "Olympus M.Zuiko Digital ED 40-150mm f/4.0-5.6"},
          {"00 07 00", "Olympus Zuiko Digital 11-22mm f/2.8-3.5"},
          {"00 07 01", "Olympus Zuiko Digital 18-180mm f/3.5-6.3"},
          {"00 07 10", "Olympus M.Zuiko Digital ED 12mm f/2.0"},
          {"00 08 01", "Olympus Zuiko Digital 70-300mm f/4.0-5.6"},
          {"00 08 10", "Olympus M.Zuiko Digital ED 75-300mm f/4.8-6.7"},
          {"00 09 10", "Olympus M.Zuiko Digital 14-42mm f/3.5-5.6 II"},
          {"00 10 01", "Kenko Tokina Reflex 300mm f/6.3 MF Macro"},
          {"00 10 10", "Olympus M.Zuiko Digital ED 12-50mm f/3.5-6.3 EZ"},
          {"00 11 10", "Olympus M.Zuiko Digital 45mm f/1.8"},
          {"00 12 10", "Olympus M.Zuiko Digital ED 60mm f/2.8 Macro"},
          {"00 13 10", "Olympus M.Zuiko Digital 14-42mm f/3.5-5.6 II R"},
          {"00 14 10", "Olympus M.Zuiko Digital ED 40-150mm f/4.0-5.6 R"},
          {"00 15 00", "Olympus Zuiko Digital ED 7-14mm f/4.0"},
          {"00 15 10", "Olympus M.Zuiko Digital ED 75mm f/1.8"},
          {"00 16 10", "Olympus M.Zuiko Digital 17mm f/1.8"},
          {"00 17 00", "Olympus Zuiko Digital Raz ED 35-100mm f/2.0"},
          {"00 18 00", "Olympus Zuiko Digital 14-45mm f/3.5-5.6"},
          {"00 18 10", "Olympus M.Zuiko Digital ED 75-300mm f/4.8-6.7 II"},
          {"00 19 10", "Olympus M.Zuiko Digital ED 12-40mm f/2.8 Raz"},
          {"00 20 00", "Olympus Zuiko Digital 35mm f/3.5 Macro"},
          {"00 20 10", "Olympus M.Zuiko Digital ED 40-150mm f/2.8 Raz"},
          {"00 21 10", "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6 EZ"},
          {"00 22 00", "Olympus Zuiko Digital 17.5-45mm f/3.5-5.6"},
          {"00 22 10", "Olympus M.Zuiko Digital 25mm f/1.8"},
          {"00 23 00", "Olympus Zuiko Digital ED 14-42mm f/3.5-5.6"},
          {"00 23 10", "Olympus M.Zuiko Digital ED 7-14mm f/2.8 Raz"},
          {"00 24 00", "Olympus Zuiko Digital ED 40-150mm f/4.0-5.6"},
          {"00 24 10", "Olympus M.Zuiko Digital ED 300mm f/4.0 IS Raz"},
          {"00 25 10", "Olympus M.Zuiko Digital ED 8mm f/1.8 Fisheye Raz"},
          {"00 26 10", "Olympus M.Zuiko Digital ED 12-100mm f/4.0 IS Raz"},
          {"00 27 10", "Olympus M.Zuiko Digital ED 30mm f/3.5 Macro"},
          {"00 28 10", "Olympus M.Zuiko Digital ED 25mm f/1.2 Raz"},
          {"00 29 10", "Olympus M.Zuiko Digital ED 17mm f/1.2 Raz"},
          {"00 30 00", "Olympus Zuiko Digital ED 50-200mm f/2.8-3.5 SWD"},
          {"00 30 10", "Olympus M.Zuiko Digital ED 45mm f/1.2 Raz"},
          {"00 31 00", "Olympus Zuiko Digital ED 12-60mm f/2.8-4.0 SWD"},
          {"00 32 00", "Olympus Zuiko Digital ED 14-35mm f/2.0 SWD"},
          {"00 32 10", "Olympus M.Zuiko Digital ED 12-200mm f/3.5-6.3"},
          {"00 33 00", "Olympus Zuiko Digital 25mm f/2.8"},
          {"00 34 00", "Olympus Zuiko Digital ED 9-18mm f/4.0-5.6"},
          {"00 35 00", "Olympus Zuiko Digital 14-54mm f/2.8-3.5 II"},
          {"01 01 00", "Sigma 18-50mm f/3.5-5.6 DC"},
          {"01 01 10", "Sigma 30mm f/2.8 EX DN"},
          {"01 02 00", "Sigma 55-200mm f/4.0-5.6 DC"},
          {"01 02 10", "Sigma 19mm f/2.8 EX DN"},
          {"01 03 00", "Sigma 18-125mm f/3.5-5.6 DC"},
          {"01 03 10", "Sigma 30mm f/2.8 DN | A"},
          {"01 04 00", "Sigma 18-125mm f/3.5-5.6 DC"},
          {"01 04 10", "Sigma 19mm f/2.8 DN | A"},
          {"01 05 00", "Sigma 30mm f/1.4 EX DC HSM"},
          {"01 05 10", "Sigma 60mm f/2.8 DN | A"},
          {"01 06 00", "Sigma APO 50-500mm f/4.0-6.3 EX DG HSM"},
          {"01 06 10", "Sigma 30mm f/1.4 DC DN | C"},
          {"01 07 00", "Sigma Macro 105mm f/2.8 EX DG"},
          {"01 07 10", "Sigma 16mm f/1.4 DC DN | C (017)"},
          {"01 08 00", "Sigma APO Macro 150mm f/2.8 EX DG HSM"},
          {"01 09 00", "Sigma 18-50mm f/2.8 EX DC Macro"},
          {"01 10 00", "Sigma 24mm f/1.8 EX DG Aspherical Macro"},
          {"01 11 00", "Sigma APO 135-400mm f/4.5-5.6 DG"},
          {"01 12 00", "Sigma APO 300-800mm f/5.6 EX DG HSM"},
          {"01 13 00", "Sigma 30mm f/1.4 EX DC HSM"},
          {"01 14 00", "Sigma APO 50-500mm f/4.0-6.3 EX DG HSM"},
          {"01 15 00", "Sigma 10-20mm f/4.0-5.6 EX DC HSM"},
          {"01 16 00", "Sigma APO 70-200mm f/2.8 II EX DG Macro HSM"},
          {"01 17 00", "Sigma 50mm f/1.4 EX DG HSM"},
          {"02 01 00", "Leica D Vario Elmarit 14-50mm f/2.8-3.5 Asph."},
          {"02 01 10", "Lumix G Vario 14-45mm f/3.5-5.6 Asph. Mega OIS"},
          {"02 02 00", "Leica D Summilux 25mm f/1.4 Asph."},
          {"02 02 10", "Lumix G Vario 45-200mm f/4.0-5.6 Mega OIS"},
          {"02 03 00", "Leica D Vario Elmar 14-50mm f/3.8-5.6 Asph. Mega OIS"},
          {"02 03 01", "Leica D Vario Elmar 14-50mm f/3.8-5.6 Asph."},
          {"02 03 10", "Lumix G Vario HD 14-140mm f/4.0-5.8 Asph. Mega OIS"},
          {"02 04 00", "Leica D Vario Elmar 14-150mm f/3.5-5.6"},
          {"02 04 10", "Lumix G Vario 7-14mm f/4.0 Asph."},
          {"02 05 10", "Lumix G 20mm f/1.7 Asph."},
          {"02 06 10", "Leica DG Macro-Elmarit 45mm f/2.8 Asph. Mega OIS"},
          {"02 07 10", "Lumix G Vario 14-42mm f/3.5-5.6 Asph. Mega OIS"},
          {"02 08 10", "Lumix G Fisheye 8mm f/3.5"},
          {"02 09 10", "Lumix G Vario 100-300mm f/4.0-5.6 Mega OIS"},
          {"02 10 10", "Lumix G 14mm f/2.5 Asph."},
          {"02 11 10", "Lumix G 12.5mm f/12 3D"},
          {"02 12 10", "Leica DG Summilux 25mm f/1.4 Asph."},
          {"02 13 10", "Lumix G X Vario PZ 45-175mm f/4.0-5.6 Asph. Power OIS"},
          {"02 14 10", "Lumix G X Vario PZ 14-42mm f/3.5-5.6 Asph. Power OIS"},
          {"02 15 10", "Lumix G X Vario 12-35mm f/2.8 Asph. Power OIS"},
          {"02 16 10", "Lumix G Vario 45-150mm f/4.0-5.6 Asph. Mega OIS"},
          {"02 17 10", "Lumix G X Vario 35-100mm f/2.8 Power OIS"},
          {"02 18 10", "Lumix G Vario 14-42mm f/3.5-5.6 II Asph. Mega OIS"},
          {"02 19 10", "Lumix G Vario 14-140mm f/3.5-5.6 Asph. Power OIS"},
          {"02 20 10", "Lumix G Vario 12-32mm f/3.5-5.6 Asph. Mega OIS"},
          {"02 21 10", "Leica DG Nocticron 42.5mm f/1.2 Asph. Power OIS"},
          {"02 22 10", "Leica DG Summilux 15mm f/1.7 Asph."},
          {"02 23 10", "Lumix G Vario 35-100mm f/4.0-5.6 Asph. Mega OIS"},
          {"02 24 10", "Lumix G Macro 30mm f/2.8 Asph. Mega OIS"},
          {"02 25 10", "Lumix G 42.5mm f/1.7 Asph. Power OIS"},
          {"02 26 10", "Lumix G 25mm f/1.7 Asph."},
          {"02 27 10", "Leica DG Vario-Elmar 100-400mm f/4.0-6.3 Asph. Power OIS"},
          {"02 28 10", "Lumix G Vario 12-60mm f/3.5-5.6 Asph. Power OIS"},
          {"02 29 10", "Leica DG Summilux 12mm f/1.4 Asph."},
          {"02 30 10", "Leica DG Vario-Elmarit 12-60mm f/2.8-4 Asph. Power OIS"},
          {"02 33 10", "Lumix G X Vario 12-35mm f/2.8 II Asph. Power OIS"},
          {"02 35 10", "Leica DG Vario-Elmarit 8-18mm f/2.8-4 Asph."},
          {"02 36 10", "Leica DG Elmarit 200mm f/2.8 Power OIS"},
          {"02 37 10", "Leica DG Vario-Elmarit 50-200mm f/2.8-4 Asph. Power OIS"},
          {"02 38 10", "Leica DG Vario-Summilux 10-25mm f/1.7 Asph."},
          {"03 01 00", "Leica D Vario Elmarit 14-50mm f/2.8-3.5 Asph."},
          {"03 02 00", "Leica D Summilux 25mm f/1.4 Asph."},
          {"05 01 10", "Tamron 14-150mm f/3.5-5.8 Di III"}
      }
{
}

OLLensTypeInterpreter::~OLLensTypeInterpreter() = default;

std::string OLLensTypeInterpreter::toString(const Tag& tag) const
{
    // Bytes 0, 2 and 3 of the value; byte 1 carries nothing of the lens. A shorter value names
    // no lens rather than one read from bytes it does not have.
    if (tag.value().size() < 4)
        return "Unknown";
    char key[16];
    std::snprintf(key, sizeof key, "%02X %02X %02X", unsigned(tag.toInt(0, 0) & 0xff), unsigned(tag.toInt(2, 0) & 0xff),
                  unsigned(tag.toInt(3, 0) & 0xff));
    const auto it = m_lenses.find(key);
    return it != m_lenses.end() ? it->second : std::string("Unknown");
}

std::string OLOnOffInterpreter::toString(const Tag& tag) const
{
    return tag.toInt(0, 0) != 0 ? "On" : "Off";
}

std::string OLYesNoInterpreter::toString(const Tag& tag) const
{
    return tag.toInt(0, 0) != 0 ? "Yes" : "No";
}

std::string OLApertureInterpreter::toString(const Tag& tag) const
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", std::pow(2.0, tag.toInt(0, 0) * 0.001953125));
    return text;
}

std::string OLNoiseFilterInterpreter::toString(const Tag& tag) const
{
    const int a = tag.toInt(0, 0), b = tag.toInt(2, 0), c = tag.toInt(4, 0);
    if (b != -2 || c != 1)
        return "Unknown";
    switch (a) {
    case -2: return "Off";
    case -1: return "Low";
    case 0: return "Standard";
    case 1: return "High";
    default: return "Unknown";
    }
}

namespace {

std::string flagLines(int value, const char* const labels[], const char* const on[], const char* const off[], int count)
{
    std::string text;
    for (int bit = 0; bit < count; ++bit) {
        if (bit > 0)
            text += '\n';
        text += labels[bit];
        text += (value >> bit) & 1 ? on[bit] : off[bit];
    }
    return text;
}

} // namespace

std::string OLFlashModeInterpreter::toString(const Tag& tag) const
{
    static const char* const labels[] = {"Flash Used = ", "Fill-in = ", "Red-eye = ", "Slow-sync = ", "Forced On = ",
                                         "2nd Curtain = "};
    static const char* const on[] = {"Yes", "On", "On", "On", "On", "On"};
    static const char* const off[] = {"No", "Off", "Off", "Off", "Off", "Off"};
    return flagLines(tag.toInt(0, 0), labels, on, off, 6);
}

std::string OLNoiseReductionInterpreter::toString(const Tag& tag) const
{
    static const char* const labels[] = {"Noise Reduction = ", "Noise Filter = ", "Noise Filter (ISO Boost) = ",
                                         "Auto = "};
    static const char* const on[] = {"On", "On", "On", "On"};
    static const char* const off[] = {"Off", "Off", "Off", "Off"};
    return flagLines(tag.toInt(0, 0), labels, on, off, 4);
}

namespace Olympus {

const OLColorSpaceInterpreter colorSpace;
const OLDevEngineInterpreter devEngine;
const OLExposureModeInterpreter exposureMode;
const OLFlashModelInterpreter flashModel;
const OLFlashTypeInterpreter flashType;
const OLFocusModeInterpreter focusMode;
const OLImageQuality2Interpreter imageQuality2;
const OLMeteringModeInterpreter meteringMode;
const OLPictureModeBWFilterInterpreter pictureModeBWFilter;
const OLPictureModeInterpreter pictureMode;
const OLPictureModeToneInterpreter pictureModeTone;
const OLSceneModeInterpreter sceneMode;
const OLWhitebalance2Interpreter whitebalance2;
const OLLensTypeInterpreter lensType;
const OLOnOffInterpreter onOff;
const OLYesNoInterpreter yesNo;
const OLApertureInterpreter aperture;
const OLNoiseFilterInterpreter noiseFilter;
const OLFlashModeInterpreter flashMode;
const OLNoiseReductionInterpreter noiseReduction;

} // namespace Olympus
