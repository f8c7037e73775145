#include "editor/filter/KernelImages.h"

#include "editor/filter/ImageUtil.h"
#include "imageworker/ImageAllocation.h"

bool kernelImages(const QImage& image, QImage* source, QImage* result)
{
    if (image.isNull())
        return false;
    *source = premultipliedArgb(image);
    // On huge pages: a 24 MP result otherwise takes some 23,000 first-touch faults, which the
    // band threads take one after another under the kernel's lock.
    *result = newWorkImage(source->size(), QImage::Format_ARGB32_Premultiplied);
    return !result->isNull();
}
