// The illuminant registry of ColorTemp: the daylight and tungsten rows computed by their rules,
// the CIE fluorescents and the lamps from the generated tables.
#include "raw/color/ColorTemp.h"

#include "raw/color/ColorTempData.h"

#include <cmath>

namespace {

double twoDecimals(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The first component enters with weight 1, the other two with weights that depend on the
// temperature alone.
Spectrum daylight(double temp)
{
    double m1, m2;
    ColorTemp::daylightCoefficients(ColorTemp::daylightLocusX(temp), m1, m2);
    Spectrum s;
    for (int i = 0; i < 97; ++i) {
        const double* c = ColorTempData::daylightComponents[i];
        s[size_t(i)] = twoDecimals(c[0] + m1 * c[1] + m2 * c[2]);
    }
    return s;
}

Spectrum tungsten()
{
    // Dividing by the value at 560 nm cancels the absolute scale and makes that entry exactly 100:
    // i = 42 gives 350 + 5 * 42 = 560. The last entry, i = 96, is at 830 nm.
    const double at560 = ColorTemp::blackbodyRadiance(560.0, 2856.0);
    Spectrum s;
    for (int i = 0; i < 97; ++i)
        s[size_t(i)] = twoDecimals(ColorTemp::blackbodyRadiance(350.0 + 5.0 * i, 2856.0) / at560 * 100.0);
    return s;
}

// Reads 97 values without a check, so the table row must hold at least that many.
Spectrum row(const double* values)
{
    Spectrum s;
    for (int i = 0; i < 97; ++i)
        s[size_t(i)] = values[i];
    return s;
}

std::map<std::string, Spectrum> build()
{
    std::map<std::string, Spectrum> r;
    r.emplace("Daylight", daylight(5300.0));
    r.emplace("Cloudy", daylight(6200.0));
    r.emplace("Shade", daylight(7600.0));
    r.emplace("Tungsten", tungsten());
    // Rows count from 0, names from 1: row 0 becomes "Fluo F1" and row 11 "Fluo F12".
    for (int k = 0; k < 12; ++k)
        r.emplace("Fluo F" + std::to_string(k + 1), row(ColorTempData::fluorescent[k]));
    // Names and table rows are paired by index alone, so both must keep the same order.
    static const char* const kLamps[9] = {"HMI Lamp", "GTI Lamp", "JudgeIII Lamp", "Solux Lamp 3500K",
                                         "Solux Lamp 4100K", "Solux Lamp 4700K", "NG Solux Lamp 4700K",
                                         "LED LSI Lumelex 2040", "LED CRS SP12 WWMR16"};
    for (int k = 0; k < 9; ++k)
        r.emplace(kLamps[k], row(ColorTempData::lamps[k]));
    r.emplace("Flash 5500K", daylight(5500.0));
    r.emplace("Flash 6000K", daylight(6000.0));
    r.emplace("Flash 6500K", daylight(6500.0));
    return r;
}

} // namespace

// Built once on the first call, also when threads race for it, and constant afterwards.
const std::map<std::string, Spectrum>& illuminantSpectra()
{
    static const std::map<std::string, Spectrum> registry = build();
    return registry;
}
