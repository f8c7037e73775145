#pragma once

#include "editor/filter/FilterWorker.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/hdr/Array2D.h"

#include <QImage>
#include <QVariantMap>

// The working object of one tone-mapping operator call: the float colour and luminance planes
// of the picture (or colour table) being mapped, the progress plan of the running operator and
// the options of the final result step. It runs its kernels through the owning worker's call.
class FilterTonemappingEngine : public FilterWorker {
public:
    explicit FilterTonemappingEngine(FilterWorker* owner);
    ~FilterTonemappingEngine() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // Sets the plan's range only; the operator appends its steps and updates the plan.
    void setProgressRange(int from, int to);
    void setAmount(int value) { amount = value; }
    void setSkintones(bool on) { skintones = on; }
    void setBluetones(bool on) { bluetones = on; }

    // Shared steps.
    void prepareChannels(const QImage& image, float gamma);
    void prepareLuminance(const QImage& image);
    float luminanceStatistics(float& logAverage, float& maximum, float& minimum);
    void minMax(const float* data, int width, int rows, float& minimum, float& maximum, int from, int to);
    void normalizeRange(Array2D<float>& plane, int from, int to);
    void scaleChannels(const Array2D<float>& level);
    void writeResult(const QImage& source, QImage& destination);

    // Drago's adaptive logarithmic mapping.
    QVariantMap dragoStatistics(const QImage& photo);
    void drago(const QImage& table, QImage& output, float gamma, float bias, const QVariantMap& statistics);

    // Contrast-domain mapping: gradient responses scaled or equalised, then the log
    // luminance refitted to them.
    void mantiuk(const QImage& source, QImage& destination, float gamma, float scale, float saturation,
                 float detail, bool conteq);
    // Visual adaptation and local contrast enhancement, channel by channel.
    void ferradans(const QImage& source, QImage& destination, float gamma, float rho, float alpha);
    // Replaces three planes of one size by their tone-mapped channels in 0..1; false when the
    // run was canceled, the planes then holding what they had.
    bool ferradansTonemap(Array2D<float>& red, Array2D<float>& green, Array2D<float>& blue, float rho, float alpha);

    // Operators built later: they leave the picture as it is (a colour-table operator leaves the
    // identity table, a direct one copies the source).
    QVariantMap reinhard05Statistics(const QImage& photo, float gamma, float brightness);
    void reinhard05(const QImage& table, QImage& output, float gamma, float brightness, float chadapt,
                    float liadapt, const QVariantMap& statistics);
    QVariantMap reinhard02Statistics(const QImage& photo, float key);
    void reinhard02(const QImage& table, QImage& output, float gamma, float key, float phi, int num, int low,
                    int high, bool usescale, const QVariantMap& statistics);
    void fattal(const QImage& source, QImage& destination, float gamma, float alpha, float beta, float saturation,
                float noise, int detail);
    void durand(const QImage& source, QImage& destination, float gamma, float sigmas, float sigmar,
                float contrast);
    void ashikhmin(const QImage& table, QImage& output, float gamma, bool simple, float lc, int eq);
    void pattanaik(const QImage& table, QImage& output, float gamma, bool local, float multiplier, float acon,
                   float brod, bool autolum);
    void mai(const QImage& table, QImage& output, float gamma);

    // The fast local Laplacian filter: the log luminance is remapped around a series of
    // references, and each pixel and level of the output pyramid interpolates between the
    // Laplacian levels of the two references nearest to its Gaussian value.
    struct LevelSize {
        int width = 0;
        int height = 0;
    };
    static constexpr int kMaxLaplacianLevels = 20;
    // Natural logarithm of the linear value of each 8-bit channel value; entry 128 is 0.
    static const float* laplacianResponse();
    void localLaplacian(const QImage& source, QImage& destination, float gamma, float alpha, float beta,
                        float sigma, int iteration, bool preserveColor);
    // Level 0 a copy of the plane, level i the reduction of level i - 1; the caller frees every
    // plane and the array with free().
    float** buildGaussianPyramid(const float* plane, int levels, const LevelSize* sizes, int progressFrom,
                                 int progressTo);
    // Turns a pyramid whose level 0 holds a picture into its Laplacian pyramid in place; the
    // last level keeps the low-pass residual.
    void buildLaplacianPyramid(float** pyramid, int levels, const LevelSize* sizes, int progressFrom,
                               int progressTo);
    // Adds the reduction of the level index - 1 sized source to the zeroed level index sized
    // destination.
    void pyramidDownsample(const float* source, float* destination, const LevelSize* sizes, int index,
                           int progressFrom, int progressTo);
    // fine = combine(fine, expansion of the level index + 1 sized coarse plane), over the level
    // index sized fine plane.
    void pyramidUpsample(const float* coarse, float* fine, float (*combine)(float, float), const LevelSize* sizes,
                         int index, int progressFrom, int progressTo);
    void laplacianRemap(const float* source, float* destination, int width, int height, float ref, float alpha,
                        float beta, float sigma, int progressFrom, int progressTo);
    void laplacianInterpolate(const float* gaussian, const float* laplacian, float* output, float ref,
                              float refStep, LevelSize size, int progressFrom, int progressTo);
    void laplacianPostprocess(float* plane, int width, int height, double lummax, double exponent,
                              int progressFrom, int progressTo);

    Array2D<float> red;
    Array2D<float> green;
    Array2D<float> blue;
    Array2D<float> gray;
    WeightedStepPlan plan;
    int amount = 100;
    bool skintones = false;
    bool bluetones = false;

private:
    std::pair<int, int> stepRange(const char* name);
};
