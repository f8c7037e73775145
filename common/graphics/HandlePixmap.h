#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSize>

class QPainter;

// A handle image as rubber bands and editable items draw it at their corners: the pixmap and
// its size in device-independent pixels.
struct HandlePixmap {
    QPixmap pixmap;
    QSize size;
};

// 0 (and any other value) small, 1 small second style, 2 small grey, 3 small red, 4 big,
// 5 big grey, 6 move.
HandlePixmap graphicsHandlePixmap(int type = 0);
// Draws the whole pixmap at its logical size times `scale`, centred on the point; the top-left
// corner is truncated to whole numbers so handles sit on pixels.
void drawHandlePixmap(const HandlePixmap& handle, QPainter* painter, const QPointF& centre, double scale);
void drawHandlePixmap(const HandlePixmap& handle, QPainter* painter, double x, double y, double scale);
// Half the larger logical side: the hit distance and bounding margin of items.
int handleRadius(const HandlePixmap& handle);
int handleExtent(const HandlePixmap& handle);
