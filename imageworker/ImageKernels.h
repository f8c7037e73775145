#pragma once

#include <QString>
#include <QVariantMap>

// An image worker kernel processes the band ["startN", "endN") of its parameter map.
using ImageKernel = void (*)(const QVariantMap& parameters);

// The kernel registered under `name`, null when there is none.
ImageKernel imageKernel(const QString& name);
