/*
 * Lets filters draw text with the context's own pen, brush and font, leaving the painter's state
 * as it was, and by default accepts the QPainter context alone.
 */
#include "browser/player/media/VideoFilter.h"

#include <QPainter>

void VideoFilterContext::drawPlainText(const QRect& area, int flags, const QString& text)
{
    if (!painter || text.isEmpty())
        return;
    painter->save();
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setFont(font);
    painter->drawText(area, flags, text);
    painter->restore();
}

VideoFilter::VideoFilter(QObject* parent)
    : QObject(parent)
{
}

bool VideoFilter::isSupported(int contextType) const
{
    return contextType == VideoFilterContext::QtPainter;
}
