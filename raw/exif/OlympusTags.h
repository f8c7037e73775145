#pragma once

#include <cstdint>

struct TagAttributeRow;

// The Olympus makernote tag attribute tables: the main directory, whose sub-directory rows
// (Equipment 0x2010, CameraSettings 0x2020, RawDevelopment 0x2030, RawDev2 0x2031,
// ImageProcessing 0x2040, FocusInfo 0x2050) lead to their own tables.
namespace Olympus {

extern const TagAttributeRow mainTags[];
extern const TagAttributeRow equipmentTags[];
extern const TagAttributeRow cameraSettingsTags[];
extern const TagAttributeRow rawDevelopmentTags[];
extern const TagAttributeRow rawDev2Tags[];
extern const TagAttributeRow imageProcessingTags[];
extern const TagAttributeRow focusInfoTags[];

} // namespace Olympus
