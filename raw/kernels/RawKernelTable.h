#pragma once

#include "raw/kernels/RawKernelArgs.h"

#include <QString>
#include <QVariantMap>

// The raw kernels by their registry names.
namespace RawKernels {

// The body registered under `name`; null for a name that is not a raw kernel.
RawKernelBody body(const QString& name);
// Every raw kernel name, in registration order.
QStringList names();

// Runs the kernel `name` over [0, count) in bands on the image worker; returns when every band
// has finished. An unknown name or an empty range does nothing.
void run(const QString& name, const QVariantMap& parameters, int count);

} // namespace RawKernels
