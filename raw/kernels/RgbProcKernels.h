#pragma once

#include <QVariantMap>

struct ImageThreadWorkerReq;
namespace ThreadUtil {
class ImageThreadWorker;
}

// "ColorspaceConvolveMatrix": every pixel of the rows of "image" times the 3 x 3 "mat".
void kernelColorspaceConvolveMatrix(ImageThreadWorkerReq* request, QVariantMap* band,
                                    ThreadUtil::ImageThreadWorker* worker);
// "RgbProc": the working image ("working") through exposure, highlights, shadows, the tone
// curves, the RGB curves, saturation and the HSV equaliser into the Lab image ("lab"), in tiles
// of 112 x 112; a band runs every tile row that starts in it.
void kernelRgbProc(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker);
