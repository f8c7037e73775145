#include "editor/filter/KernelImages.h"

#include "editor/filter/ImageUtil.h"

bool kernelImages(const QImage& image, QImage* source, QImage* result)
{
    if (image.isNull())
        return false;
    *source = premultipliedArgb(image);
    *result = QImage(source->size(), QImage::Format_ARGB32_Premultiplied);
    return !result->isNull();
}
