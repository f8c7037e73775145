#include "editor/film/EditorFilmBokehShapeButton.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/IconTools.h"
#include "editor/film/EditorFilmBokehShapeListPopup.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

EditorFilmBokehShapeButton::EditorFilmBokehShapeButton(QWidget* parent)
    : CoAbstractButton(parent)
{
    setMinimumSize(32, 24);
    m_filePath = shapeRoot() + QStringLiteral("/free/bshape_t-001-circle.png");
    m_thumbnail = loadThumbnail(m_filePath);
    connect(this, &QAbstractButton::clicked, this, &EditorFilmBokehShapeButton::onButtonClicked);
}

QString EditorFilmBokehShapeButton::shapeRoot()
{
    return toResourceUrl(QStringLiteral(":/res/filter/bshape"));
}

void EditorFilmBokehShapeButton::setFilePath(const QString& path)
{
    m_filePath = path;
    m_thumbnail = loadThumbnail(path);
    update();
}

QStringList EditorFilmBokehShapeButton::shapeSet() const
{
    const QFileInfo info(m_filePath);
    const QString folder = info.path();
    QString base = info.completeBaseName();
    base.replace(QStringLiteral("bshape_t"), QStringLiteral("bshape"));
    const QString suffix = m_filePath.mid(m_filePath.lastIndexOf(QLatin1Char('.')) + 1);
    QStringList set{m_filePath};
    for (const char* number : {"-001.", "-002.", "-003."})
        set.append(folder + QLatin1Char('/') + base + QLatin1String(number) + suffix);
    return set;
}

QImage EditorFilmBokehShapeButton::loadThumbnail(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return QImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() > 48)
        image = image.scaled(image.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void EditorFilmBokehShapeButton::onButtonClicked()
{
    clearHoverState(this);
    auto* popup = new EditorFilmBokehShapeListPopup(window());
    popup->listWidget()->setCurrentFilePath(m_filePath);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setLivePreview(m_livePreview);
    connect(popup, &EditorFilmBokehShapeListPopup::fileSelected, this, &EditorFilmBokehShapeButton::onFileSelected);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void EditorFilmBokehShapeButton::onFileSelected(QString filePath)
{
    setFilePath(filePath);
    emit fileSelected(filePath);
}

void EditorFilmBokehShapeButton::drawContent(QPainter* painter, const QRectF& rect)
{
    const QColor frame = palette().color(QPalette::Button);
    painter->setPen(frame);
    painter->setBrush(frame);
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_filePath.isEmpty() || m_thumbnail.isNull())
        return;
    const QRectF target = rect.adjusted(3, 3, -3, -3);
    const double scale = std::min(target.width() / m_thumbnail.width(), target.height() / m_thumbnail.height());
    const QSizeF size(std::max(1.0, m_thumbnail.width() * scale), std::max(1.0, m_thumbnail.height() * scale));
    QRectF drawn(QPointF(), size);
    drawn.moveCenter(target.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(drawn, m_thumbnail);
    painter->restore();
}
