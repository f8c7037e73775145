/*
 * Shows the chosen texture's thumbnail on the button and opens the texture popup on a click. The
 * popup is filled from the button's values and reports back to onTextureChanged, which stores them
 * and passes the change on. The thumbnail is read again for a new texture or a resize, not for a
 * mere slider change.
 */
#include "common/pickers/CoTextureButton.h"
#include "common/graphics/PictureFile.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoTextureButtonPrivate.h"
#include "common/widgets/IconTools.h"
#include "common/shell/Themes.h"

#include <QPainter>

CoTextureButton::CoTextureButton(QWidget* parent)
    : CoBrushItemButton(parent)
{
    connect(this, &CoTextureButton::clicked, this, &CoTextureButton::onButtonClicked);
}

CoTextureButton::~CoTextureButton() = default;

void CoTextureButton::setTexture(const QString& path)
{
    m_texture = path;
    updateImage();
}

void CoTextureButton::resizeEvent(QResizeEvent* event)
{
    CoBrushItemButton::resizeEvent(event);
    updateImage();
}

void CoTextureButton::updateImage()
{
    const QString file = CoBrush::textureFile(m_texture);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    // The thumbnail lies beside the texture: "oak.jpg" is shown from "oak-t.png". Without a dot
    // the image is null and drawContent leaves just the transparency pattern.
    m_faceImage = dot < 0 ? QImage() : PictureFile::read(file.left(dot) + QLatin1String("-t.png"));
    update();
}

void CoTextureButton::drawContent(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QBrush(transparencyPatternPixmap()));
    if (m_faceImage.isNull())
        return;
    // A square of the longer side covers the whole rect and the clip cuts the rest: 40 by 24 gets
    // a 40 square, losing 8 above and below.
    const double side = qMax(rect.width(), rect.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(rect.center());
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(square, m_faceImage);
    painter->restore();
}

void CoTextureButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new CoTextureButtonPrivate::Popup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->loadTextures(CoBrush::texturePath());
    popup->setTracking(m_tracking);
    popup->setTexture(m_texture, m_scale, m_offset, m_angle, m_hue, m_saturation);
    // Connected after setTexture, so nothing emitted while the popup is being filled reaches the
    // button.
    connect(popup, &CoTextureButtonPrivate::Popup::textureChanged, this, &CoTextureButton::onTextureChanged);
    popup->show();
    // The receiver falls back to the default texture for the empty path.
    if (m_tracking && m_texture.isEmpty())
        emit textureChanged(m_texture);
}

void CoTextureButton::onTextureChanged(QString texture, double scale, QPoint offset, int angle, int hue,
                                       int saturation)
{
    // A report that changes nothing ends here without a signal.
    if (texture == m_texture && scale == m_scale && offset == m_offset && angle == m_angle && hue == m_hue
        && saturation == m_saturation)
        return;
    const bool newTexture = texture != m_texture;
    m_texture = texture;
    m_scale = scale;
    m_offset = offset;
    m_angle = angle;
    m_hue = hue;
    m_saturation = saturation;
    if (newTexture)
        updateImage();
    // Comes last because the signal carries only the path; the other values must already be stored
    // when receivers read them.
    emit textureChanged(m_texture);
}
