/*
 * Produces the image for one request, through the delegate if one is set and otherwise with
 * readImage, which renders SVG files at the final size and reads and scales the rest. Either
 * branch of readImage returns premultiplied ARGB, or a null image on failure.
 */
#include "common/widgets/CoImageLoaderWorker.h"

#include "common/widgets/CoImageLoaderDelegate.h"
#include "common/graphics/PictureFile.h"
#include "common/graphics/SvgGuard.h"
#include "common/math/Geometry.h"

#include <QPainter>
#include <QSvgRenderer>

CoImageLoaderWorker::CoImageLoaderWorker(QObject* parent) : QObject(parent) {}

CoImageLoaderWorker::~CoImageLoaderWorker()
{
    delete m_delegate;
}

void CoImageLoaderWorker::setDelegate(CoImageLoaderDelegate* delegate)
{
    // Without this check, setting the same delegate again would delete it and keep the dangling
    // pointer.
    if (delegate == m_delegate)
        return;
    delete m_delegate;
    m_delegate = delegate;
}

QImage CoImageLoaderWorker::readImage(const QString& path, const QSize& size, int aspectMode)
{
    const auto mode = static_cast<Qt::AspectRatioMode>(aspectMode);
    const bool keepAspect = aspectMode == Qt::KeepAspectRatio || aspectMode == Qt::KeepAspectRatioByExpanding;
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer;
        if (!SvgGuard::loadFile(renderer, path))
            return QImage();
        if (keepAspect) {
            if (!usableViewBox(renderer.viewBoxF()))
                return QImage();
            // The result may differ from the requested size: a 200 x 100 view box asked for at 100
            // x 100 gives 100 x 50, or 200 x 100 when expanding.
            const QSize target = QSizeF(renderer.viewBoxF().size()).scaled(QSizeF(size), mode).toSize();
            // Rounding can remove a side: 1000 x 1 fitted into 100 x 100 gives a height of 0.1,
            // hence 0.
            if (target.isEmpty())
                return QImage();
            QImage image(target, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels; zero makes them transparent.
            image.fill(0);
            QPainter painter(&image);
            painter.setClipRect(0, 0, target.width(), target.height());
            renderer.render(&painter, QRectF(0, 0, target.width(), target.height()));
            return image;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }

    QImage image = PictureFile::read(path);
    if (image.isNull())
        return QImage();
    if (keepAspect) {
        const QSize target = QSizeF(image.size()).scaled(QSizeF(size), mode).toSize();
        // target already has the picture's proportions, also when expanding, so KeepAspectRatio
        // fits within it and changes no more than rounding.
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A null image is emitted too, since the loader sends its next request only after an answer.
void CoImageLoaderWorker::process(QString path, QSize size, int aspectMode)
{
    QImage image = m_delegate ? m_delegate->image(path, size, aspectMode) : readImage(path, size, aspectMode);
    // The requested size, not the image's, so the result matches the cache key.
    emit loaded(path, image, size, aspectMode);
}
