/*
 * Declares the engine that fills marked pixels of a crop, plus free functions that convert between
 * QImage and the float planes it works on. The search methods take a shift map by mutable
 * reference, and the reconstruction methods read that map as const and write to the image. Each
 * shift is an x and a y offset, held in the map's first two planes. The random sequence, gradient
 * images and progress values are members, so calls on one engine share them.
 */
#pragma once

#include "editor/brushengine/engines/PatchImage.h"

#include <QObject>
#include <QVariantMap>

#include <cstdint>

// Only pointers and references to these types appear here, so a source file that uses their
// members has to include their headers itself.
class FilterInpaintPatchWorker;
class FilterWorker;
class QImage;

// Filters, structuring elements and the conversions between the photo and the engine's planes.
PatchImage makeFilterKernel(const char* name, int width, int height, float sigma);
PatchImage makeStructuringElement(const char* name, int width, int height);
PatchImage imageToPatchImage(const QImage& source);
void patchImageToImage(const QImage& source, QImage& destination, const PatchImage& colours);
// The mask bytes as floats 0..255; true when the mask holds a 6 x 6 block of zero bytes.
bool maskToOcclusion(float* out, const QImage& mask);

// Fills the marked pixels of a crop from the rest of it: multi-scale patch search and
// reconstruction. With a worker its heavy steps run in bands on that worker's controller.
class BrushInpaintPatchEngine : public QObject {
    Q_OBJECT
public:
    // Without a parent the caller owns the engine; with one, QObject deletes it together with the
    // parent.
    BrushInpaintPatchEngine(FilterWorker* worker, int mode, QObject* parent = nullptr);
    ~BrushInpaintPatchEngine() override;

    void setProgressRange(int from, int to, FilterWorker* worker);
    void inpaint(const QImage& source, QImage& destination, const QImage& mask, QRect region, int iterations);

    // Both settings structs are passed by mutable reference, so a caller that reuses them for
    // another run should not count on their old values.
    PatchImage inpaintPyramid(const PatchImage& image, const PatchImage& occlusion, PatchMatchParameters& settings,
                              InpaintParameters& loop);

    // Search and hole initialisation.
    void calcPatchDistances(const PatchImage& image, PatchImage& shift, const PatchImage& occlusion,
                            const PatchMatchParameters& settings, int from, int to);
    // The result is left in shift. patchDistance() rejects two images whose patch sizes differ, so
    // a and b must carry the same patch size to give usable distances.
    void patchMatch(const PatchImage& a, const PatchImage& b, PatchImage& shift, const PatchImage& targets,
                    const PatchImage& searchArea, const PatchMatchParameters& settings, const PatchImage* firstGuess,
                    int from, int to);
    void patchMatchIteration(PatchImage& shift, const PatchImage& a, const PatchImage& b, const PatchImage& targets,
                             const PatchImage& searchArea, const PatchMatchParameters& settings, int iteration);
    void propagate(PatchImage& shift, const PatchImage& a, const PatchImage& b, const PatchImage& targets,
                   const PatchMatchParameters& settings, int x, int y, int iteration);
    // The three arrays are parallel: entry i of distances belongs to the centre (cx[i], cy[i]).
    // They decay to pointers, so the compiler does not check that the caller provides two entries
    // in each.
    void propagationCandidates(const PatchImage& shift, const PatchImage& a, const PatchImage& b,
                               const PatchImage& targets, const PatchMatchParameters& settings, int x, int y,
                               int iteration, float current, float distances[2], int cx[2], int cy[2]);
    void randomSearch(PatchImage& shift, const PatchImage& a, const PatchImage& b, const PatchImage& targets,
                      const PatchImage& searchArea, const PatchMatchParameters& settings, const QList<int>& radii,
                      int x, int y);
    void initialiseHole(PatchImage& image, const PatchImage& occlusion, const FeaturePyramid& features,
                        PatchImage& shift, PatchMatchParameters& settings, int from, int to);

    // Reconstruction.
    void reconstructImage(PatchImage& image, const PatchImage& occlusion, const PatchImage& shift,
                          float sigmaColour, int reconstructionType, bool initialisation);
    // Unlike reconstructImage(), this variant can also rewrite the two gradient planes, which are
    // passed as mutable references.
    void reconstructImageFeatures(PatchImage& image, const PatchImage& occlusion, PatchImage& gradX,
                                  PatchImage& gradY, const PatchImage& shift, float sigmaColour,
                                  int reconstructionType, bool initialisation);

    // Image operations.
    PatchImage convolutionMasked(const PatchImage& input, const PatchImage& kernel, const PatchImage* occlusion);
    PatchImage convolutionMaskedXY(const PatchImage& input, const PatchImage& kernelX, const PatchImage& kernelY,
                                   const PatchImage* occlusion, int from, int to);
    PatchImage dilate(const PatchImage& input, const PatchImage& element, int from, int to);
    PatchImage erode(const PatchImage& input, const PatchImage& element, int from, int to);
    PatchImage gradientX(const PatchImage& input);
    PatchImage gradientY(const PatchImage& input);
    PatchImage subsample(const PatchImage& input, float factor);
    PatchImage upsample(const PatchImage& input, float factor, const PatchImage* reference);
    // The result is move-only and deletes its images when destroyed, so pointers copied out of it,
    // for example into PatchMatchParameters, must not outlive it.
    FeaturePyramid textureFeatures(const PatchImage& image, const PatchImage& occlusion, int levels, int from,
                                   int to);

    int progressFrom() const { return m_progressFrom; }
    int progressTo() const { return m_progressTo; }
    bool hasBandWorker() const { return m_bandWorker != nullptr; }

signals:
    void progressChanged(int value);

private:
    bool cancelled() const;
    void report(double value);
    void runBand(QVariantMap map, int count, int from, int to);
    PatchImage morphology(const PatchImage& input, const PatchImage& element, int from, int to, bool dilation);
    PatchImage gradient(const PatchImage& input, bool horizontal);
    void reconstruct(PatchImage& image, const PatchImage& occlusion, PatchImage* gradX, PatchImage* gradY,
                     const PatchImage& shift, float sigmaColour, int type, bool initialisation);
    PatchImage resample(const PatchImage& input, float factor, int outWidth, int outHeight, bool up);

    FilterInpaintPatchWorker* m_bandWorker = nullptr;
    // Eight bits wide although the constructor takes an int, so modes have to stay within 0..255.
    uint8_t m_mode = 0;
    int32_t m_progressFrom = 0;
    int32_t m_progressTo = 100;
    int32_t m_progress = 0;
    // Every draw advances this state without a lock. Changing the order or number of draws changes
    // later shifts, and drawing from two threads at once would be a data race.
    PatchRandom m_random;
    // The current level's feature images, which the search settings point to.
    PatchImage m_gradX;
    // Assigning a new image to these members keeps their addresses, so pointers in the settings
    // stay usable between levels, but not after the engine is destroyed.
    PatchImage m_gradY;
};
