/*
 * Stores the last image set and signals every set, equal or not.
 */
#include "image/Holder.h"

namespace IMG {

Holder::Holder(QObject* parent)
    : QObject(parent)
{
}

QImage Holder::image() const
{
    return m_image;
}

QRectF Holder::imageRect() const
{
    const int w = m_image.width();
    const int h = m_image.height();
    // Integer halves: a width of 5 starts at -2.
    return QRectF(-(w / 2), -(h / 2), w, h);
}

void Holder::setImage(QImage image)
{
    m_image = image;
    emit imageChanged();
}

} // namespace IMG
