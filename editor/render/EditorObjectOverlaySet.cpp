#include "editor/render/EditorObjectOverlaySet.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QHash>
#include <QPainter>

EditorObjectOverlaySet::EditorObjectOverlaySet() = default;

QString EditorObjectOverlaySet::overlayKey(int n)
{
    return QStringLiteral("overlay") + QString::number(n);
}

void EditorObjectOverlaySet::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    m_enabled = map.value(QStringLiteral("enabled")).toBool();
    m_type = map.value(QStringLiteral("type")).toInt();
    m_items.clear();
    const QVariantMap items = map.value(QStringLiteral("items")).toMap();
    // An entry stored empty still becomes an overlay with its defaults: the key was saved, so
    // the slot was in use.
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        m_items[it.key()].fromVariant(it.value());
}

QVariant EditorObjectOverlaySet::toVariant() const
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

void EditorObjectOverlaySet::drawForeground(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!m_enabled || !painter)
        return;
    // A mirrored object hands its rectangle as stored; the overlays fill the box it covers.
    const QRectF target = rect.normalized();
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        it.value().paintForeground(painter, referenceSize, target);
}

void EditorObjectOverlaySet::drawBackground(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!m_enabled || !painter)
        return;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        it.value().paintBackground(painter, referenceSize, rect);
}

namespace {

// Every empty button of every panel shows the theme's same picture at the same few sizes.
QImage noneButtonImage(const QSize& size)
{
    using Key = QPair<QString, QPair<int, int>>;
    static QHash<Key, QImage> scaled;
    const QString path = themeImagePath(QStringLiteral("overlay_none.png"));
    const Key key(path, qMakePair(size.width(), size.height()));
    auto it = scaled.constFind(key);
    if (it == scaled.constEnd()) {
        QImage image = ResourcePicture::image(path);
        if (!image.isNull())
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = scaled.insert(key, image);
    }
    return *it;
}

} // namespace

QImage EditorObjectOverlaySet::buttonImage(const QString& key, const QSize& size) const
{
    QImage image;
    const auto found = m_items.constFind(key);
    if (found != m_items.constEnd()) {
        // The preview fills the overlay's scale cache, so it is asked of a copy.
        EditorObjectOverlay overlay = found.value();
        image = overlay.previewImage(size);
    }
    if (image.isNull())
        image = noneButtonImage(size);
    return image;
}
