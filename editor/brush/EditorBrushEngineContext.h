#pragma once

#include "editor/brush/EditorBrushStroke.h"
#include "editor/brush/EditorBrushStrokePathList.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariant>

class EditorBrush;
class FilterBrushBlurWorker;
class FilterWorkerController;

// The record of one brush edit: the images, the stroke masks, the block grid of the effect, the
// current tool and stroke settings, the strokes with their redo list and the replay state.
class EditorBrushEngineContext {
public:
    EditorBrushEngineContext();
    ~EditorBrushEngineContext();

    // The context a worker parameter points to (a void pointer), null for anything else.
    static EditorBrushEngineContext* fromParameter(const QVariant& value);

    void setBrush(EditorBrush* tool);
    EditorBrush* brush() const { return tool; }
    void setImage(const QImage& image);
    void clearImages();
    void resetAll();
    void resetResult();
    void setupBlocks();
    int blockCount() const;
    bool isBlockDone(int index) const;
    QRect blockRect(int index) const;
    QList<int> pendingBlocks(const QRect& rect) const;
    void storeBlock(int index, const QImage& image, const QRect& rect);
    void storeCloneBlock(int index, const QImage& sourceImage, const QRect& rect, const QRect& from);

    void beginStroke();
    void setStrokeSize(double s);
    void setStrokeHardness(int h);
    void setShape(const QString& s) { shape = s; }
    void setShapeAngle(int a) { shapeAngle = a; }
    void setReleasePending(bool on) { releasePendingFlag = on; }
    bool releasePending() const { return releasePendingFlag; }
    void addStrokePaths(const EditorBrushStrokePathList& paths, const QRect& rect);
    void copySoftStroke(const QRect& rect);
    void commitMask(bool plus);
    QRect commitStroke(bool plus);
    void dropLastStroke();
    QList<QVariant> strokeList() const { return strokes; }
    int strokeCount() const { return strokes.size(); }
    int redoCount() const { return redoStrokes.size(); }
    void setStrokes(const QList<QVariant>& list);

    void beginReplay();
    bool replayNext(EditorBrushStrokePathList& paths, bool& plus);
    bool undoStep();
    bool redoStep();
    bool undoAllSteps();
    void restoreBrushState();
    void replayProgress(int& from, int& to) const;
    QRect undoRectangle() const { return undoRect; }
    QRect strokesRectangle() const { return strokesRect; }

    // Tools that join their applied strokes (EditorBrush::joinsAppliedStrokes): the new
    // stroke takes in every applied group it overlaps (their strokes first, their masks into
    // strokesMask) and the united rectangle comes back; leaveAppliedStrokes takes that back
    // after a cancelled computation, keepAppliedStrokes records the result as one group.
    QRect joinAppliedStrokes(const QRect& rect);
    void leaveAppliedStrokes();
    void keepAppliedStrokes();
    int appliedGroupCount() const { return int(appliedGroups.size()); }

    void compose(const QRect& rect, int opacity, bool adaptive);
    void composeClone(const QRect& rect, int opacity, bool plus);
    // Worker thread: rasterises the batch into rawStroke and re-derives softStroke around it.
    QRectF rasteriseStroke(const EditorBrushStrokePathList& paths, FilterWorkerController* controller,
                           int progressFrom, int progressTo);
    // The pen and blur radii of a stroke of this size and hardness.
    static void strokeRadii(double size, int hardness, float* penRadius, float* blurRadius);

    QImage source;
    QImage effect;
    QImage result;
    QImage strokesMask;
    QImage strokeMask;
    QImage rawStroke;
    QImage softStroke;
    QSize blockSize;
    QByteArray blockDone;
    QSize blockGrid;
    EditorBrush* tool = nullptr;
    double size = 0.0;
    int hardness = 0;
    QString shape = QStringLiteral("000");
    int shapeAngle = 0;
    QList<QVariant> strokes;
    QList<QVariant> redoStrokes;
    QRect strokesRect;
    EditorBrushStrokePathList currentPaths;
    QRect currentRect;
    bool releasePendingFlag = false;
    int replayIndex = 0;
    double savedSize = 0.0;
    int savedHardness = 0;
    QString savedShape;
    int savedShapeAngle = 0;
    QRect undoRect;
    FilterBrushBlurWorker* blurWorker = nullptr;

    // Strokes applied on the current picture, in groups of strokes that overlap: each with
    // its mask over its rectangle. Gone with the picture or the tool.
    struct AppliedGroup {
        QList<QVariant> strokes;
        QImage mask;
        QRect rect;
    };
    QList<AppliedGroup> appliedGroups;
    // The groups the stroke being computed took in, and how many strokes they put first.
    QList<int> joinedGroups;
    int joinedStrokes = 0;

    // Hands the tool this context's pictures, size and hardness.
    void initTool();

private:
    EditorBrushEngineContext(const EditorBrushEngineContext&) = delete;
    EditorBrushEngineContext& operator=(const EditorBrushEngineContext&) = delete;

    QRect imageRect() const { return source.rect(); }
    // Calls row(y, x range, source, effect, result row) for the rows of rect within the image,
    // in bands; nothing when the images do not match.
    template <class Row>
    void composeRows(const QRect& rect, const Row& row);
    void saveBrushState();
    void clearMasks();
};
