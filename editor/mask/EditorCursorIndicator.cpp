/*
 * Loads a theme picture once, at construction, and draws it into a box of fixed logical size, so a
 * high-resolution variant adds detail without growing.
 */
#include "editor/mask/EditorCursorIndicator.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QPainter>

namespace {

QString fileNameOf(const QString& name)
{
    return name.endsWith(QLatin1String(".png")) ? name : name + QStringLiteral(".png");
}

} // namespace

EditorCursorIndicator::EditorCursorIndicator(const QString& name, QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    const QString file = fileNameOf(name);
    // The plain file gives the logical size; the high-resolution variant the pixels.
    m_size = ResourcePicture::image(themeFilePath(file)).size();
    m_image = ResourcePicture::image(themeImagePath(file));
    // Without a plain file the size comes from the other picture: 64 x 64 pixels at ratio 2 give
    // 32 x 32. With neither, the size is 0 x 0 and paint() draws nothing.
    if (!m_size.isValid() || m_size.isEmpty())
        m_size = m_image.isNull() ? QSize(0, 0) : m_image.size() / qMax(1.0, m_image.devicePixelRatio());
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
}

QRectF EditorCursorIndicator::boundingRect() const
{
    // The item's position is the bottom-left corner of this box, as y grows downwards.
    return QRectF(0, -m_size.height(), m_size.width(), m_size.height());
}

void EditorCursorIndicator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_image.isNull() || m_size.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(boundingRect(), m_image);
    painter->restore();
}
