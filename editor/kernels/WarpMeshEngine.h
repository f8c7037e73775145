#pragma once

#include <QMutex>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// Geometry and splat canvas of the mesh warp shared by the transform worker, its rubber band and
// the "Warp" kernel: twelve handle offsets become four cubic edge curves, per-row and per-column
// edge tables, a displacement field (filled by the kernel), the fold-free core and the splats.
class WarpMeshEngine {
public:
    WarpMeshEngine() = default;
    ~WarpMeshEngine() = default;
    WarpMeshEngine(const WarpMeshEngine&) = delete;
    WarpMeshEngine& operator=(const WarpMeshEngine&) = delete;

    // Where the displacement lives: a field of its own (written by "calc" or by the caller), or
    // blended from the edge tables wherever a row of it is needed, with the sums "calc" writes.
    enum class FieldStorage { Stored, FromTables };
    // Stores the size and, for a stored field, allocates a zero displacement field (dx plane, then
    // dy plane).
    void setImageSize(const QSize& size, FieldStorage storage = FieldStorage::Stored);
    // The size alone, without a field: enough for displacementAt (the rubber band's use).
    void setGeometrySize(const QSize& size) { m_size = size.isValid() ? size : QSize(); }
    void setScale(double scaleX, double scaleY);
    // Note the order: the third corner is the bottom-right one.
    void setCorners(const QPointF& topLeft, const QPointF& topRight, const QPointF& bottomRight,
                    const QPointF& bottomLeft);
    // left1, left2, right1, right2, top1, top2, bottom1, bottom2.
    void setEdgeHandles(const QPointF* handles);

    bool hasTopBottomOffsets() const;
    bool hasLeftRightOffsets() const;

    // Zeroes the field and builds the curves and the edge tables.
    void prepare();
    void buildEdgeCurves();
    void buildRowTables();
    void buildColumnTables();

    // Allocates the zero accumulation planes (red, green, blue, alpha, weight) and labels, their
    // pages first written by up to the given number of threads.
    void allocateCanvas(int width, int height, int threads = 1);
    // Runs body(begin, end) over ranges of 0 .. count, each at least grain items but the last, on
    // threads the caller already has; the ranges may run at the same time.
    using RangeRunner = std::function<void(int count, int grain, const std::function<void(int, int)>& body)>;
    // Marks with 2 the source pixels around the centre that the field does not fold over, on up
    // to the given number of threads (or the runner's): the row and column ranges below, and with
    // fillMap the layer map from them.
    void markFoldFreeRegion(int threads = 1, bool fillMap = true, const RangeRunner& runner = RangeRunner());
    // Whether the fold-free ranges of the last marking are there for layerRow.
    bool hasFoldFreeRanges() const;
    // The layer bytes of columns c0 .. c1 of row y into out[0 ..] from the fold-free ranges: 2 for a
    // pixel inside both its row's and its column's range, else 0 (the layer map's values).
    void layerRow(int y, int c0, int c1, uchar* out) const;
    // Frees the displacement field, its pages handed back on up to the given number of threads:
    // one thread unmapping a field of hundreds of megabytes takes as long as a band's splats.
    void releaseField(int threads = 1);

    // Marks every row's displaced extent unknown (the field changed outside the kernel).
    void forgetRowExtents();

    // Whether there is a displacement to read: a stored field or the tables.
    bool hasField() const { return m_displacement || m_fromTables; }
    bool fieldFromTables() const { return m_fromTables; }
    // The displacement of columns c0 .. c1 of row y into dx[0 ..] and dy[0 ..]: the stored field's
    // values, or the tables' blend with the sums "calc" writes (the same doubles).
    void fieldRow(int y, int c0, int c1, double* dx, double* dy) const;
    // x / (width - 1) of every column for a field from the tables, else null.
    const double* columnFractions() const { return m_fraction.empty() ? nullptr : m_fraction.data(); }

    // The displacement of one point of the image, from the curves alone (no field needed).
    QPointF displacementAt(const QPointF& point) const;

    // Adds source pixel (col, row) to the canvas around its displaced position, only to canvas
    // rows firstRow .. lastRow. A canvas cell written by another label is overwritten instead of
    // added to. No lock: callers keep concurrent splats on disjoint canvas rows.
    void splat(const quint32* source, int col, int row, int label, int firstRow = 0, int lastRow = INT_MAX);
    // splat for the pixels colFirst .. colLast of one source row, the same sums in the same order,
    // with the displaced positions of the three rows computed once. With a layer row, only the
    // pixels whose byte equals order.
    void splatRow(const quint32* source, int row, int colFirst, int colLast, const uchar* layer, int order, int label,
                  int firstRow, int lastRow);
    // How a splat treats the labels of the cells it reaches. Keep: a cell holding 0 or its own label
    // adds, another label is overwritten (splat's rule). None: labels are neither read nor written,
    // every cell adds (a first label into a clear strip). ZeroCovers: 0 is overwritten too (a later
    // label over a first one laid down with None; a cell that was never reached holds only zeros,
    // so overwriting it is adding to it).
    enum class LabelRule { Keep, None, ZeroCovers };
    // Displaced position rows kept across the row splats of one caller, so that the rows a splat
    // shares with its neighbours' splats are found once. Valid while the field and margins stay.
    struct PositionRows {
        struct Row {
            int y = -1;
            double mx = 0, my = 0;
            std::vector<double> xs, ys;
            // Per block of columns: 0 not found yet, 1 all finite, 2 not all finite.
            std::vector<uchar> blocks;
        };
        Row rows[4];
    };
    // splatRow into a caller's strip of canvas rows instead of the engine's canvas: row 0 of cells
    // (laid out as cellAt gives) and of labels is canvas row bufferRow, and firstRow .. lastRow
    // must lie inside the strip.
    void splatRowInto(float* cells, uchar* labels, int bufferRow, const quint32* source, int row, int colFirst,
                      int colLast, const uchar* layer, int order, int label, int firstRow, int lastRow,
                      LabelRule rule = LabelRule::Keep, PositionRows* positions = nullptr) const;
    // The canvas size alone, without planes: for splats into strips the caller holds.
    void setCanvasSize(int width, int height);

    QSize size() const { return m_size; }
    QSize canvasSize() const { return m_canvasSize; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    // Handing out the writable field marks it as possibly non-zero for the next prepare().
    double* dx()
    {
        m_fieldTouched = true;
        return m_displacement.get();
    }
    double* dy()
    {
        m_fieldTouched = true;
        return m_displacement ? m_displacement.get() + planeSize() : nullptr;
    }
    const double* dx() const { return m_displacement.get(); }
    const double* dy() const { return m_displacement ? m_displacement.get() + planeSize() : nullptr; }
    // The accumulation canvas, row by row, each row its five planes in the order of Plane, one
    // after another: four neighbouring cells of a plane are one vector, so a splat adds a plane
    // of four cells at once, and four cells normalise together.
    float* cells() { return m_canvas.get(); }
    const float* cells() const { return m_canvas.get(); }
    uchar* labels() { return m_labels.get(); }

    QPointF topLeft, topRight, bottomLeft, bottomRight;
    QPointF left1, left2, right1, right2, top1, top2, bottom1, bottom2;
    // One entry per source row (left, right) or column (top, bottom); empty when absent.
    std::vector<QPointF> left, right, top, bottom;
    // The fold-free mask: one byte per source pixel, the layer ("order") the pixel belongs to.
    std::vector<uchar> layerMap;
    // The fold-free core by rows and columns: row r's scanned columns foldRowFirst[r] ..
    // foldRowLast[r], column c's walked rows foldColumnFirst[c] .. foldColumnLast[c] (first above
    // last where there are none); a pixel inside both is fold-free.
    std::vector<int> foldRowFirst, foldRowLast, foldColumnFirst, foldColumnLast;
    // Smallest and largest displaced y of each source row, filled by the kernel's "calc" pass so
    // splat bands can skip the rows that cannot reach their canvas rows; NaN where not known.
    std::vector<float> rowTop, rowBottom;
    // The same per block of BlockColumns columns of each row (blockCount() entries a row), so a
    // strip of canvas rows visits only the parts of a source row that can reach it.
    std::vector<float> blockTop, blockBottom;
    static constexpr int BlockColumns = 64;
    int blockCount() const { return (std::max(0, m_size.width()) + BlockColumns - 1) / BlockColumns; }
    QPainterPath leftCurve, rightCurve, topCurve, bottomCurve;
    QVector<QPointF> points;
    QMutex lock;
    // Strips of canvas rows handed out so far to the bands of a "splatApply" run with
    // "sharedStrips": a band takes the next strip when it is done with one, so a band slowed down
    // by others' work does not hold up the end. Set to 0 before the run.
    std::atomic<int> stripsTaken{0};
    QRect area;
    double marginX = 0;
    double marginY = 0;

    enum Plane { Red, Green, Blue, Alpha, Weight };
    // Where plane p of cell x of row y lies in canvas rows width cells wide.
    static qsizetype cellAt(int width, int x, int y, int plane)
    {
        return (5 * qsizetype(y) + plane) * width + x;
    }

    // A zeroed block for std::free: large ones are fresh pages, first touched by the threads that
    // fill them.
    static void* allocateZeroed(size_t count, size_t size);
    // Lets the warp take its AVX2 roads where the processor has them (the default), or keeps it on
    // the plain ones, so both can be compared; returns whether the vector roads are now taken.
    static bool useVectorRoads(bool allowed);
    static bool vectorRoads();

private:
    qsizetype planeSize() const { return qsizetype(m_size.width()) * m_size.height(); }
    qsizetype canvasPlaneSize() const { return qsizetype(m_canvasSize.width()) * m_canvasSize.height(); }
    QPointF scaled(const QPointF& p) const { return QPointF(p.x() * m_scaleX, p.y() * m_scaleY); }

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };

    QSize m_size;
    QSize m_canvasSize;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    // Zeroed blocks from calloc: large ones arrive as untouched zero pages, so the band threads,
    // not this thread, pay for touching them.
    std::unique_ptr<double[], FreeDeleter> m_displacement;
    std::unique_ptr<float[], FreeDeleter> m_canvas;
    std::unique_ptr<uchar[], FreeDeleter> m_labels;
    bool m_fieldTouched = false;
    bool m_fromTables = false;
    std::vector<double> m_fraction;
};
