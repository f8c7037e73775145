#pragma once

namespace HEIF {

// Lets the image value's raw route reach the HEIF reader for "raw.heif" files while no raw
// engine has registered itself (the raw engine choice calls the reader on its own). Routes
// already set are left alone. Call on the GUI thread at start-up.
void installRoutes();

} // namespace HEIF
