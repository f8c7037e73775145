// SVG shape outlines: the full reader and the quick scan over the same bytes, and the path data
// and transform readers over the text.
#include "FuzzSupport.h"

#include "editor/objects/SvgShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Room for the 30,000 nested groups (90 KB) that once overflowed the DOM parser.
    if (size > 128 * 1024)
        return 0;
    Fuzz::init();
    const QByteArray bytes = Fuzz::bytes(data, size);
    QPainterPath outline;
    SvgShape::readData(bytes, outline);
    SvgShape::scanData(bytes);
    const QString text = QString::fromUtf8(bytes);
    QPainterPath path;
    SvgShape::parsePathData(QStringRef(&text), path);
    SvgShape::parseTransform(text);
    return 0;
}
