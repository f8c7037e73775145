/*
 * Moves an on/off flag, a mode and a map of overlay entries between the members and one QVariant
 * map. load and save use the same three keys, so what save returns can be handed back to load.
 */
#include "editor/lines/EditorObjectOverlay.h"

#include <QPainter>

EditorObjectOverlay::EditorObjectOverlay() = default;

void EditorObjectOverlay::load(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    m_enabled = map.value(QStringLiteral("enabled")).toBool();
    m_type = map.value(QStringLiteral("type")).toInt();
    // Cleared first, so a load replaces the earlier entries instead of merging with them; a value
    // that is not a map leaves no entries.
    m_items.clear();
    const QVariantMap items = map.value(QStringLiteral("items")).toMap();
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // Only entries in their stored form are kept; anything else could not be drawn.
        if (it.value().canConvert<QVariantMap>() && !it.value().toMap().isEmpty())
            m_items.insert(it.key(), it.value().toMap());
    }
}

QVariant EditorObjectOverlay::save() const
{
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), m_enabled);
    map.insert(QStringLiteral("type"), m_type);
    map.insert(QStringLiteral("items"), m_items);
    return map;
}

void EditorObjectOverlay::paint(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!m_enabled || !painter || m_items.isEmpty() || !rect.isValid())
        return;
    Q_UNUSED(referenceSize)
}

void EditorObjectOverlay::paintInto(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    paint(painter, referenceSize, rect);
}
