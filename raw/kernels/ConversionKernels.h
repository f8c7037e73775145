#pragma once

#include <QVariantMap>

struct ImageThreadWorkerReq;
namespace ThreadUtil {
class ImageThreadWorker;
}

// "Image8toQImage": rows of interleaved 8-bit RGB ("src") widened to opaque 32-bit pixels ("dst").
void kernelImage8toQImage(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker);
// "Lab2Rgb": engine Lab planes ("lab_l", "lab_a", "lab_b") through "rgb_xyz" and the sRGB curve
// to interleaved 8-bit RGB ("dst").
void kernelLab2Rgb(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker);
// "GetHistogram": the luminance ("lumimulf" weights) of "image" counted into the 65536 bins of
// "lut", each band merged once under the request's lock.
void kernelGetHistogram(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker);
