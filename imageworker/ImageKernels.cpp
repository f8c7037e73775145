#include "imageworker/ImageKernels.h"

#include "imageworker/MaskKernels.h"

namespace {

struct ImageKernelRow {
    const char* name;
    ImageKernel kernel;
};

const ImageKernelRow kImageKernels[] = {
        {"MaskBlend", imageKernelMaskBlend},
};

} // namespace

ImageKernel imageKernel(const QString& name)
{
    for (const ImageKernelRow& row : kImageKernels) {
        if (name == QLatin1String(row.name))
            return row.kernel;
    }
    return nullptr;
}
