#include "editor/film/EditorFilmLightShapeButton.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/IconTools.h"
#include "editor/film/EditorFilmLightShapeListPopup.h"

#include <QPainter>

#include <algorithm>

EditorFilmLightShapeButton::EditorFilmLightShapeButton(QWidget* parent)
    : CoAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(32, 24);
    m_filePath = shapeRoot() + QStringLiteral("/free/shape-101.png");
    m_thumbnail = loadThumbnail(m_filePath);
    connect(this, &QAbstractButton::clicked, this, &EditorFilmLightShapeButton::onButtonClicked);
}

QString EditorFilmLightShapeButton::shapeRoot()
{
    return toResourceUrl(QStringLiteral(":/res/filter/lightshape"));
}

void EditorFilmLightShapeButton::setFilePath(const QString& path)
{
    m_filePath = path;
    m_thumbnail = loadThumbnail(path);
    update();
}

QImage EditorFilmLightShapeButton::loadThumbnail(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return QImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() > 48)
        image = image.scaled(image.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void EditorFilmLightShapeButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new EditorFilmLightShapeListPopup(window());
    popup->listWidget()->setCurrentFilePath(m_filePath);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setLivePreview(m_livePreview);
    connect(popup, &EditorFilmLightShapeListPopup::fileSelected, this, &EditorFilmLightShapeButton::onFileSelected);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void EditorFilmLightShapeButton::onFileSelected(QString filePath)
{
    setFilePath(filePath);
    emit fileSelected(filePath);
}

void EditorFilmLightShapeButton::drawContent(QPainter* painter, const QRectF& rect)
{
    const QColor frame = palette().color(QPalette::Button);
    painter->setPen(frame);
    painter->setBrush(frame);
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_filePath.isEmpty() || m_thumbnail.isNull())
        return;
    const QRectF target = rect.adjusted(1, 1, -1, -1);
    const double scale = std::min(target.width() / m_thumbnail.width(), target.height() / m_thumbnail.height());
    const QSizeF size(std::max(1.0, m_thumbnail.width() * scale), std::max(1.0, m_thumbnail.height() * scale));
    QRectF drawn(QPointF(), size);
    drawn.moveCenter(target.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(drawn, m_thumbnail);
    painter->restore();
}
