// A gradient shape's parameter map from outside (projects, the clipboard): typed JSON bytes read
// into a map, turned into the shape brush at a target size and loaded onto a rubber band, which
// then paints and writes the map back.
#include "FuzzSupport.h"

#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/json/JsonConverter.h"

#include <QImage>
#include <QPainter>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The first byte picks the target size and whether the band's own rectangle is empty.
    const uint8_t selector = Fuzz::takeByte(data, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVariantMap map = JsonConverter::fromJsonString(text, nullptr);
    const QSizeF target(1 + (selector & 15) * 7, 1 + ((selector >> 4) & 7) * 5);
    QBrush brush;
    if (EditorGradientRubberBand::shapeBrush(map, target, &brush)) {
        QImage picture(target.toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), brush);
    }
    EditorGradientRubberBand band;
    if (!(selector & 0x80))
        band.setRect(QRectF(-50, -30, 100, 60));
    band.setParameters(map);
    // What the band keeps is always a finite geometry.
    if (!std::isfinite(band.pos().x()) || !std::isfinite(band.pos().y()) || !std::isfinite(band.rotation()) ||
        !std::isfinite(band.linearInner()) || !std::isfinite(band.reflectedOuter()) ||
        !std::isfinite(band.innerSize().x()) || !std::isfinite(band.outerSize().y()))
        abort();
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.translate(16, 16);
        band.refresh();
        band.paint(&painter, nullptr, nullptr);
    }
    QBrush again;
    (void)EditorGradientRubberBand::shapeBrush(band.parameters(), QSizeF(40, 20), &again);
    return 0;
}
