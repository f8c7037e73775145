/*
 * Declares a patch-copying hole filler that can work on two resolutions. ExemplarLevel holds one
 * resolution as parallel arrays addressed through index(), while the engine owns a fine level on
 * its photo copy and a coarse one on a shrunken image, and drives both from run(). The set-up
 * methods prepare masks, rectangles and the coarse level and have to come before run().
 */
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QVariantMap>

#include <vector>

class FilterWorker;

// One resolution of the exemplar fill: its pixels, hole, front and priorities.
struct ExemplarLevel {
    int width = 0;
    int height = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int factor = 1;
    // Not owned: points into the engine's photo copy or into scaled.
    quint32* pixels = nullptr;
    std::vector<uchar> colours; // red, green, blue planes
    int minY = 0, maxY = 0, minX = 0, maxX = 0;
    // Non-zero while a pixel is still missing; fillPatch clears it and state is derived from it.
    std::vector<uchar> mask;
    std::vector<uchar> searchRange;
    // 0 is known, 254 is on the front, 255 is deeper in the hole.
    std::vector<uchar> state;
    std::vector<float> confidence;
    std::vector<float> priority;
    std::vector<float> grey;
    // Non-zero marks an allowed patch centre.
    std::vector<uchar> sourceMap;
    QRect workRect;
    int total = 0;
    int filled = 0;
    // Missing pixels; counted by build() for a shrunken level, by setSource for the fine one.
    int remaining = 0;
    QRect searchRect;
    QImage scaled;
    int window = 0;
    float marginRate = 0.5f;

    // Answers false when the buffers could not be had.
    bool build(QImage& image, const uchar* maskBytes, int f);
    void initMask();
    void markFront();
    void buildSearchRange();
    void computeGray();
    float confidenceTerm(int x, int y) const;
    float dataTerm(int x, int y) const;
    void initPriorities();
    void updatePriorities(int x, int y);
    bool nextTarget(int* x, int* y) const;
    bool findBestPatch(int x, int y, const QRect& area, int* sx, int* sy) const;
    bool findBestPatchNear(int x, int y, int b, int* sx, int* sy, bool* found) const;
    int findTargetInRange(int x0, int x1, int y0, int y1, int* x, int* y) const;
    void fillPatch(int x, int y, int sx, int sy, bool hasSource, float c);
    void updateFront(int x, int y);

    // build() sets pixels before it can fail, so the state buffer has to be tested as well.
    bool isBuilt() const { return pixels && !state.empty(); }
    // Widened before the multiplication, so large images do not overflow int.
    qsizetype index(int x, int y) const { return qsizetype(y) * width + x; }
    uchar red(qsizetype i) const { return colours[size_t(i)]; }
    uchar green(qsizetype i) const { return colours[size_t(qsizetype(width) * height + i)]; }
    uchar blue(qsizetype i) const { return colours[size_t(2 * qsizetype(width) * height + i)]; }

private:
    bool frontAt(int x, int y) const;
    void markFrontIn(int x0, int x1, int y0, int y1);
    int distance(int x, int y, int cx, int cy, int best) const;
    bool searchIn(int x, int y, const QRect& area, int* sx, int* sy) const;
};

// Exemplar-based inpainting: front pixels are filled in order of confidence and structure from
// the best fully known 7 x 7 patch, on a coarse level first when the hole is large.
class BrushInpaintExemplarEngine : public QObject {
    Q_OBJECT
public:
    explicit BrushInpaintExemplarEngine(int scale, QObject* parent = nullptr);
    ~BrushInpaintExemplarEngine() override;

    void setMarginRate(float rate);
    void setBrushRadius(int radius) { m_brushRadius = radius; }
    void setProgressBase(int base) { m_progressBase = base; }
    void setSource(const QImage& source, const QImage& mask);
    void initMask(bool coarse);
    void buildSearchRange();
    void markFront(bool coarse);
    void prepareLevels();
    void fillSourceRequest(QVariantMap& map);
    bool fillCoarseSourceRequest(QVariantMap& map);
    // The copy shares its pixels with the coarse level, which writes through a raw pointer.
    QImage coarseImage() const { return m_coarse.scaled; }
    void run(FilterWorker* worker, const QImage& source, QImage& result);

    int scale() const { return m_scale; }
    const ExemplarLevel& fine() const { return m_fine; }
    const ExemplarLevel& coarse() const { return m_coarse; }

private:
    bool report();
    bool searchNear(ExemplarLevel& level, int x, int y, int* sx, int* sy) const;
    bool fillFine(bool local);
    bool fillCoarseToFineLocal();
    bool fillCoarseToFineGlobal();
    void refine(int x, int y, bool local);

    // 0 lets prepareLevels choose; a coarse level is used only above 1.
    int m_scale = 0;
    ExemplarLevel m_fine;
    ExemplarLevel m_coarse;
    QImage m_image;
    // Packed photo mask, kept for building the coarse level and released by run().
    std::vector<uchar> m_maskCopy;
    int m_progressBase = 0;
    FilterWorker* m_worker = nullptr;
    int m_brushRadius = 0;
};
