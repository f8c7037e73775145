#pragma once

// Spectral tables on the 5 nm grid 350..830 nm (97 samples), generated at build time by
// scripts/gen_colour_data.py from colord-data's CIE files and the project's own lamp and
// reflectance curves.
namespace ColorTempData {

constexpr int kSamples = 97;

// x-bar, y-bar, z-bar of the CIE 1931 2-degree observer (zero at 350 and 355 nm).
extern const double cieObserver1931[kSamples][3];
// The CIE daylight components S0, S1, S2.
extern const double daylightComponents[kSamples][3];
// CIE F1..F12 (x 100), zero outside 380..780 nm.
extern const double fluorescent[12][kSamples];
// "HMI Lamp", "GTI Lamp", "JudgeIII Lamp", "Solux Lamp 3500K", "Solux Lamp 4100K",
// "Solux Lamp 4700K", "NG Solux Lamp 4700K", "LED LSI Lumelex 2040", "LED CRS SP12 WWMR16".
extern const double lamps[9][kSamples];
// The twenty test reflectances of the colour rendering report, zero outside 380..730 nm.
extern const double criTestSamples[20][kSamples];

} // namespace ColorTempData
