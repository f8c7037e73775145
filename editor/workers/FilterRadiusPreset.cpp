/*
 * Builds the list of radius levels and turns the current one into the property a request carries.
 */
#include "editor/workers/FilterRadiusPreset.h"

#include "editor/filter/FilterWorkerPreset.h"

#include <algorithm>

FilterWorkerPreset* makeRadiusPreset()
{
    auto* preset = new FilterWorkerPreset;
    // Adding 5 before dividing rounds in integers: n = 3 gives 56 / 10 = 5.
    for (int n = 1; n <= 7; ++n)
        preset->addLevel((17 * n + 5) / 10, QString::number(n));
    preset->setDefaultLevel(2);
    return preset;
}

ActionProperty radiusPresetProperty(const FilterWorkerPreset* preset)
{
    qint64 value = preset ? preset->currentValue() : 0;
    const QSize size = preset ? preset->imageSize() : QSize();
    // A 3000 x 1920 picture doubles a radius of 3 to 6.
    const qint64 shorter = std::min(size.width(), size.height());
    if (shorter >= 960)
        value = value * shorter / 960;
    ActionProperty property;
    property[QStringLiteral("radius")] = int(std::max<qint64>(1, value));
    return property;
}
