#pragma once

#include <QCursor>
#include <QMap>

class QWidget;

// Shows the cursor of a scene handle on a view's viewport: a drawn cursor from cursors under
// the key shape, else Qt's cursor of that shape. A drawn cursor is set again only when another
// key or a non-bitmap cursor showed, or when force says it was rebuilt; lastShape keeps the key.
void setViewportCursor(QWidget* viewport, const QMap<int, QCursor>& cursors, int shape, int& lastShape,
                       bool force = false);
