#pragma once

namespace RAW {

// Puts the raw engine choice into the image dispatch (probe, decode, size, thumbnail, and the
// raw test of TIFF files) and LibRaw's development in as the system codec. Replaces the HEIF
// reader's stand-in routes, since the choice reaches that reader itself. Call on the GUI
// thread at start-up.
void installRoutes();

} // namespace RAW
