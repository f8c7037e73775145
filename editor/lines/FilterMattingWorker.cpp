/*
 * Hands the photo to the matting function and falls back to the unchanged photo when the matte is
 * null.
 */
#include "editor/lines/FilterMattingWorker.h"

#include "editor/lines/AlphaMatte.h"

#include <QImage>

FilterMattingWorker::FilterMattingWorker() = default;

QImage FilterMattingWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    const QImage matte = alphaMatte(image);
    return matte.isNull() ? image : matte;
}
