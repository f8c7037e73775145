#pragma once

// Three-dimensional Perlin gradient noise over tables filled from the thread's qrand sequence.
class FilterPerlinNoiseEngine {
public:
    FilterPerlinNoiseEngine();

    // Refills the permutation and the unit gradients from qrand; the caller seeds it.
    void init();
    // Sum over f = 1, 2, 4, ... up to maxFrequency of |noise(f x, f y, f z)| / f.
    float turbulence(float x, float y, float z, float maxFrequency) const;
    float noise(float x, float y, float z) const;

private:
    static constexpr int kSize = 256;
    int m_perm[kSize + kSize + 2];
    float m_grad[kSize + kSize + 2][3];
};
