// The pattern catalogue ("info.ini" of the pattern folder): categories, prefixes and thumbnail
// scales. Input: the catalogue text; its lines are also tried as pattern names.
#include "FuzzSupport.h"

#include "common/pickers/PatternCatalogue.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const PatternCatalogue catalogue = parsePatternCatalogue(text);
    for (const PatternCategory& category : catalogue.categories) {
        if (category.name.isEmpty() || category.title.isEmpty() || category.prefixes.isEmpty())
            std::abort();
    }
    for (auto it = catalogue.prefixTable.constBegin(); it != catalogue.prefixTable.constEnd(); ++it) {
        if (it.value() < 0 || it.value() >= catalogue.categories.size())
            std::abort();
    }
    for (auto it = catalogue.thumbnailScales.constBegin(); it != catalogue.thumbnailScales.constEnd(); ++it) {
        if (!std::isfinite(it.value()) || it.value() < 0.1)
            std::abort();
    }
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        (void)catalogue.categoryOf(line);
    return 0;
}
