#pragma once

#include <QList>
#include <QRect>

#include <cstdint>

struct PatchMatchParameters;

// Draws 0..32767 from one sequence per engine, so that a run repeats on the same input.
class PatchRandom {
public:
    void seed(quint32 value) { m_state = value; }
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7fff);
    }

private:
    quint32 m_state = 1;
};

// The patch inpainting engine's buffer: planar floats that carry the patch size used on them.
// A sample outside the image reads -1. Owning images free their data; borrowing ones do not.
class PatchImage {
public:
    PatchImage() = default;
    // All samples 0; stays null when the size is empty or too large to allocate.
    PatchImage(int width, int height, int planes, int patchWidth, int patchHeight);
    static PatchImage borrow(float* data, int width, int height, int planes, int patchWidth, int patchHeight);
    ~PatchImage();
    PatchImage(PatchImage&& other) noexcept;
    PatchImage& operator=(PatchImage&& other) noexcept;
    PatchImage(const PatchImage&) = delete;
    PatchImage& operator=(const PatchImage&) = delete;

    bool isNull() const { return !data; }
    float value(int x, int y, int plane) const
    {
        if (x < 0 || y < 0 || plane < 0 || x >= width || y >= height || plane >= planes)
            return -1.0f;
        return data[x + qsizetype(y) * rowStride + qsizetype(plane) * planeStride];
    }
    float& at(int x, int y, int plane)
    {
        return data[x + qsizetype(y) * rowStride + qsizetype(plane) * planeStride];
    }
    float* plane(int c) { return data + qsizetype(c) * planeStride; }
    const float* plane(int c) const { return data + qsizetype(c) * planeStride; }
    qsizetype sampleCount() const { return qsizetype(planeStride) * planes; }

    PatchImage clone() const;
    void binarise();
    void copyPixel(PatchImage& target, int sourceX, int sourceY, int targetX, int targetY) const;
    PatchImage luminance() const;

    // Shift-map operations (this image is the shift map).
    void initialiseShiftMap(const PatchImage& image, const PatchImage& firstGuess, const PatchImage& targetOcclusion,
                            const PatchMatchParameters& settings, PatchRandom& random);
    bool shiftsAreValid(const PatchImage& imageA, const PatchImage& imageB, const PatchImage& targetOcclusion) const;

    void copyBestPatchColour(const float* distances, int count, const float* colours, int x, int y);
    float meanAbsoluteDifference(const PatchImage& other, const PatchImage& mask) const;

    float* data = nullptr;
    int planes = 0;
    int width = 0;
    int height = 0;
    int patchWidth = 0;
    int patchHeight = 0;
    int halfPatchWidth = 0;
    int halfPatchHeight = 0;
    int planeSize = 0;
    int columnStride = 1;
    int rowStride = 0;
    int planeStride = 0;
    int ownsData = 0;

private:
    void release();
};

// Settings of the patch search.
struct PatchMatchParameters {
    uint32_t patchWidth = 5;
    uint32_t patchHeight = 5;
    int32_t iterations = 3;
    int32_t searchRadius = 0;
    float radiusDecay = 0.5f;
    uint32_t partialComparison = 0;
    PatchImage* gradX = nullptr;
    PatchImage* gradY = nullptr;
    uint32_t mode = 0;
    QRect region;
};

// Settings of the multi-scale loop.
struct InpaintParameters {
    float residualThreshold = 0.1f;
    int32_t maxIterations = 10;
    int32_t levels = -1;
    uint8_t useFeatures = 1;
};

// Smoothed gradient images per level, level 0 the finest; count -1 when features are off.
struct FeaturePyramid {
    QList<PatchImage*> gradX;
    QList<PatchImage*> gradY;
    int count = -1;

    FeaturePyramid() = default;
    ~FeaturePyramid() { clear(); }
    FeaturePyramid(FeaturePyramid&& other) noexcept;
    FeaturePyramid& operator=(FeaturePyramid&& other) noexcept;
    FeaturePyramid(const FeaturePyramid&) = delete;
    FeaturePyramid& operator=(const FeaturePyramid&) = delete;
    void clear();
};

// Whether (u, v) of image is the centre of a patch lying wholly inside it.
inline bool isValidCentre(const PatchImage& b, qint64 u, qint64 v)
{
    return u >= b.halfPatchWidth && u < b.width - b.halfPatchWidth && v >= b.halfPatchHeight &&
           v < b.height - b.halfPatchHeight;
}

// A valid centre is free unless the target occlusion holds a value above 0 there.
inline bool isFreeTarget(const PatchImage& occ, qint64 u, qint64 v)
{
    if (occ.width <= 0 || occ.isNull() || u < 0 || v < 0 || u >= occ.width || v >= occ.height)
        return true;
    return occ.value(int(u), int(v), 0) <= 0.0f;
}

float patchDistance(const PatchImage& a, const PatchImage& b, const PatchImage& occlusion, int x, int y, int u,
                    int v, float bound, const PatchMatchParameters& settings);
float adaptiveSigma(const float* values, int count, float percentile);
