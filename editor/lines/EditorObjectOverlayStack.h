#pragma once

#include "editor/lines/EditorObjectOverlay.h"

#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

class QPainter;
class QSize;

// An object's overlay stack: an on/off flag, a mode (1 keeps the overlays on the object's body,
// 2 outside it, 0 unconfined) and the overlays keyed "overlay<N>", painted in key order.
class EditorObjectOverlayStack {
public:
    EditorObjectOverlayStack();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const QMap<QString, EditorObjectOverlay>& items() const { return m_items; }
    // The overlay under the key; a default one ("mask", no file) is added when absent.
    EditorObjectOverlay& item(const QString& key) { return m_items[key]; }

    // Keys "enabled", "type" and "items" (each entry in the overlay's variant form); anything
    // missing or of the wrong kind reads as off, 0 and no entries.
    void load(const QVariant& value);
    QVariant save() const;

    // The overlays over rect (normalized, in the painter's coordinates) for an object of that
    // reference size; nothing while the stack is off.
    void paint(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    // Their cut-outs, for a shadow silhouette.
    void paintInto(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;

private:
    bool m_enabled = false;
    int m_type = 0;
    QMap<QString, EditorObjectOverlay> m_items;
};

// "overlay" followed by n: the key of the object parameter frame's overlay slot n.
QString overlaySlotName(int n);
// The slot's overlay drawn at size, or the theme's "overlay_none.png" scaled to it when the stack
// holds no such slot or it draws nothing.
QImage overlayThumbnail(const EditorObjectOverlayStack& stack, const QString& slotName, const QSize& size);
