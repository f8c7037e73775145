/*
 * Opens a popup to choose an image and its placement, and keeps the result. A click hands the
 * stored values to a new popup, whose imageChanged signal comes back to onImageChanged(), which
 * stores them, tells the owner and repaints. The face shows only the image and its draw type, not
 * the scale, offset, angle or colour shifts.
 */
#include "common/pickers/CoImageButton.h"

#include "common/pickers/CoImageButtonPrivate.h"
#include "common/widgets/IconTools.h"

#include <QPainter>

CoImageButton::CoImageButton(QWidget* parent)
    : CoBrushItemButton(parent)
{
    registerImageReferenceMetaType();
    connect(this, &QAbstractButton::clicked, this, &CoImageButton::onButtonClicked);
}

void CoImageButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new CoImageButtonPrivate::Popup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->setTracking(m_tracking);
    popup->setImage(m_image, m_drawType, m_scale, m_offset, m_angle, m_hue, m_saturation);
    connect(popup, &CoImageButtonPrivate::Popup::imageChanged, this, &CoImageButton::onImageChanged);
    popup->show();
    // With tracking on, owners are told once on opening, before anything has changed.
    if (m_tracking)
        emit imageChanged();
}

void CoImageButton::onImageChanged(CoReference<CoImageStringKey> image, int drawType, double scale, QPoint offset,
                                   int angle, int hue, int saturation)
{
    // Reports that alter nothing end here, so owners get no repeated signal. New values are stored
    // before emitting because the signal carries none and slots have to read the getters.
    if (image == m_image && drawType == m_drawType && scale == m_scale && offset == m_offset && angle == m_angle &&
        hue == m_hue && saturation == m_saturation)
        return;
    m_image = image;
    m_drawType = drawType;
    m_scale = scale;
    m_offset = offset;
    m_angle = angle;
    m_hue = hue;
    m_saturation = saturation;
    emit imageChanged();
    update();
}

void CoImageButton::drawContent(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(239, 239, 239));
    const QImage image = m_image.image();
    if (image.isNull())
        return;
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_drawType == Fill) {
        // Fill covers the face keeping the aspect ratio; stretch spans it.
        const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // A 200x100 image on a 50x50 face becomes 100x50; centring it leaves 25 units over on
        // either side for the clip to cut.
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(rect.center());
        painter->drawImage(target, image);
    } else {
        painter->drawImage(rect, image);
    }
    painter->restore();
}
