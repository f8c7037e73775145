#include "TonemapKernels.h"

void registerTonemapKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    // The tone-map and stacking kernel family is not part of this build yet; the registry
    // answers its names as unknown until it is.
    Q_UNUSED(kernels);
}
