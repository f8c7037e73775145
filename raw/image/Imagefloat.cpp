/*
 * Sizes the image through allocatePlanarImage.
 */
#include "raw/image/Imagefloat.h"

#include "raw/image/PlanarImageBlock.h"

Imagefloat::Imagefloat(int width, int height, Fill fill)
{
    allocate(width, height, fill);
}

bool Imagefloat::allocate(int w, int h, Fill fill)
{
    PlanarRows* planes[3] = {&r, &g, &b};
    const bool ok = allocatePlanarImage(m_block, m_rowTable, planes, w, h, fill == Cleared);
    // Zeroed on failure, so isNull() holds even if an earlier allocate succeeded.
    width = ok ? w : 0;
    height = ok ? h : 0;
    return ok;
}
