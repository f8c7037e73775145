/*
 * Describes the filters driven by a single slider in one static table and answers from it. An
 * action string selects a row; the row's flags then decide how a slider position becomes the
 * worker's parameter and how a stored parameter becomes a position again. Worker creation uses the
 * same row for the parameter's name and range, so slider, stored value and worker agree on units.
 */
#include "editor/artistic/OneSliderFilters.h"

#include "editor/workers/FilterColorPencilWorker.h"
#include "editor/workers/FilterCrystallizeWorker.h"
#include "editor/workers/FilterNewsprintWorker.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/workers/FilterWatercolorPencilWorker.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OneSliderFilters {

namespace {

// Values are matched to Filter's members by position. A new row also needs a branch in
// simpleKernel or createWorker, or no worker is made for it. QT_TRANSLATE_NOOP only marks the text
// for extraction; the label stays untranslated here.
const Filter kFilters[] = {
    {"Jitter", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/jitter"), "radiusAmount", false, 0, 100, 50, false, true, false},
    {"Crystallize", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/crystallize"), "cellSizeAmount", false, 0, 100, 50, false, true, false},
    {"Cellophane", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/cellophane"), "amount", false, 0, 100, 50, false, true, false},
    {"WatercolorPencil", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/watercolorpencil"), "amount", true, 0, 100, 100, false, true, false},
    {"Newsprint", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/newsprint"), "cellWidthAmount", false, 0, 100, 80, false, true, false},
    {"ColorPencil", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/colorpencil"), "amount", true, 10, 100, 30, false, true, false},
    {"Illusion", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/illusion"), "amount", true, 0, 12, 3, false, true, false},
    {"Dilate", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/dilate"), "kernelSize", false, 0, 100, 50, true, true, false},
    {"Erode", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/erode"), "kernelSize", false, 0, 100, 50, true, true, false},
    {"Crayon", QT_TRANSLATE_NOOP("EditorPropertyOneSlider", "filter/crayon"), "amount", true, 0, 100, 50, false, false, true},
};

// The kernel each simple row runs.
const char* simpleKernel(const QString& action)
{
    if (action == QLatin1String("Jitter"))
        return "Jitter";
    if (action == QLatin1String("Cellophane"))
        return "Cellophane";
    if (action == QLatin1String("Illusion"))
        return "Illusion";
    if (action == QLatin1String("Dilate"))
        return "DilateFloat";
    if (action == QLatin1String("Erode"))
        return "ErodeFloat";
    if (action == QLatin1String("Crayon"))
        return "Crayon";
    // Null tells createWorker that the action has a worker class of its own.
    return nullptr;
}

} // namespace

const Filter* find(const QString& action)
{
    for (const Filter& filter : kFilters)
        if (action == QLatin1String(filter.action))
            return &filter;
    return nullptr;
}

// Kernel sizes run from 1 in steps of a tenth: slider 0 gives 1.0, 50 gives 6.0 and 100 gives
// 11.0. Integer rows drop the fraction, and nothing is clamped here.
QVariant toParameter(const Filter& filter, double slider)
{
    if (filter.kernelSize)
        return (slider + 10) / 10;
    if (filter.integer)
        return int(slider);
    return slider;
}

// Inverse of toParameter, giving whole positions within the row's range: a stored kernel size of
// 6.0 becomes 50, and 20 becomes 190, clamped to 100. On false the output is left untouched.
bool toSlider(const Filter& filter, const QVariant& stored, double* slider)
{
    bool ok = false;
    double v = stored.toDouble(&ok);
    // NaN has to be stopped here, since clamping would let it through to the integer conversion.
    if (!ok || !std::isfinite(v))
        return false;
    if (filter.kernelSize)
        v = v * 10 - 10;
    // Clamped before the integer conversion, which a huge value would overflow.
    v = std::clamp(v, double(filter.minimum), double(filter.maximum));
    *slider = int(v);
    return true;
}

// Gives a new worker that nothing here keeps, or null for an unknown action.
FilterWorker* createWorker(const QString& action)
{
    const Filter* filter = find(action);
    if (!filter)
        return nullptr;
    if (const char* kernel = simpleKernel(action)) {
        auto* worker = new FilterSimpleWorker(QString::fromLatin1(kernel));
        const QString key = QString::fromLatin1(filter->parameter);
        // The range is in parameter units, by toParameter's formula: 0 to 100 becomes 1.0 to 11.0.
        // Dividing by 10.0 avoids integer division.
        if (filter->kernelSize)
            worker->setParameterRange(key, (filter->minimum + 10) / 10.0, (filter->maximum + 10) / 10.0);
        else
            worker->setParameterRange(key, filter->minimum, filter->maximum);
        return worker;
    }
    if (action == QLatin1String("Crystallize"))
        return new FilterCrystallizeWorker;
    if (action == QLatin1String("WatercolorPencil"))
        return new FilterWatercolorPencilWorker;
    if (action == QLatin1String("Newsprint"))
        return new FilterNewsprintWorker;
    if (action == QLatin1String("ColorPencil"))
        return new FilterColorPencilWorker;
    return nullptr;
}

} // namespace OneSliderFilters
