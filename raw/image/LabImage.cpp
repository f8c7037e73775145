/*
 * Allocates whole or windowed Lab images, always packed so that block() can be indexed as one
 * array.
 */
#include "raw/image/LabImage.h"

#include "raw/image/PlanarImageBlock.h"

LabImage::LabImage(int width, int height, Fill fill)
{
    allocate(width, height, fill);
}

bool LabImage::allocate(int w, int h, Fill fill)
{
    PlanarRows* planes[3] = {&L, &a, &b};
    const bool ok = allocatePlanarImage(m_block, m_rowTable, planes, w, h, fill == Cleared, 0, true);
    width = ok ? w : 0;
    height = ok ? h : 0;
    return ok;
}

bool LabImage::allocateWindow(int w, int h, int heldRows)
{
    PlanarRows* planes[3] = {&L, &a, &b};
    // With heldRows 16, row 20 shares row 4's storage, so writing it overwrites row 4.
    const bool ok = allocatePlanarImage(m_block, m_rowTable, planes, w, h, false, heldRows, true);
    width = ok ? w : 0;
    height = ok ? h : 0;
    return ok;
}
