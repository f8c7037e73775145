/*
 * Maps kernel names to the functions that process one band of an image job. Thin wrappers give
 * this library's kernels one common signature, and the registry is seeded with them on first use,
 * one row for each known name. Rows can be added or replaced later under the write lock, while
 * lookups take the read lock. A known name without a built-in kernel yields null until one is
 * registered.
 */
#include "imageworker/ImageKernels.h"

#include "imageworker/AlphaBlurKernels.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/BrushMask.h"
#include "imageworker/EmbossKernels.h"
#include "imageworker/EmbossMaskKernels.h"
#include "imageworker/LensKernels.h"
#include "imageworker/MaskKernels.h"
#include "imageworker/PathKernels.h"
#include "imageworker/RotateKernels.h"
#include "imageworker/ShadowKernels.h"
#include "imageworker/TextureKernels.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

// The pattern of the wrappers: band is dereferenced unchecked, so it must not be null, and request
// and worker go unnamed where the kernel needs only its band.
void maskBlendKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelMaskBlend(*band);
}

// The request is passed on here, which lets the kernel reach the state of the whole job and not
// only this band.
void pathToLinePathKernel(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelPathToLinePath(request, *band);
}

void pathToOutlineKernel(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelPathToOutline(request, *band);
}

void directionShadowKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelDirectionShadow(*band);
}

void directionGradientShadowKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelDirectionGradientShadow(*band);
}

void rotateImageKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelRotateImage(*band);
}

void rotateImageGrayKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelRotateImageGray(*band);
}

void embossLightApplyKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelEmbossLightApply(*band);
}

void embossBoxblurKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelEmbossBoxblur(*band);
}

void embossBlendKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelEmbossBlend(*band);
}

void textureKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelTexture(*band);
}

void textureOtherKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelTextureOther(*band);
}

void blurAlpha8Kernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelBlurAlpha8(*band);
}

// The lines of both passes are handed out as the bands ask, so bands slowed down by other work
// take fewer.
void boxblurAlpha8Kernel(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    // The lines to share run from the first band's start to the last band's end, so bandMaps must
    // be in ascending order and bandCount at least 1. With bands 0..100 and 100..200, both take
    // lines from 0..200 through the request's shared taken.
    const int bands = request->bandCount;
    const int first = request->bandMaps[0].value(QStringLiteral("startN")).toInt();
    const int end = request->bandMaps[bands - 1].value(QStringLiteral("endN")).toInt();
    imageKernelBoxblurAlpha8Take(*band, &request->taken, first, end, bands);
}

void sobelEdgeGrayKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelSobelEdgeGray(*band);
}

void lensfunImage16ColorKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelLensfunImage16Color(*band);
}

void lensfunImage16GeometryKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelLensfunImage16Geometry(*band);
}

void lensfunOnecolorKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelLensfunOnecolor(*band);
}

void lensfunThreecolorKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelLensfunThreecolor(*band);
}

void embossMaskKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelEmbossMask(*band);
}

void embossMaskFillKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    imageKernelEmbossMaskFill(*band);
}

// Null is a normal answer: names such as Median9 or DrawLight have no branch here and wait for
// registerImageKernel. A new built-in kernel needs its name both here and in imageKernelNames,
// because the Registry constructor asks only for the names listed there.
ImageKernel builtInKernel(const QString& name)
{
    if (name == QLatin1String("EmbossMask"))
        return embossMaskKernel;
    if (name == QLatin1String("EmbossMaskFill"))
        return embossMaskFillKernel;
    if (name == QLatin1String("LensfunImage16Color"))
        return lensfunImage16ColorKernel;
    if (name == QLatin1String("LensfunImage16Geometry"))
        return lensfunImage16GeometryKernel;
    if (name == QLatin1String("LensfunOnecolor"))
        return lensfunOnecolorKernel;
    if (name == QLatin1String("LensfunThreecolor"))
        return lensfunThreecolorKernel;
    if (name == QLatin1String("BlurAlpha8"))
        return blurAlpha8Kernel;
    if (name == QLatin1String("BoxblurAlpha8"))
        return boxblurAlpha8Kernel;
    if (name == QLatin1String("SobelEdgeGray"))
        return sobelEdgeGrayKernel;
    if (name == QLatin1String("MaskBlend"))
        return maskBlendKernel;
    if (name == QLatin1String("RotateImage"))
        return rotateImageKernel;
    if (name == QLatin1String("RotateImageGray"))
        return rotateImageGrayKernel;
    if (name == QLatin1String("DirectionShadow"))
        return directionShadowKernel;
    if (name == QLatin1String("DirectionGradientShadow"))
        return directionGradientShadowKernel;
    if (name == QLatin1String("EmbossLightApply"))
        return embossLightApplyKernel;
    if (name == QLatin1String("EmbossBoxblur"))
        return embossBoxblurKernel;
    if (name == QLatin1String("EmbossBlend"))
        return embossBlendKernel;
    if (name == QLatin1String("PathToLinePath"))
        return pathToLinePathKernel;
    if (name == QLatin1String("PathToOutline"))
        return pathToOutlineKernel;
    if (name == QLatin1String("Texture"))
        return textureKernel;
    if (name == QLatin1String("TextureOther"))
        return textureOtherKernel;
    // Needs no wrapper because it already has the common signature.
    if (name == QLatin1String("DrawBrushMask"))
        return imageKernelDrawBrushMask;
    return nullptr;
}

// Rows follow the order of imageKernelNames, with names registered later behind them. A name keeps
// a single row, since registration looks for it before appending.
struct Registry {
    Registry()
    {
        // This runs without the lock, as no other thread can reach the object before the static in
        // registry() is complete.
        for (const QString& name : ThreadUtil::imageKernelNames()) {
            // The kernels of this library itself; the raw engine registers its own.
            rows.append({name, builtInKernel(name)});
        }
    }

    QReadWriteLock lock;
    QList<QPair<QString, ImageKernel>> rows;
};

Registry& registry()
{
    // A function-local static is built once, on the first call, even when threads race for it, so
    // registration also works during static initialisation.
    static Registry r;
    return r;
}

} // namespace

namespace ThreadUtil {

const QStringList& imageKernelNames()
{
    static const QStringList names{
            "Image8toQImage", "Median9", "FindHotDead", "ScaleColorBayer", "ScaleColorOne", "ScaleColorThree",
            "ScaleColorXtrans", "NoDemosaic", "FastDemosaicPreprocess", "FastDemosaic", "ColorspaceConvolveMatrix",
            "TranslineOneColor", "TranslineThreeColor", "Lab2Rgb", "GetHistogram", "RgbProc", "LoadRawBayer",
            "LoadRawOnecolor", "LoadRawXtrans", "LoadRawExtra", "LoadRawFuji", "LensfunOnecolor",
            "LensfunThreecolor", "LensfunImage16Color", "LensfunImage16Geometry", "ScaleRawBayer", "ScaleRawXtrans",
            "ScaleRawFloat", "ScaleRawExtra", "DrawBrushMask", "Texture", "TextureOther", "EmbossMask",
            "EmbossMaskFill", "PathToOutline", "PathToLinePath", "SobelEdgeGray", "MaskBlend", "BlurAlpha8",
            "BoxblurAlpha8", "DrawLight", "RotateImage", "RotateImageGray", "DirectionShadow",
            "DirectionGradientShadow", "EmbossBlend", "EmbossLightApply", "EmbossBoxblur"};
    return names;
}

// The last registration wins, also over a built-in kernel. A null kernel is stored as given, so
// later lookups of that name return null.
void registerImageKernel(const QString& name, ImageKernel kernel)
{
    Registry& r = registry();
    QWriteLocker locker(&r.lock);
    for (auto& row : r.rows) {
        if (row.first == name) {
            row.second = kernel;
            return;
        }
    }
    r.rows.append({name, kernel});
}

// Returns a snapshot: QList shares its data until one side changes, so later registrations do not
// alter the caller's list. Rows can hold a null kernel.
QList<QPair<QString, ImageKernel>> registeredImageKernels()
{
    Registry& r = registry();
    QReadLocker locker(&r.lock);
    return r.rows;
}

} // namespace ThreadUtil

// Null means either an unknown name or a known one still without a kernel; the caller cannot tell
// them apart.
ImageKernel imageKernel(const QString& name)
{
    Registry& r = registry();
    // Held for the whole walk, because an append in registerImageKernel could move the rows
    // meanwhile.
    QReadLocker locker(&r.lock);
    for (const auto& row : r.rows) {
        if (row.first == name)
            return row.second;
    }
    return nullptr;
}
