#pragma once

// Perlin's gradient noise in two and three dimensions over tables filled from the thread's qrand
// sequence. Build the tables (init) before sharing an engine between threads: the lazy build in
// noise2/noise3 is for single-threaded use.
class FilterPerlinNoiseEngine {
public:
    FilterPerlinNoiseEngine();
    virtual ~FilterPerlinNoiseEngine();
    FilterPerlinNoiseEngine(const FilterPerlinNoiseEngine&) = delete;
    FilterPerlinNoiseEngine& operator=(const FilterPerlinNoiseEngine&) = delete;

    // Draws a new permutation and new unit gradients from qrand; the caller seeds it.
    void init();
    float noise2(float x, float y);
    float noise3(float x, float y, float z);
    // Sum over f = 1, 2, 4, ... up to maxFrequency of |noise3(f x, f y, f z)| / f.
    float turbulence(float x, float y, float z, float maxFrequency);

private:
    static constexpr int kSize = 256;
    static constexpr int kEntries = kSize + kSize + 2;

    int* p = nullptr;
    float (*g3)[3] = nullptr;
    float (*g2)[2] = nullptr;
    float* g1 = nullptr;
    bool start = true;
};
