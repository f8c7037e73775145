/*
 * Collects pointer positions as painter paths and answers questions about them. Points go into the
 * first path, while whole batches are added behind it, so addPoint() still extends the first path
 * after an append().
 */
#include "editor/brush/EditorBrushStrokePathList.h"

#include "editor/brush/EditorBrushStroke.h"

void EditorBrushStrokePathList::addPoint(const QPointF& point)
{
    if (isEmpty()) {
        QPainterPath path;
        path.moveTo(point);
        // Named with its base class because append() in this class takes a whole list and hides
        // the inherited one.
        QList<QPainterPath>::append(path);
    } else {
        first().lineTo(point);
    }
}

void EditorBrushStrokePathList::append(const EditorBrushStrokePathList& other)
{
    // Without the qualifier this would call itself endlessly.
    QList<QPainterPath>::append(other);
}

QPainterPath EditorBrushStrokePathList::pathAt(int index) const
{
    return index >= 0 && index < size() ? at(index) : QPainterPath();
}

bool EditorBrushStrokePathList::hasPath() const
{
    for (const QPainterPath& path : *this) {
        // A path with only its starting move counts as empty, so a single addPoint() is not
        // enough.
        if (!path.isEmpty())
            return true;
    }
    return false;
}

QRectF EditorBrushStrokePathList::bounds() const
{
    QRectF r;
    for (const QPainterPath& path : *this) {
        if (!path.isEmpty())
            r = r.united(path.boundingRect());
    }
    return r;
}

void EditorBrushStrokePathList::registerMetaType()
{
    qRegisterMetaType<EditorBrushStrokePathList>("EditorBrushStrokePathList");
    qRegisterMetaType<EditorBrushStroke>("EditorBrushStroke");
    qRegisterMetaType<QPainterPath>("QPainterPath");
}
