/*
 * Keeps the one route table, created on the first call.
 */
#include "browser/viewer/ViewerBatchRoutes.h"

ViewerBatchRoutes& viewerBatchRoutes()
{
    static ViewerBatchRoutes routes;
    return routes;
}
