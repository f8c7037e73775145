/*
 * Chooses between a drawn cursor and a stock Qt one, and skips setCursor when that cursor already
 * shows.
 */
#include "editor/scene/ViewportCursor.h"

#include <QWidget>

void setViewportCursor(QWidget* viewport, const QMap<int, QCursor>& cursors, int shape, int& lastShape, bool force)
{
    if (cursors.contains(shape)) {
        // Every drawn cursor reports BitmapCursor, so only lastShape can tell two of them apart.
        if (viewport->cursor().shape() != Qt::BitmapCursor || shape != lastShape || force)
            viewport->setCursor(cursors.value(shape));
        lastShape = shape;
        return;
    }
    lastShape = shape;
    if (viewport->cursor().shape() != Qt::CursorShape(shape))
        viewport->setCursor(Qt::CursorShape(shape));
}
