// The stored favourite gradients ("Favorites/GradientDuo" and "Favorites/GradientPoly"): whatever
// reads must keep at most ten favourites, each whole, and read back the same from its own text.
#include "FuzzSupport.h"

#include "common/pickers/CoGradientFavoritesPopup.h"

#include <cstdlib>

using namespace CoGradientFavoritesPopupPrivate;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    // The first byte picks the list: odd bytes read poly favourites.
    const uint8_t mode = Fuzz::takeByte(data, size);
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const bool poly = mode & 1;
    const QList<ListItem> items = poly ? parsePolyFavorites(text) : parseDuoFavorites(text);
    if (items.size() > 10)
        abort();
    for (const ListItem& item : items) {
        if (item.type != (poly ? 2 : 1))
            abort();
        if (poly && (item.colorGradient.stops().size() < 2 || item.opacityGradient.stops().size() < 2))
            abort();
    }
    const QString stored = formatFavorites(items);
    const QList<ListItem> again = poly ? parsePolyFavorites(stored) : parseDuoFavorites(stored);
    // Duo pairs are exact; poly positions are written with six digits and may move.
    if (again.size() != items.size() || (!poly && again != items))
        abort();
    return 0;
}
