#pragma once

#include <QList>
#include <QMetaType>
#include <QPainterPath>
#include <QPoint>

// The pointer positions of a stroke in batches: each path is one batch sent to the stroke worker.
class EditorBrushStrokePathList : public QList<QPainterPath> {
public:
    EditorBrushStrokePathList() = default;

    // An empty list starts a path with a move to the point; otherwise the first path gets a line.
    void addPoint(const QPointF& point);
    void append(const EditorBrushStrokePathList& other);
    QPainterPath pathAt(int index) const;
    // True when at least one path is not empty.
    bool hasPath() const;
    // The union of the paths' bounding rectangles.
    QRectF bounds() const;

    static void registerMetaType();
};

Q_DECLARE_METATYPE(EditorBrushStrokePathList)
