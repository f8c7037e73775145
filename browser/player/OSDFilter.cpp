/*
 * Draws one line of green text over the video while its owner keeps visible set, and accepts only
 * the painter and X11 kinds of context.
 */
#include "browser/player/OSDFilter.h"

OSDFilter::OSDFilter(QObject* parent)
    : VideoFilter(parent)
{
    context()->pen = QPen(Qt::green);
    context()->brush = QBrush(Qt::green, Qt::SolidPattern);
}

bool OSDFilter::isSupported(int contextType) const
{
    return contextType == VideoFilterContext::QtPainter || contextType == VideoFilterContext::X11;
}

void OSDFilter::process(const MediaStatistics*, const QImage*)
{
    if (!visible)
        return;
    VideoFilterContext* ctx = context();
    ctx->drawPlainText(ctx->rect, 0x84, text);
}
