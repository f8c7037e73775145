#pragma once

#include "editor/filter/FilterWorker.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/kernels/Array2D.h"

#include <QImage>
#include <QVariantMap>

#include <vector>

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

    // Gradient-domain compression: the gradients of the log luminance are attenuated by factors
    // built over a Gaussian pyramid, and the luminance is rebuilt from them by a Poisson solve.
    void fattal(const QImage& source, QImage& destination, float gamma, float alpha, float beta, float saturation,
                float noise, int detail);
    // Fills levels 1..levels - 1 (planes the caller owns) of the pyramid whose level 0 is H.
    void fattalPyramid(Array2D<float>& H, Array2D<float>** pyramid, int levels);
    // The [1 2 1] / 4 blur along rows, then columns; output may be the input. A side of 2 or
    // less is copied.
    void fattalBlur(const Array2D<float>& input, Array2D<float>& output, int from, int to);
    void downsampleBox(const Array2D<float>& source, Array2D<float>& destination, int from, int to);
    void upsampleNearest(const Array2D<float>& source, Array2D<float>& destination, int from, int to);
    // Gradient magnitudes of pyramid level k; returns their mean.
    float fattalGradients(const Array2D<float>& level, Array2D<float>& gradient, int k, int from, int to);
    void fattalAttenuation(Array2D<float>& FI, Array2D<float>** gradients, const float* averages, int levels,
                           int detail, float alpha, float beta, float noise, bool multiply);
    // U with the 5-point Laplacian of U equal to F, borders mirrored, largest value at or below
    // 0; B is scratch and keeps the scaled cosine coefficients of F.
    void solvePoisson(const Array2D<float>& F, Array2D<float>& U, Array2D<float>& B);
    void toEigenSpace(const Array2D<float>& source, Array2D<float>& destination, int from, int to);
    // Scales source in place before the transform.
    void fromEigenSpace(Array2D<float>& source, Array2D<float>& destination, int from, int to);

    // Reinhard's photographic operator (2002): the statistics pass measures the photo, the
    // operator pass maps the colour table with those figures. phi, num, low, high and usescale
    // belong to the local variant and do not change the result.
    QVariantMap reinhard02Statistics(const QImage& photo, float key);
    void reinhard02(const QImage& table, QImage& output, float gamma, float key, float phi, int num, int low,
                    int high, bool usescale, const QVariantMap& statistics);
    // The largest value of a plane, in the plan's step "maxval".
    float maxValue(const Array2D<float>& plane);

    // Reinhard and Devlin's photoreceptor operator (2005).
    struct Reinhard05LuminanceStats {
        float max = 0;
        float min = 0;
        float adaptedAverage = 0;
        float average = 0;
        float imageKey = 0;
        float imageContrast = 0;
        float imageBrightness = 0;
    };
    QVariantMap reinhard05Statistics(const QImage& photo, float gamma, float brightness);
    void reinhard05(const QImage& table, QImage& output, float gamma, float brightness, float chadapt,
                    float liadapt, const QVariantMap& statistics);
    void channelAverages(const Array2D<float>& r, const Array2D<float>& g, const Array2D<float>& b,
                         float* averages);
    void reinhard05Luminance(Reinhard05LuminanceStats& stats, float brightness);
    void reinhard05Transform(const float* averages, float& minSample, float& maxSample, float brightness,
                             float chadapt, float liadapt, const Reinhard05LuminanceStats& stats);
    void normalizeChannels(float minimum, float maximum);

    // Pattanaik's visual adaptation model (2000): adaptation luminances and bleaching factors of
    // cones and rods.
    struct PattanaikAdaptation {
        float coneAdaptation = 60.0f;
        float rodAdaptation = 60.0f;
        float coneBleaching = 0.99997f;
        float rodBleaching = 0.0006662225f;
    };
    void pattanaik(const QImage& table, QImage& output, float gamma, bool local, float multiplier, float acon,
                   float brod, bool autolum);
    // The local flag is accepted and not used.
    void pattanaikTonemap(Array2D<float>& r, Array2D<float>& g, Array2D<float>& b, const Array2D<float>& luminance,
                          const PattanaikAdaptation& adaptation, bool local);
    // exp(mean of ln(v + 0.0001)) - 0.0001 over the plane.
    static float logAverageLuminance(const Array2D<float>& plane);

    // Mai's tone curve: its slope in each band of log luminance follows the cube root of the
    // band's share of the pixels.
    void mai(const QImage& table, QImage& output, float gamma);

    // Contrast-domain mapping: gradient responses scaled or equalised, then the log
    // luminance refitted to them.
    void mantiuk(const QImage& source, QImage& destination, float gamma, float scale, float saturation,
                 float detail, bool conteq);
    // Visual adaptation and local contrast enhancement, channel by channel.
    void ferradans(const QImage& source, QImage& destination, float gamma, float rho, float alpha);
    // Replaces three planes of one size by their tone-mapped channels in 0..1; false when the
    // run was canceled, the planes then holding what they had.
    bool ferradansTonemap(Array2D<float>& red, Array2D<float>& green, Array2D<float>& blue, float rho, float alpha);

    // Durand and Dorsey's fast bilateral tone mapping: the log intensity splits into a base layer
    // (its edge-preserving blur) and the detail; the base is compressed to the contrast, the
    // detail kept, and the colour rebuilt from the channel ratios.
    void durand(const QImage& source, QImage& destination, float gamma, float sigmas, float sigmar,
                float contrast);
    // Bilateral filter of a float plane into a plane of the same size; sigmaSpace also sets the
    // radius.
    void bilateralFilter(const Array2D<float>& source, Array2D<float>& destination, float sigmaColor,
                         float sigmaSpace, int progressFrom, int progressTo);
    // The pLow and pHigh points of the distribution of width x height values, read from a
    // histogram; nothing is written for no values.
    void percentileRange(const float* values, int width, int height, float pLow, float* low, float pHigh,
                         float* high, int progressFrom, int progressTo);

    // Ashikhmin's mapping through the perceptual capacity function, of the luminance itself
    // (simple) or around a local adaptation luminance; X, Y and Z keep their ratios.
    void ashikhmin(const QImage& table, QImage& output, float gamma, bool simple, float lc, int eq);
    // Linear sRGB (D65) to CIE XYZ and back; the outputs may be the inputs.
    void convertRgbToXyz(Array2D<float>& in1, Array2D<float>& in2, Array2D<float>& in3, Array2D<float>& out1,
                         Array2D<float>& out2, Array2D<float>& out3, int progressFrom, int progressTo);
    void convertXyzToRgb(Array2D<float>& in1, Array2D<float>& in2, Array2D<float>& in3, Array2D<float>& out1,
                         Array2D<float>& out2, Array2D<float>& out3, int progressFrom, int progressTo);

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

// Ashikhmin's perceptual capacity of a luminance, in single precision.
float ashikhminCapacity(float l);

// The eigenvalues -4 sin^2(pi i / (2 (n - 1))), i = 0..n - 1, of the 5-point Laplacian along one
// side of n samples with mirrored borders.
std::vector<double> laplaceEigenvalues(int n);
