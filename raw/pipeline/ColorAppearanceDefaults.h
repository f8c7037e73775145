#pragma once

// The engine's one set of CIECAM02 viewing conditions (a D50 white, adapting luminance 20,
// background 20, average surround, full adaptation) and the values derived from them, set once
// at engine start and read by the per-pixel colour-appearance work.
struct ColorAppearanceDefaults {
    float xw = 96.42f;
    float yw = 100.0f;
    float zw = 82.49f;
    float adaptingLuminance = 20.0f;
    float background = 20.0f;
    float surround = 0.69f;       // c
    float chromaticInduction = 1.0f; // N_c
    float degree = 1.0f;          // D
    float n = 0.0f;
    float nbb = 0.0f;
    float ncb = 0.0f;
    float z = 0.0f;
    float aw = 0.0f;
    float fl = 0.0f;
    float chromaFactor = 0.0f;   // (1.64 - 0.29^n)^0.73
};

// Computes the derived values; called once by the engine start, before any pixel work.
void initColorAppearanceDefaults();
// The values the last initColorAppearanceDefaults set.
const ColorAppearanceDefaults& colorAppearanceDefaults();
