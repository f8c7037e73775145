/*
 * Opens ICC profiles from memory and gives certain version 2 profiles a new tone curve.
 * openProfileFromData picks them by the manufacturer text, has readGammaSlope parse the model
 * text, and writes one computed curve to all three channels of the open handle. Whatever goes
 * wrong after opening leaves the stored curves in use, so null means only that the bytes could not
 * be opened.
 */
#include "raw/color/ProfileOpening.h"

#include "raw/color/Color.h"
#include "raw/decoder/TextConversion.h"
#include "raw/pipeline/EngineSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

std::string asciiText(cmsHPROFILE profile, cmsTagSignature tag)
{
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(profile, tag));
    if (!mlu)
        return std::string();
    // The call without a buffer returns the size needed, closing zero included; the second call
    // fills it.
    const cmsUInt32Number size = cmsMLUgetASCII(mlu, "en", "US", nullptr, 0);
    if (size == 0)
        return std::string();
    std::vector<char> buffer(size);
    cmsMLUgetASCII(mlu, "en", "US", buffer.data(), size);
    buffer[size - 1] = '\0';
    return std::string(buffer.data());
}

// The number right after text[at]; false when none is there or it is not finite.
bool numberAfter(const std::string& text, std::size_t at, double& value)
{
    // at is the position of a found letter, so at + 1 is at most the closing zero. A letter at the
    // very end therefore reads as no number.
    const char* start = text.c_str() + at + 1;
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (end == start || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

std::string profileDescription(cmsHPROFILE profile)
{
    return asciiText(profile, cmsSigProfileDescriptionTag);
}

bool readGammaSlope(cmsHPROFILE profile, double& gamma, double& slope)
{
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(profile, cmsSigDeviceModelDescTag));
    if (!mlu)
        return false;
    const cmsUInt32Number size = cmsMLUgetWide(mlu, "en", "US", nullptr, 0);
    if (size == 0)
        return false;
    std::vector<wchar_t> wide(size / sizeof(wchar_t) + 1, L'\0');
    cmsMLUgetWide(mlu, "en", "US", wide.data(), size);
    const std::string text = utf16ToUtf8(wide.data(), size);
    if (text.empty())
        return false;
    // The first 'g' and the first 's' count, and a '!' must occur somewhere: "g2.4s12.92!" gives
    // gamma 2.4 and slope 12.92.
    const std::size_t g = text.find('g');
    const std::size_t s = text.find('s');
    if (g == std::string::npos || s == std::string::npos || text.find('!') == std::string::npos)
        return false;
    // Parsed into locals, so the caller's values change only when both numbers are good.
    double readGamma = 0.0;
    double readSlope = 0.0;
    // 1/gamma and 1/slope follow: a gamma of 0 or below, a negative slope or a text that is no
    // number describes no tone curve.
    if (!numberAfter(text, g, readGamma) || !numberAfter(text, s, readSlope) || readGamma <= 0.0 || readSlope < 0.0)
        return false;
    gamma = readGamma;
    slope = readSlope;
    return true;
}

cmsHPROFILE openProfileFromData(const std::string& bytes)
{
    // A size past 32 bits would be cut by the cast below.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu)
        return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return nullptr;
    // The version is a number such as 2.1, and the cast keeps its major part.
    if (int(cmsGetProfileVersion(profile)) != 2)
        return profile;
    if (asciiText(profile, cmsSigDeviceMfgDescTag) != "Quillfen")
        return profile;
    const bool verbose = engineSettings().verbose;
    double gamma = 0.0;
    double slope = 0.0;
    if (!readGammaSlope(profile, gamma, slope)) {
        if (verbose)
            std::cout << "ICCStore: no gamma/slope info found for QFv2 profile " << profileDescription(profile)
                      << std::endl;
        return profile;
    }
    cmsToneCurve* curve = nullptr;
    // A slope of 0 means a pure power curve, and 1.0 / slope below could not take it.
    if (slope == 0.0) {
        curve = cmsBuildGamma(nullptr, gamma);
    } else {
        GammaCurveParameters p;
        Color::gammaCurveParameters(1.0 / gamma, slope, p);
        // Type 5 in lcms2 takes g, a, b, c, d, e, f: (a * x + b)^g + e from d upwards, c * x + f
        // below. An offset of 0.055 gives a = 1 / 1.055, about 0.948, and b about 0.052.
        const cmsFloat64Number params[7] = {gamma,
                                            1.0 / (1.0 + p.offset),
                                            p.offset / (1.0 + p.offset),
                                            1.0 / slope,
                                            p.breakLinear * slope,
                                            0.0,
                                            0.0};
        bool finite = true;
        for (double v : params)
            finite = finite && std::isfinite(v);
        if (finite)
            curve = cmsBuildParametricToneCurve(nullptr, 5, params);
    }
    if (!curve)
        return profile;
    cmsWriteTag(profile, cmsSigRedTRCTag, curve);
    cmsWriteTag(profile, cmsSigGreenTRCTag, curve);
    cmsWriteTag(profile, cmsSigBlueTRCTag, curve);
    // cmsWriteTag stores a copy, so one curve serves three tags and is freed here.
    cmsFreeToneCurve(curve);
    if (verbose)
        std::cout << "ICCStore: rebuilt TRC for QFv2 profile " << profileDescription(profile) << ": gamma=" << gamma
                  << ", slope=" << slope << std::endl;
    return profile;
}
