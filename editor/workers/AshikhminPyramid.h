#pragma once

#include "editor/kernels/Array2D.h"

// The smoothed luminance of the Ashikhmin operator's local mode at twenty scales: four levels
// are filtered (scales 1, 5, 10 and 20), the sixteen between them blended from their two
// neighbours.
class AshikhminPyramid {
public:
    struct Level {
        int width = 0;
        int height = 0;
        int size = 0;
        int scale = 0;
        // The level's size relative to level 0.
        double factor = 0;
        Array2D<float>* plane = nullptr;
        int valid = 0;
    };
    static constexpr int kLevels = 20;

    AshikhminPyramid();
    ~AshikhminPyramid();
    AshikhminPyramid(const AshikhminPyramid&) = delete;
    AshikhminPyramid& operator=(const AshikhminPyramid&) = delete;

    void build(const float* luminance, int width, int height);
    // The smoothed luminance at pixel (x, y) of level 0 for scale m (1 to 20).
    float sample(int x, int y, int m) const;
    const Level& level(int index) const { return levels[index]; }

private:
    void release();
    void reduce(const Level& source, Level& target);
    // e: the target's size relative to lo.
    void blend(const Level& lo, const Level& hi, double e, Level& target);

    Level levels[kLevels];
    double filter[25];
};
