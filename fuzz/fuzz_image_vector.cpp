// Vector content of image objects: the first byte picks SVG bytes (plain or gzip-compressed, bit
// 0), placeable Windows metafile bytes (bit 1: header and record checks, conversion to SVG) or
// enhanced-metafile bytes (header checks, conversion to SVG); the content is then drawn small.
#include "FuzzSupport.h"

#include "editor/objects/EditorObjectImageVector.h"
#include "image/metafile/EmfToSvg.h"
#include "image/metafile/WmfToSvg.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Room for a drawing of 30,000 nested groups (90 KB) after the selector byte.
    if (size < 1 || size > 128 * 1024)
        return 0;
    Fuzz::init();
    const QByteArray bytes = Fuzz::bytes(data + 1, size - 1);
    EditorObjectImageVector vector;
    EditorObjectImageVector::isSvgData(bytes);
    EditorObjectImageVector::isEmfData(bytes);
    EditorObjectImageVector::isWmfData(bytes);
    QSizeF natural;
    if (data[0] & 1) {
        natural = vector.loadSvg(bytes);
    } else if (data[0] & 2) {
        IMG::WmfToSvg::checkedBounds(bytes);
        natural = vector.loadSvg(IMG::WmfToSvg::convert(bytes));
    } else {
        IMG::EmfToSvg::checkedBounds(bytes);
        natural = vector.loadEmf(bytes);
    }
    if (natural.isEmpty())
        return 0;
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    vector.render(&painter, QRectF());
    vector.render(&painter, QRectF(4, 4, 16, 8));
    return 0;
}
