#pragma once

// Settings of the HDR stretch filter. Only bytesPerPixel, stretch, curveMode and the scales are
// read; the other words are kept so a record copies whole.
struct ToneMappingSettings {
    struct Scale {
        float strength = 30.0f;
        float radius = 80.0f;
        bool enabled = false;
    };

    bool firstWord = true;
    int bytesPerPixel = 4;
    int reservedA = 100;
    int reservedB = 100;
    bool stretch = true;
    int curveMode = 0;
    Scale scales[4] = {{59.2896f, 80.0f, true}, {28.9617f, 17.2594f, false}, {30.0f, 80.0f, false},
                       {30.0f, 80.0f, false}};
    bool lastFlag = false;
    float lastA = 19.1446f;
    float lastB = 4.0f;
    int lastC = 4;

    ToneMappingSettings() = default;
};
