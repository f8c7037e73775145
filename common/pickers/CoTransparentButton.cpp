/*
 * Paints one theme picture stretched over the content rect of a button at least 24 by 24 in size.
 */
#include "common/pickers/CoTransparentButton.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QPainter>

CoTransparentButton::CoTransparentButton(QWidget* parent)
    : CoBrushItemButton(parent)
{
    setMinimumSize(24, 24);
}

QSize CoTransparentButton::sizeHint() const
{
    return QSize(24, 24);
}

void CoTransparentButton::drawContent(QPainter* painter, const QRectF& rect)
{
    // Loaded at the first paint and kept for later ones.
    if (m_image.isNull())
        m_image = ResourcePicture::pixmap(themeImagePath(QStringLiteral("common_transparent_nor.png")));
    painter->drawPixmap(rect, m_image, QRectF(m_image.rect()));
}
