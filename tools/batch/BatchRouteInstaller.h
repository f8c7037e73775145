#pragma once

// Registers the batch runner with the viewer's file commands and the copier
// (viewerBatchRoutes()). Call once on the GUI thread at start-up.
void installBatchRoutes();
