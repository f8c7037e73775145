/*
 * Keeps an object's overlays in a map sorted by slot key, and reads, writes and paints them by
 * walking that map and handing each entry to its EditorObjectOverlay. The on/off flag is checked
 * once here, before any overlay is asked to paint. The free functions at the end name a slot and
 * make its thumbnail, falling back on a cached theme picture.
 */
#include "editor/lines/EditorObjectOverlayStack.h"

#include "common/shell/Themes.h"

#include <QHash>
#include <QPainter>

EditorObjectOverlayStack::EditorObjectOverlayStack() = default;

void EditorObjectOverlayStack::load(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    m_enabled = map.value(QStringLiteral("enabled")).toBool();
    m_type = map.value(QStringLiteral("type")).toInt();
    m_items.clear();
    const QVariantMap items = map.value(QStringLiteral("items")).toMap();
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // Only entries in their stored form are kept; anything else could not be drawn.
        if (!it.value().canConvert<QVariantMap>() || it.value().toMap().isEmpty())
            continue;
        // operator[] adds a default overlay under the key, which is then filled in place.
        m_items[it.key()].fromVariant(it.value());
    }
}

QVariant EditorObjectOverlayStack::save() const
{
    QVariantMap items;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        items.insert(it.key(), it.value().toVariant());
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), m_enabled);
    map.insert(QStringLiteral("type"), m_type);
    map.insert(QStringLiteral("items"), items);
    return map;
}

void EditorObjectOverlayStack::paint(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!m_enabled || !painter || !rect.isValid())
        return;
    // QMap sorts its keys as text, so "overlay10" is painted before "overlay2".
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        it.value().paint(painter, referenceSize, rect);
}

void EditorObjectOverlayStack::paintInto(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!m_enabled || !painter || !rect.isValid())
        return;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        it.value().paintCutOut(painter, referenceSize, rect);
}

namespace {

// Every empty slot of every panel shows the theme's same picture at the same few sizes.
QImage noneThumbnail(const QSize& size)
{
    using Key = QPair<QString, QPair<int, int>>;
    // The path is part of the key, so a theme with another picture path gets entries of its own. A
    // picture that fails to load is kept as a null image and not read again.
    static QHash<Key, QImage> scaled;
    const QString path = themeImagePath(QStringLiteral("overlay_none.png"));
    const Key key(path, qMakePair(size.width(), size.height()));
    auto it = scaled.constFind(key);
    if (it == scaled.constEnd()) {
        QImage image(path);
        if (!image.isNull())
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = scaled.insert(key, image);
    }
    return *it;
}

} // namespace

QString overlaySlotName(int n)
{
    return QStringLiteral("overlay") + QString::number(n);
}

QImage overlayThumbnail(const EditorObjectOverlayStack& stack, const QString& slotName, const QSize& size)
{
    QImage image;
    // constFind leaves the stack as it is, where item() would add the missing slot.
    const auto found = stack.items().constFind(slotName);
    if (found != stack.items().constEnd()) {
        EditorObjectOverlay overlay = found.value();
        image = overlay.thumbnail(size);
    }
    // Covers both an absent slot and an overlay whose own thumbnail is null.
    if (image.isNull())
        image = noneThumbnail(size);
    return image;
}
