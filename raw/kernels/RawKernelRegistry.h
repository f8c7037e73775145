#pragma once

namespace RAW {

// Enters the raw engine's kernels into the image worker's registry under their names. Safe to
// call more than once and from any thread; the first call does the work.
void registerImageKernels();

} // namespace RAW
