#include "editor/hdr/FilterTonemappingEngine.h"

// Operators whose own files come later. Until then they copy their source.

namespace {

void copyInto(const QImage& source, QImage& destination)
{
    destination = source.copy();
}

} // namespace


void FilterTonemappingEngine::mantiuk(const QImage& source, QImage& destination, float, float, float, float, bool)
{
    copyInto(source, destination);
}

void FilterTonemappingEngine::ferradans(const QImage& source, QImage& destination, float, float, float)
{
    copyInto(source, destination);
}
