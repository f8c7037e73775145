#pragma once

// Moves a colour (channels 0..255, changed in place) to the luminosity lum (0..255) and clips it
// back into range without changing its hue: the non-separable SetLum step of the colour blend
// modes.
void setLuminosity(int& red, int& green, int& blue, int lum);
