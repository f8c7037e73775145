// Mask clipboard data from other programs: the stream container read, its "dmxmask.json" taken
// as a mask map, loaded into a small mask and rendered.
#include "FuzzSupport.h"

#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/MaskClipboard.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    QVariantMap mask;
    if (!readMaskClipboardData(bytes, &mask))
        return 0;
    EditorMaskContext context;
    context.setSize(QSize(32, 24));
    context.load(mask);
    QImage picture(32, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    QPainter painter(&picture);
    const QRectF whole(0, 0, 32, 24);
    context.renderMask(&painter, whole.size(), whole, whole);
    painter.end();
    // The map written back reads again.
    QVariantMap again;
    if (!readMaskClipboardData(maskClipboardData(context.toMap()), &again))
        abort();
    return 0;
}
