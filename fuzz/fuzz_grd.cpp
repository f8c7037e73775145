// Gradient preset files (".grd"), as the gradient editor opens its presets and files the user
// loads: parsed, every gradient taken out and turned into ramps, then written back and read again.
#include "FuzzSupport.h"

#include "common/pickers/GrdParser.h"
#include "common/pickers/GrdWriter.h"

#include <cstdlib>

using namespace CoGradientPolyEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every gradient is parsed, turned into ramps, written and parsed again: a few fit here, and
    // more only cost time.
    if (size > 4096)
        return 0;
    const QString path = Fuzz::writeFile(QStringLiteral("preset.grd"), Fuzz::bytes(data, size));
    GrdParser parser(path);
    const bool parsed = parser.parse();
    if (!parsed && parser.count() != 0)
        abort();
    QList<GradientItem> items;
    for (int i = -1; i <= parser.count(); ++i) {
        GradientItem item;
        const bool found = parser.gradient(i, item.name, item.colorStops, item.opacityStops);
        if (found != (i >= 0 && i < parser.count()) && found)
            abort();
        if (!found)
            continue;
        for (const vSliderHandle* stops : {&item.colorStops, &item.opacityStops}) {
            for (const SliderHandle& h : *stops) {
                if (h.midpoint < -50 || h.midpoint > 50)
                    abort();
            }
        }
        item.colorGradient = gradientFromHandles(item.colorStops);
        item.opacityGradient = gradientFromHandles(item.opacityStops);
        item.previewGradient = mergeGradients(item.colorGradient, item.opacityGradient);
        (void)tintAndMerge(item.colorGradient, item.opacityGradient, QColor(200, 120, 40));
        items << item;
    }
    // What was read survives its own writing: the same gradients, names and stop counts.
    const QString copy = Fuzz::folder() + QStringLiteral("/copy.grd");
    if (!GrdWriter(copy).save({{QStringLiteral("save"), QVariant::fromValue(items)}}))
        abort();
    GrdParser again(copy);
    if (!again.parse() || again.count() != items.size())
        abort();
    for (int i = 0; i < items.size(); ++i) {
        QString name;
        vSliderHandle colors, opacities;
        if (!again.gradient(i, name, colors, opacities) || name != items.at(i).name
            || colors.size() != items.at(i).colorStops.size() || opacities.size() != items.at(i).opacityStops.size())
            abort();
    }
    return 0;
}
