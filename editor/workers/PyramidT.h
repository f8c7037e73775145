#pragma once

#include "editor/filter/FilterWorker.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/kernels/Array2D.h"
#include "editor/kernels/MantiukKernels.h"

#include <QVector>

// Gradient levels of a picture, finest first, with the plan of the operator that builds them.
// It runs its kernels through the controller it is given, so cancel and the shared lock are
// those of the running call.
class PyramidT : public FilterWorker {
public:
    // Level 0 is width x height; each further level halves both sides while the shorter side of
    // the level before is at least 3. Every gradient starts at zero.
    PyramidT(quint64 width = 0, quint64 height = 0);
    PyramidT(const PyramidT& other);
    PyramidT& operator=(const PyramidT& other);
    ~PyramidT() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // Fills every level with the forward differences of a plane of level 0's size and of its
    // successive halvings.
    void computeGradients(const float* plane, int from, int to);
    void levelGradient(const float* plane, int level, int from, int to);
    // The halving of a plane of level - 1's size into one of level's size.
    void halve(const float* source, int level, float* target);
    // Adds the divergence of one level into a plane of that level's size; given the half-size
    // sum coarse (both sides of the level even), the plane is that sum repeated 2 x 2 plus the
    // divergence.
    void addLevelDivergence(int level, float* plane, const float* coarse = nullptr);
    // The divergences of all levels summed at level 0's size, coarser ones enlarged first.
    void divergenceSum(float* out);
    // Multiplies every gradient by the matching one of a pyramid of the same levels.
    void multiply(const PyramidT& other);
    // Replaces every gradient g of every level by map(arg, g), in bands.
    void mapGradients(MantiukGradientMap map, float arg);
    // Redistributes the gradient magnitudes of all levels by their rank.
    void equalizeContrast(float factor);
    // Replaces the plane by the log luminance whose gradients best match the pyramid's.
    void transformToLuminance(float* plane, int limit, float tolerance);
    void conjugateGradient(const PyramidT& weights, const float* b, float* x, int limit, float tolerance);

    quint64 width = 0;
    quint64 height = 0;
    QVector<Array2D<XYGradient>> levels;
    WeightedStepPlan plan;

private:
    struct SolverPlanes;
    // The weighted Laplacian of v: divergence of (weights times the gradients of v), each row's
    // v . out left in the planes' dots. The first halved halvings of v are in the planes already.
    void apply(const PyramidT& weights, const float* v, float* out, SolverPlanes& work, int halved = 0);
};
