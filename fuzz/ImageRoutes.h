#pragma once

// The picture routes the program installs at start (HEIF, project files), installed once.
#include "image/heif/HeifRoutes.h"
#include "image/project/ProjectImage.h"

namespace Fuzz {

inline void installImageRoutes()
{
    static const bool routed = [] {
        HEIF::installRoutes();
        IMG::installProjectRoutes();
        return true;
    }();
    (void)routed;
}

} // namespace Fuzz
