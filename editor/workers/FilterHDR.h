#pragma once

#include "editor/workers/ToneMappingBase.h"

#include <QtGlobal>

class WeightedStepPlan;

// The HDR look on an 8-bit pixel buffer, in place: a joint contrast stretch of the three colour
// channels, then per enabled scale a (pixel, blurred mean) table lookup.
class FilterHDR : public ToneMappingBase {
public:
    FilterHDR();
    ~FilterHDR() override;

    void setScaleStrength(int index, float strength) override;
    void setCurveMode(int mode) override;
    void processBuffer(uchar* pixels, int width, int height, int progressFrom, int progressTo) override;
    void rebuildTables() override;

    // Table rule shared with the HDR worker: 65536 bytes indexed by level * 256 + mean.
    static void buildContrastTable(uchar* table, float strength, int curveMode);
    void histogramClipRange(const uchar* pixels, int width, int height, int bytesPerPixel, int& lo, int& hi,
                            int progressFrom, int progressTo);
    void stretchLevels(uchar* pixels, int width, int height, int bytesPerPixel, int lo, int hi, uchar* table,
                       int progressFrom, int progressTo);
    // The local correction of one scale: mean plane, smoothing, lookup.
    // False when canceled.
    bool localContrast(uchar* pixels, uchar* mean, int width, int height, int bytesPerPixel, float radius,
                       const uchar* table, WeightedStepPlan& plan);
    // The 16-bit decay of the smoothing for a radius; 0 skips it.
    static quint32 blurDecay(float radius);

    const uchar* table(int index) const { return m_tables[index]; }

private:
    float m_exponent = 0;
    uchar* m_tables[4] = {};
    bool m_rebuild[4] = {true, true, true, true};
    const uchar* m_current = nullptr;
};
