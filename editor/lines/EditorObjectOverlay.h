#pragma once

#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QVariantMap>

class QPainter;

// An object's overlay stack: an on/off flag, a mode (1 keeps the overlay on the object's body,
// 2 outside it, 0 unconfined) and the overlay entries keyed "overlay<N>", each in its stored
// form {"type", "path", "params"}.
class EditorObjectOverlay {
public:
    EditorObjectOverlay();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QVariantMap items() const { return m_items; }
    void setItems(const QVariantMap& items) { m_items = items; }

    // Keys "enabled", "type" and "items"; anything missing or of the wrong kind reads as off,
    // 0 and no entries.
    void load(const QVariant& value);
    QVariant save() const;

    // The entries over rect (normalized, in the painter's coordinates) for an object of that
    // reference size; nothing while the stack is off.
    void paint(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    // The same for a shadow silhouette.
    void paintInto(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;

private:
    bool m_enabled = false;
    int m_type = 0;
    QVariantMap m_items;
};
