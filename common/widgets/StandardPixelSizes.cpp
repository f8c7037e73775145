/*
 * Returns a fresh list built from fixed literals on each call.
 */
#include "common/widgets/StandardPixelSizes.h"

QList<int> standardPixelSizes()
{
    return {100, 200, 300, 400, 500, 600, 640, 700, 720, 800, 900, 1000, 1024, 1080, 1280, 1600, 1920, 2000, 3840, 4000, 8000};
}
