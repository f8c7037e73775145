#pragma once

#include "raw/kernels/RawKernelArgs.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The sensor kernels (loading, colour scaling, pixel defects, demosaic) by their registry names.
namespace RawKernels {

// The body registered under `name`; null for a name that is not one of these kernels.
RawKernelBody body(const QString& name);
// Their names, in registration order.
QStringList names();

// Enters them into the image worker's registry. Safe to call more than once, from any thread.
void registerSensorKernels();

// Runs the kernel `name` through the image worker (ThreadUtil::runImageKernel) over [0, count);
// returns when every band has finished.
void run(const QString& name, const QVariantMap& parameters, int count);

} // namespace RawKernels
