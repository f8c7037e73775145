/*
 * Holds the one route table, built empty on first use.
 */
#include "image/ImageRoutes.h"

namespace IMG {

ImageRoutes& routes()
{
    static ImageRoutes theRoutes;
    return theRoutes;
}

} // namespace IMG
