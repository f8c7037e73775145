#pragma once

#include <QString>
#include <QVariant>

class FilterWorker;

// The ten artistic filters set with one slider: what each page shows, what it stores and which
// worker replays it. Pages and the macro catalogue read the same rows.
namespace OneSliderFilters {

struct Filter {
    const char* action;
    const char* textKey;
    const char* parameter;
    bool integer;       // stored as an int (truncated slider value), else as the slider's double
    int minimum;
    int maximum;
    int initial;
    bool kernelSize;    // stored as (value + 10) / 10, read back as kernelSize * 10 - 10
    bool restores;      // whether a stored value is read back into the slider
    bool middleStop;    // the slider puts the initial value at its centre
};

// The row of an action name; null for other names.
const Filter* find(const QString& action);

// The value stored for a slider position.
QVariant toParameter(const Filter& filter, double slider);
// The slider position for a stored value, inside the slider's range; false when the value is
// not a number.
bool toSlider(const Filter& filter, const QVariant& stored, double* slider);

// A new worker for the action, limiting stored values to what the page can send; null for
// names without a row.
FilterWorker* createWorker(const QString& action);

} // namespace OneSliderFilters
