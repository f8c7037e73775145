/*
 * Paints a tile by choosing a file, asking the loader for its image and scaling the result into
 * the target rectangle. A tile whose image is still null stays blank; the loader's loaded signal
 * is passed on as imageLoaded so that the list can paint it again. An empty path shows the
 * empty-item image, which is read once when set.
 */
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/graphics/PictureFile.h"

#include "common/widgets/CoImageLoader.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

CoImageListFileItemDelegate::CoImageListFileItemDelegate(const QStringList& suffixes, QObject* parent)
    : CoImageListItemDelegate(parent)
    , m_suffixes(suffixes)
    , m_loader(new CoImageLoader(this))
{
    connect(m_loader, &CoImageLoader::loaded, this, &CoImageListFileItemDelegate::onImageLoaded);
}

void CoImageListFileItemDelegate::setEmptyItemImage(const QString& path)
{
    m_emptyItemImage = PictureFile::read(path);
}

QImage CoImageListFileItemDelegate::loadImage(const QString& path, const QSize& size)
{
    return m_loader->load(path, size, m_aspectMode, true);
}

void CoImageListFileItemDelegate::setLoaderDelegate(CoImageLoaderDelegate* delegate)
{
    m_loader->setDelegate(delegate);
}

void CoImageListFileItemDelegate::onImageLoaded(QString filePath)
{
    emit imageLoaded(filePath);
}

void CoImageListFileItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                        const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(data);
    Q_UNUSED(selected);
    QImage image;
    if (filePath.isEmpty()) {
        image = m_emptyItemImage;
    } else if (m_suffixes.isEmpty()) {
        image = loadImage(filePath, pixelSize);
    } else {
        const int dot = filePath.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return;
        const QString stem = filePath.left(dot);
        // The first suffix whose file exists wins, so their order is the priority; if none exists
        // the image stays null and nothing is drawn.
        for (const QString& suffix : m_suffixes) {
            if (QFileInfo::exists(stem + suffix)) {
                image = loadImage(stem + suffix, pixelSize);
                break;
            }
        }
    }
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;

    // A 200x100 image in a 100x100 target gives factors 0.5 and 1.0: mode 0 stretches it to
    // 100x100, mode 1 fits it as 100x50, mode 2 covers with 200x100 and reaches beyond the target
    // on both sides.
    double sx = double(target.width()) / image.width();
    double sy = double(target.height()) / image.height();
    if (m_aspectMode == 1)
        sx = sy = std::min(sx, sy);
    else if (m_aspectMode == 2)
        sx = sy = std::max(sx, sy);
    // At least one pixel each way, or a very thin image would shrink to nothing.
    const QSizeF drawn(std::max(1.0, image.width() * sx), std::max(1.0, image.height() * sy));
    QRectF rect(QPointF(0, 0), drawn);
    rect.moveCenter(QRectF(target).center());
    painter->drawImage(rect, image);
}
