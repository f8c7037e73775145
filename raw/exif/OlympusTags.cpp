/*
 * Ties each known Olympus tag ID to a name and to the interpreter that words its value. A reader
 * starts at mainTags, and a row with a sub-directory table sends it on to that table for the tags
 * inside. IDs have meaning only within their own table, so a lookup must use the table of the
 * directory being read. The rows hold only constants and addresses, so the tables do not depend on
 * the interpreters being constructed first. Including OlympusTags.h also matters for linkage: its
 * extern declarations make these const arrays visible to other source files.
 */
#include "raw/exif/OlympusTags.h"

#include "raw/exif/OlympusInterpreters.h"
#include "raw/exif/TagAttributeRow.h"

namespace Olympus {

// {ignore, action, editable, sub-directory table, tag ID, type (98: its own), name, interpreter}
const TagAttributeRow equipmentTags[] = {
    {0, 0, 0, nullptr, 0x0201, 98, "LensType", &lensType},
    {0, 0, 0, nullptr, 0x0205, 98, "MaxApertureAtMinFocal", &aperture},
    {0, 0, 0, nullptr, 0x0206, 98, "MaxApertureAtMaxFocal", &aperture},
    {0, 0, 0, nullptr, 0x020A, 98, "MaxApertureAtCurrentFocal", &aperture},
    {0, 0, 0, nullptr, 0x1000, 98, "FlashType", &flashType},
    {0, 0, 0, nullptr, 0x1001, 98, "FlashModel", &flashModel},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

// ID 0x0201 is AELock here but LensType in equipmentTags, so the two tables cannot be merged or
// searched in each other's place.
const TagAttributeRow cameraSettingsTags[] = {
    {0, 0, 0, nullptr, 0x0100, 98, "PreviewImageValid", &yesNo},
    {0, 0, 0, nullptr, 0x0200, 98, "ExposureMode", &exposureMode},
    {0, 0, 0, nullptr, 0x0201, 98, "AELock", &onOff},
    {0, 0, 0, nullptr, 0x0202, 98, "MeteringMode", &meteringMode},
    {0, 0, 0, nullptr, 0x0300, 98, "MacroMode", &onOff},
    {0, 0, 0, nullptr, 0x0301, 98, "FocusMode", &focusMode},
    {0, 0, 0, nullptr, 0x0500, 98, "WhiteBalance2", &whitebalance2},
    {0, 0, 0, nullptr, 0x0507, 98, "ColorSpace", &colorSpace},
    {0, 0, 0, nullptr, 0x0509, 98, "SceneMode", &sceneMode},
    {0, 0, 0, nullptr, 0x050A, 98, "NoiseReduction", &noiseReduction},
    {0, 0, 0, nullptr, 0x050B, 98, "DistortionCorrection", &onOff},
    {0, 0, 0, nullptr, 0x050C, 98, "ShadingCompensation", &onOff},
    {0, 0, 0, nullptr, 0x0520, 98, "PictureMode", &pictureMode},
    {0, 0, 0, nullptr, 0x0525, 98, "PictureModeBWFilter", &pictureModeBWFilter},
    {0, 0, 0, nullptr, 0x0526, 98, "PictureModeTone", &pictureModeTone},
    {0, 0, 0, nullptr, 0x0527, 98, "NoiseFilter", &noiseFilter},
    {0, 0, 0, nullptr, 0x0603, 98, "ImageQuality2", &imageQuality2},
    {0, 0, 0, nullptr, 0x0902, 98, "ExtendedWBDetect", &onOff},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

// The interpreters are the same objects that cameraSettingsTags uses for ColorSpace and
// NoiseReduction, so a change to their wording shows in both directories.
const TagAttributeRow rawDevelopmentTags[] = {
    {0, 0, 0, nullptr, 0x0108, 98, "RawDevColorSpace", &colorSpace},
    {0, 0, 0, nullptr, 0x0109, 98, "RawDevEngine", &devEngine},
    {0, 0, 0, nullptr, 0x010A, 98, "RawDevNoiseReduction", &noiseReduction},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

// Nearly the same settings as rawDevelopmentTags under shifted IDs: 0x0109 is the colour space
// here and the engine there, while 0x010A is noise reduction in both.
const TagAttributeRow rawDev2Tags[] = {
    {0, 0, 0, nullptr, 0x0109, 98, "RawDevColorSpace", &colorSpace},
    {0, 0, 0, nullptr, 0x010A, 98, "RawDevNoiseReduction", &noiseReduction},
    {0, 0, 0, nullptr, 0x010B, 98, "RawDevEngine", &devEngine},
    {0, 0, 0, nullptr, 0x010C, 98, "RawDevPictureMode", &pictureMode},
    {0, 0, 0, nullptr, 0x0110, 98, "RawDevPM_BWFilter", &pictureModeBWFilter},
    {0, 0, 0, nullptr, 0x0111, 98, "RawDevPMPictureTone", &pictureModeTone},
    {0, 0, 0, nullptr, 0x0119, 98, "RawDevAutoGradation", &onOff},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

// Only the ending 2 separates the first two names from those of 0x050B and 0x050C in
// cameraSettingsTags.
const TagAttributeRow imageProcessingTags[] = {
    {0, 0, 0, nullptr, 0x1011, 98, "DistortionCorrection2", &onOff},
    {0, 0, 0, nullptr, 0x1012, 98, "ShadingCompensation2", &onOff},
    {0, 0, 0, nullptr, 0x1200, 98, "FaceDetect", &onOff},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

// With onOff a value of 1 and a value of 2 both read "On", so the text does not tell non-zero
// values apart.
const TagAttributeRow focusInfoTags[] = {
    {0, 0, 0, nullptr, 0x0209, 98, "AutoFocus", &onOff},
    {0, 0, 0, nullptr, 0x1201, 98, "ExternalFlash", &onOff},
    {0, 0, 0, nullptr, 0x1208, 98, "InternalFlash", &onOff},
    {0, 0, 0, nullptr, 0x1209, 98, "ManualFlash", &onOff},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

// Sub-directory rows carry no interpreter, so valueToString on such a tag falls back to its raw
// text. NoiseReduction at 0x103A is a plain on/off value, unlike the flag set of the same name at
// 0x050A in cameraSettingsTags.
const TagAttributeRow mainTags[] = {
    {0, 0, 0, nullptr, 0x0202, 98, "Macro", &onOff},
    {0, 0, 0, nullptr, 0x0203, 98, "BWMode", &onOff},
    {0, 0, 0, nullptr, 0x0302, 98, "OneTouchWB", &onOff},
    {0, 0, 0, nullptr, 0x1026, 98, "ExternalFlashBounce", &yesNo},
    {0, 0, 0, nullptr, 0x1035, 98, "PreviewImageValid", &yesNo},
    {0, 0, 0, nullptr, 0x103A, 98, "NoiseReduction", &onOff},
    {0, 0, 0, equipmentTags, 0x2010, 98, "Equipment", nullptr},
    {0, 0, 0, cameraSettingsTags, 0x2020, 98, "CameraSettings", nullptr},
    {0, 0, 0, rawDevelopmentTags, 0x2030, 98, "RawDevelopment", nullptr},
    {0, 0, 0, rawDev2Tags, 0x2031, 98, "RawDev2", nullptr},
    {0, 0, 0, imageProcessingTags, 0x2040, 98, "ImageProcessing", nullptr},
    {0, 0, 0, focusInfoTags, 0x2050, 98, "FocusInfo", nullptr},
    {-1, 0, 0, nullptr, 0, 0, nullptr, nullptr},
};

} // namespace Olympus
