#pragma once

#include <lcms2.h>

#include <string>

// Opens an ICC profile from a file's bytes; the engine's own version-2 profiles ("Quillfen" as
// the device manufacturer, gamma and slope in the device model text) come back with their three
// tone curves rebuilt from those two numbers (in memory only). Null for empty bytes and for bytes
// that are no profile; the caller owns the handle.
cmsHPROFILE openProfileFromData(const std::string& bytes);

// Gamma and slope from the device model text ("g2.4s12.92!"); false, outputs untouched, when the
// text lacks them or they cannot describe a tone curve.
bool readGammaSlope(cmsHPROFILE profile, double& gamma, double& slope);

// The profile description (ASCII, en/US); empty when missing.
std::string profileDescription(cmsHPROFILE profile);
