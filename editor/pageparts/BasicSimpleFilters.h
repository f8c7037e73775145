#pragma once

#include <QString>

class FilterSimpleWorker;

// The single-kernel workers of the wave, motion blur, radial blur, glass tile, zoom blur, swirl
// and kaleidoscope steps, shared by their pages and the macro table: stored slider values reach the kernel inside the pages'
// ranges (a motion blur far longer than any picture would run for hours).
namespace BasicSimpleFilters {

// The worker of the action, owned by the caller; null for any other action.
FilterSimpleWorker* createWorker(const QString& action);

} // namespace BasicSimpleFilters
