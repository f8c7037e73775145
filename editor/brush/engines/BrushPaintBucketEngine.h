#pragma once

#include "common/pickers/CoBrush.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>

class FilterBucketWorker;
class FilterCutoutFloodfillWorker;
class FilterWorkerController;

// The paint bucket: a fill mask over the photo (255 untouched, 0 filled) that clicks lower by a
// colour-tolerance flood fill and strokes paint to filled (mode 0) or back (mode 1); after each
// change the fill is rendered from the untouched source into the result. Every finished change
// is one history entry with the mask packed to a bit per pixel, so undo and redo only unpack.
class BrushPaintBucketEngine : public QObject {
    Q_OBJECT
public:
    BrushPaintBucketEngine();
    ~BrushPaintBucketEngine() override;

    void setImages(const QImage* source, QImage* result);
    void setController(FilterWorkerController* controller);
    // The tool asks on the GUI thread whether the worker has handed one over yet.
    FilterWorkerController* controller() const { return m_controller.load(); }

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setRadius(int size);
    int radius() const { return m_radius; }
    void setTolerance(int tolerance) { m_tolerance = tolerance; }
    int tolerance() const { return m_tolerance; }
    void setContiguous(bool on) { m_contiguous = on; }
    bool contiguous() const { return m_contiguous; }
    void setBlurMask(bool on) { m_blurMask = on; }
    bool blurMask() const { return m_blurMask; }
    void setBlend(int blend) { m_blend = blend; }
    int blend() const { return m_blend; }
    void setBrush(const CoBrush& brush) { m_brush = brush; }
    CoBrush brush() const { return m_brush; }
    void setTransparent(bool on) { m_transparent = on; }
    bool transparent() const { return m_transparent; }

    QRect press(const QPoint& point);
    QRect move(const QPoint& point);
    QRect release(const QPoint& point);
    void click(const QPoint& point);
    void fillAt(QImage* startMask, const QPoint& point);

    bool undo(void* resultImage);
    bool redo(void* resultImage);
    bool undoAll();
    // Safe to ask on the GUI thread while a fill runs on the worker.
    int undoCount() const { return m_undoCount.load(); }
    int redoCount() const { return m_redoCount.load(); }
    void refresh();
    QVariant history() const;
    void restoreHistory(void* resultImage, const QVariant& list);

    const QImage& fillMask() const { return m_fillMask; }
    const QVariantList& undoList() const { return m_undoList; }
    const QVariantList& redoList() const { return m_redoList; }

    QImage compressMask(const QImage& mask, int progressFrom, int progressTo);
    QImage restoreMask(const QImage& packed, const QSize& size, int progressFrom, int progressTo);
    void render(const QImage& mask, QImage* result, bool transparent, const CoBrush& brush, int blend, bool blurMask,
                const QRect& updateRect, int progressFrom, int progressTo);

signals:
    void progressChanged(int progress);
    void rectUpdated(QRectF rect);

private:
    QRect drawStroke(const QVariantList& points);
    void renderLastEntry(const QVariantList& list, QImage* target);
    void applyEntry(const QVariantMap& entry, QImage* target);
    void applyAppearanceToHistory();
    // The fill mask an entry holds, or a null image when its packed mask does not fit the photo.
    QImage entryMask(const QVariantMap& entry);
    void appendEntry(QVariantMap entry);
    QVariantMap appearance() const;
    bool ready() const;
    void syncCounts();

    int m_mode = 2;
    int m_radius = 25;
    int m_tolerance = 50;
    bool m_transparent = false;
    CoBrush m_brush;
    int m_blend = 0;
    bool m_contiguous = true;
    bool m_blurMask = true;
    const QImage* m_source = nullptr;
    QImage* m_result = nullptr;
    QPoint m_lastPoint;
    QVariantList m_strokePoints;
    QVariantList m_undoList;
    QVariantList m_redoList;
    FilterCutoutFloodfillWorker* m_floodFill = nullptr;
    FilterBucketWorker* m_bucket = nullptr;
    QImage m_fillMask;
    std::atomic<FilterWorkerController*> m_controller{nullptr};
    std::atomic<int> m_undoCount{0};
    std::atomic<int> m_redoCount{0};
};
