#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct ImageThreadWorkerReq;
namespace ThreadUtil {
class ImageThreadWorker;
}

// An image kernel processes the units ["startN", "endN") of its band map; results shared by all
// bands are merged under the request's mutex, progress goes through the worker it is given.
using ImageKernel = void (*)(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker);

namespace ThreadUtil {

// The 48 names of the image kernel registry, in table order. A name whose kernel has not been
// registered runs nothing.
const QStringList& imageKernelNames();

// Puts `kernel` into the registry under `name` (exact, case-sensitive); a later registration of
// the same name replaces it. The libraries above the image worker (the raw engine) register
// their kernels this way once, before their first run; pools built afterwards see them.
void registerImageKernel(const QString& name, ImageKernel kernel);

// Every name of the registry with its kernel (null where none is registered), the 48 names first.
QList<QPair<QString, ImageKernel>> registeredImageKernels();

} // namespace ThreadUtil

// The kernel registered under `name`, null when there is none.
ImageKernel imageKernel(const QString& name);
