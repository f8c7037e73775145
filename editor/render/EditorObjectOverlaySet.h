#pragma once

#include "editor/render/EditorObjectOverlay.h"

#include <QImage>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

class QPainter;
class QSize;

// An object's overlays: an on/off flag, a composition type (1 keeps the overlays on the object's
// body, 2 outside it, 0 unconfined) and the overlays keyed "overlay<N>", painted in key order.
class EditorObjectOverlaySet {
public:
    EditorObjectOverlaySet();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const QMap<QString, EditorObjectOverlay>& items() const { return m_items; }

    // "overlay" followed by n: the key of the object panels' overlay button n.
    static QString overlayKey(int n);
    // The overlay under the key; a default one ("mask", no file) is inserted when absent.
    EditorObjectOverlay& item(const QString& key) { return m_items[key]; }
    // The overlay's preview at size, or the theme's "overlay_none.png" scaled to it when the set
    // holds no such overlay or it has no preview.
    QImage buttonImage(const QString& key, const QSize& size) const;

    // The overlays over rect (normalised here, so mirrored objects keep them) for an object of
    // that reference size; nothing while the set is off.
    void drawForeground(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    // The overlays' background layers (their cut-outs) with rect as given; the object draws them
    // into the style layers it puts behind its content.
    void drawBackground(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;

    // Keys "enabled", "type" and "items" (each entry in the overlay's variant form).
    QVariant toVariant() const;
    // Replaces the whole set; anything missing or of the wrong kind reads as off, 0 and no entries.
    void fromVariant(const QVariant& value);

private:
    bool m_enabled = false;
    int m_type = 0;
    QMap<QString, EditorObjectOverlay> m_items;
};
