/*
 * Maps each destination position onto itself and reports the stored rectangle as the destination
 * box.
 */
#include "editor/kernels/FilterTransformEngine.h"

FilterTransformEngine::~FilterTransformEngine() = default;

QRect FilterTransformEngine::boundingRect() const
{
    return m_rect;
}

void FilterTransformEngine::mapToSource(int x, int y, float out[2]) const
{
    out[0] = float(x);
    out[1] = float(y);
}
