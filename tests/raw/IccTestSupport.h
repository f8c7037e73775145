/*
 * Builds small ICC profiles in memory and captures what a call prints, for tests that need exact
 * bytes of either. A profile begins as an lcms2 placeholder, receives its header fields and tags,
 * and is turned into bytes as the last step. Tags are written from temporary lcms2 objects which
 * are freed straight afterwards, as the profile keeps its own copies. The capture swaps a file
 * descriptor of the whole process, so other threads that write to it meanwhile are captured too.
 */
#pragma once

// Profiles made with lcms2 for the ICC store's tests, and standard streams captured into memory.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <lcms2.h>

#include "ProfileBytes.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace IccTest {

inline void setText(cmsHPROFILE h, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(h, tag, mlu);
    cmsMLUfree(mlu);
}

// An RGB matrix-shaper display profile with linear curves; null texts are left out.
inline QByteArray matrixProfile(double version, const char* maker, const char* model, const char* description,
                                const double (*columns)[3] = nullptr)
{
    // Each row is the XYZ of one colorant, in the order red, green, blue; a caller's columns must
    // have the same layout.
    static const double kSrgb[3][3] = {{0.4360747, 0.2225045, 0.0139322},
                                       {0.3850649, 0.7168786, 0.0971045},
                                       {0.1430804, 0.0606169, 0.7141733}};
    const double (*c)[3] = columns ? columns : kSrgb;
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, version);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    if (description)
        setText(h, cmsSigProfileDescriptionTag, description);
    if (maker)
        setText(h, cmsSigDeviceMfgDescTag, maker);
    if (model)
        setText(h, cmsSigDeviceModelDescTag, model);
    cmsCIEXYZ white = {0.9642, 1.0, 0.8249};
    cmsWriteTag(h, cmsSigMediaWhitePointTag, &white);
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int i = 0; i < 3; ++i) {
        cmsCIEXYZ xyz = {c[i][0], c[i][1], c[i][2]};
        cmsWriteTag(h, tags[i], &xyz);
    }
    // One curve serves all three channels; gamma 1.0 makes it linear.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsWriteTag(h, cmsSigRedTRCTag, linear);
    cmsWriteTag(h, cmsSigGreenTRCTag, linear);
    cmsWriteTag(h, cmsSigBlueTRCTag, linear);
    cmsFreeToneCurve(linear);
    return profileBytes(h);
}

// An RGB profile whose device-to-PCS transform is a lookup table (no colorants, no curves).
inline QByteArray lutProfile()
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigInputClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
    // Two grid points for each of three inputs give 8 nodes with 3 outputs each. The pipeline
    // takes over the stage, so freeing the pipeline frees both.
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, nullptr));
    cmsWriteTag(h, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    return profileBytes(h);
}

inline std::string bytesOf(const QByteArray& b)
{
    // The explicit length keeps zero bytes, which are common in profiles.
    return std::string(b.constData(), size_t(b.size()));
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a call writes to one descriptor (1 or 2), through a temporary file.
template <typename F>
QByteArray capture(int fd, F call)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture";
    // Text already buffered must go to the real stream before the switch, or it would turn up in
    // the capture.
    std::cout.flush();
    std::fflush(nullptr);
    const int saved = dup(fd);
    dup2(file.handle(), fd);
    call();
    // Flushed again while the descriptor still points at the file; after the restore this text
    // would go to the real stream.
    std::cout.flush();
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    // The duplicated descriptor shares its file offset, which now stands after the written text.
    file.seek(0);
    return file.readAll();
}

} // namespace IccTest
