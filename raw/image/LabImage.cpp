#include "raw/image/LabImage.h"

#include "raw/image/PlanarImageBlock.h"

LabImage::LabImage(int width, int height)
{
    allocate(width, height);
}

bool LabImage::allocate(int w, int h)
{
    PlanarRows* planes[3] = {&L, &a, &b};
    const bool ok = allocatePlanarImage(m_block, m_rowTable, planes, w, h);
    W = ok ? w : 0;
    H = ok ? h : 0;
    return ok;
}
