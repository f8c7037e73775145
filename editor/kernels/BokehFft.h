#pragma once

#include <vector>

// Radix-2 FFT for the bokeh tiles, built once for the largest tile side. Its tables are never
// written after construction, so band threads share one object.
class BokehFft {
public:
    // size is rounded up to a power of two; sides above 65536 or below 1 give an empty engine.
    explicit BokehFft(int size);

    int size() const { return m_size; }

    // Transforms the complex plane (real and imaginary parts, width × height values row after
    // row) in place: every row, then every column. The forward transform is
    // X[k] = Σ x[j] e^(−2πi jk / N); the inverse uses the opposite sign and divides by N in each
    // pass. Sides must be powers of two no larger than size(); otherwise nothing changes and
    // the answer is false.
    bool transform2D(float* real, float* imaginary, int width, int height, bool forward) const;

private:
    int m_size = 0;
    int m_log = 0;
    // Per stage s (length 2^(s+1), θ = −2π / 2^(s+1)): sin(θ/2), −2 sin²(θ/2) = cos θ − 1, sin θ.
    std::vector<float> m_halfSine;
    std::vector<float> m_cosineMinusOne;
    std::vector<float> m_sine;
    // The twiddle factors the recurrence gives, stage s at [2^s, 2^(s+1)).
    std::vector<float> m_twiddleRe;
    std::vector<float> m_twiddleIm;
    std::vector<int> m_reversed; // bit reversal of 0..size−1
};
