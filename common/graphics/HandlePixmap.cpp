/*
 * Loads themed handle pictures and draws them centred on a point. graphicsHandlePixmap() settles
 * the pixel ratio and the logical size once, and the drawing and hit-size functions rely on that
 * size alone.
 */
#include "common/graphics/HandlePixmap.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const char* handleImageName(int type)
{
    switch (type) {
    case 1:
        return "common_handle_small02.png";
    case 2:
        return "common_handle_small_gray.png";
    case 3:
        return "common_handle_small_Red.png";
    case 4:
        return "common_handle_big.png";
    case 5:
        return "common_handle_big_gray.png";
    case 6:
        return "common_handle_move.png";
    default:
        return "common_handle_small.png";
    }
}

// A double-resolution variant ("name@2x.png") is drawn at its logical size.
double pixelRatioOfName(const QString& path)
{
    static const QRegularExpression suffix(QStringLiteral("@(\\d)x\\.[^./]+$"));
    const QRegularExpressionMatch m = suffix.match(path);
    return m.hasMatch() ? std::max(1, m.captured(1).toInt()) : 1.0;
}

} // namespace

HandlePixmap graphicsHandlePixmap(int type)
{
    const QString path = themeImagePath(QString::fromLatin1(handleImageName(type)));
    HandlePixmap handle;
    handle.pixmap = ResourcePicture::pixmap(path);
    // The size stays at QSize's default of -1 x -1, so such a handle has extent -1 and radius 0
    // and is not drawn.
    if (handle.pixmap.isNull())
        return handle;
    // A ratio the loader has already set wins over the file name.
    if (handle.pixmap.devicePixelRatio() == 1.0)
        handle.pixmap.setDevicePixelRatio(pixelRatioOfName(path));
    const double ratio = handle.pixmap.devicePixelRatio();
    // A picture 24 pixels wide at ratio 2 has a logical width of 12.
    handle.size = QSize(int(std::lround(handle.pixmap.width() / ratio)), int(std::lround(handle.pixmap.height() / ratio)));
    return handle;
}

void drawHandlePixmap(const HandlePixmap& handle, QPainter* painter, const QPointF& centre, double scale)
{
    drawHandlePixmap(handle, painter, centre.x(), centre.y(), scale);
}

void drawHandlePixmap(const HandlePixmap& handle, QPainter* painter, double x, double y, double scale)
{
    if (!painter || handle.pixmap.isNull())
        return;
    const double w = handle.size.width() * scale;
    const double h = handle.size.height() * scale;
    // A width of 7 centred on x = 10 starts at 6.5, cut to 6; the size itself is not rounded.
    const QRectF target(int(x - w / 2), int(y - h / 2), w, h);
    painter->drawPixmap(target, handle.pixmap, QRectF(handle.pixmap.rect()));
}

int handleRadius(const HandlePixmap& handle)
{
    // Whole-number division: an extent of 13 gives 6.
    return handleExtent(handle) / 2;
}

int handleExtent(const HandlePixmap& handle)
{
    return std::max(handle.size.width(), handle.size.height());
}
