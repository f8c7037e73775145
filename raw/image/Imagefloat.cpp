#include "raw/image/Imagefloat.h"

#include "raw/image/PlanarImageBlock.h"

Imagefloat::Imagefloat(int width, int height)
{
    allocate(width, height);
}

bool Imagefloat::allocate(int w, int h)
{
    PlanarRows* planes[3] = {&r, &g, &b};
    const bool ok = allocatePlanarImage(m_block, m_rowTable, planes, w, h);
    width = ok ? w : 0;
    height = ok ? h : 0;
    return ok;
}
