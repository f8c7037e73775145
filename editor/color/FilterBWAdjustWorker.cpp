/*
 * Turns a photo grey through the "BWAdjust" kernel and supplies ready-made colour weights for it.
 * The constructor turns the weight table into preset levels, and presetProperty() maps the chosen
 * level back to its row as action parameters. process() does not look at the preset: it uses just
 * the parameters it is handed.
 */
#include "editor/color/FilterBWAdjustWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <QCoreApplication>

namespace {

// One preset row. The level must equal the row's index, since presetProperty() uses it to index
// the table. Blue stands before magenta here, so new rows must keep that column order.
struct WeightSet {
    int level;
    const char* name;
    int red, yellow, green, cyan, blue, magenta;
};

// Ends with a negative level.
const WeightSet kWeightSets[] = {
        {0, QT_TRANSLATE_NOOP("", "default"), 40, 60, 40, 60, 20, 80},
        {1, QT_TRANSLATE_NOOP("", "color/red"), 120, 110, -10, -50, 0, 120},
        {2, QT_TRANSLATE_NOOP("", "color/green"), 50, 120, 90, 50, 0, 0},
        {3, QT_TRANSLATE_NOOP("", "color/blue"), 0, 0, 0, 110, 110, 110},
        {4, QT_TRANSLATE_NOOP("", "color/yellow"), 120, 110, 40, -30, 0, 70},
        {-1, nullptr, 0, 0, 0, 0, 0, 0},
};

} // namespace

FilterBWAdjustWorker::FilterBWAdjustWorker()
{
    auto* preset = new FilterWorkerPreset;
    // The names are translated once, when the worker is built, under the same empty context they
    // are marked with in the table.
    for (const WeightSet* set = kWeightSets; set->level >= 0; ++set)
        preset->addLevel(set->level, QCoreApplication::translate("", set->name));
    preset->setDefaultLevel(0);
    setPreset(preset);
}

ActionProperty FilterBWAdjustWorker::presetProperty()
{
    int level = preset() ? preset()->currentValue() : 0;
    // Row 5 is the end marker, so the upper bound is 4 and has to grow with the table. Other
    // values fall back to the default weights.
    if (level < 0 || level > 4)
        level = 0;
    const WeightSet& set = kWeightSets[level];
    ActionProperty property;
    property.insert({{QStringLiteral("red"), set.red},
                     {QStringLiteral("yellow"), set.yellow},
                     {QStringLiteral("green"), set.green},
                     {QStringLiteral("cyan"), set.cyan},
                     {QStringLiteral("magenta"), set.magenta},
                     {QStringLiteral("blue"), set.blue}});
    return property;
}

QImage FilterBWAdjustWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BWAdjust");
    request.setImages(source, result);
    runKernelRows(&request, parameters, true, from, to);
    return result;
}
