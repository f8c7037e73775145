#include "editor/hdr/FilterTonemappingEngine.h"

// Operators whose own files come later. Until then a colour-table operator leaves the output
// table as the identity it was given, and a direct operator copies its source.

namespace {

void copyInto(const QImage& source, QImage& destination)
{
    destination = source.copy();
}

} // namespace

QVariantMap FilterTonemappingEngine::reinhard05Statistics(const QImage&, float, float)
{
    return QVariantMap();
}

void FilterTonemappingEngine::reinhard05(const QImage&, QImage&, float, float, float, float, const QVariantMap&)
{
}

QVariantMap FilterTonemappingEngine::reinhard02Statistics(const QImage&, float)
{
    return QVariantMap();
}

void FilterTonemappingEngine::reinhard02(const QImage&, QImage&, float, float, float, int, int, int, bool,
                                         const QVariantMap&)
{
}

void FilterTonemappingEngine::fattal(const QImage& source, QImage& destination, float, float, float, float, float,
                                     int)
{
    copyInto(source, destination);
}

void FilterTonemappingEngine::durand(const QImage& source, QImage& destination, float, float, float, float)
{
    copyInto(source, destination);
}

void FilterTonemappingEngine::ashikhmin(const QImage&, QImage&, float, bool, float, int)
{
}

void FilterTonemappingEngine::pattanaik(const QImage&, QImage&, float, bool, float, float, float, bool)
{
}

void FilterTonemappingEngine::mai(const QImage&, QImage&, float)
{
}
