/*
 * Keeps the map an object was loaded from and merges it back when saving.
 */
#include "editor/decor/EditorObjectStoredItem.h"

EditorObjectStoredItem::EditorObjectStoredItem(IMG::Holder* imageSource, QGraphicsItem* parent)
    : EditorObjectItem(parent)
    , m_imageSource(imageSource)
{
}

QImage EditorObjectStoredItem::titleImage(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An empty size gives a null image, which is returned unfilled.
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

QRectF EditorObjectStoredItem::contentBounds(const QRectF& rect, int) const
{
    return rect;
}

EditorObjectItem* EditorObjectStoredItem::cloneInto(EditorObjectStoredItem* copy) const
{
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    return copy;
}

void EditorObjectStoredItem::paintContent(QPainter*, const QRectF&, const QRectF&) {}

void EditorObjectStoredItem::saveProperties(QVariantMap& map, int mode) const
{
    // The base keys written before stay as the object has them now.
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        // In mode 2 the stored anchorRefRect must not return through this merge.
        if (mode == 2 && it.key() == QLatin1String("anchorRefRect"))
            continue;
        if (!map.contains(it.key()))
            map.insert(it.key(), it.value());
    }
}

void EditorObjectStoredItem::loadProperties(const QVariantMap& map, int)
{
    m_stored = map;
    // Without this, saveProperties could put an old type back into a map that lacks one.
    m_stored.remove(QStringLiteral("objectType"));
}
