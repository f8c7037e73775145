#pragma once

#include <QByteArray>

#include <lcms2.h>

// The bytes of an lcms2 profile as an ICC file holds them; closes the profile.
inline QByteArray profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The sRGB profile lcms2 builds: a real ICC profile to embed in test files.
inline QByteArray srgbProfile()
{
    return profileBytes(cmsCreate_sRGBProfile());
}
