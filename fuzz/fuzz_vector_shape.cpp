// Composite shape files: the JSON file and its two SVG parts, loaded and fitted as the shape
// object does; the first byte picks which of the three files the rest of the input becomes.
#include "FuzzSupport.h"

#include "editor/objects/VectorShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    Fuzz::init();
    const uint8_t selector = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QByteArray part("<svg><rect x=\"0\" y=\"0\" width=\"10\" height=\"20\"/></svg>");
    const QByteArray composite(
            "{\"type\": \"left-right\", \"spacing\": 0.5, \"left\": {\"file\": \"l.svg\"},"
            " \"right\": {\"file\": \"r.svg\", \"transform\": \"mirror\"}}");
    const QString path = Fuzz::writeFile(QStringLiteral("shape.csvg"), selector % 3 == 0 ? bytes : composite);
    Fuzz::writeFile(QStringLiteral("l.svg"), selector % 3 == 1 ? bytes : part);
    Fuzz::writeFile(QStringLiteral("r.svg"), selector % 3 == 2 ? bytes : part);
    VectorShape shape;
    shape.load(path);
    shape.pathInRect(QRectF(0, 0, 200, 20));
    shape.pathInRect(QRectF(0, 0, 5, 20));
    VectorShape restored;
    restored.restoreState(QString::fromUtf8(bytes));
    restored.applyTransform(QTransform::fromScale(-1, 1));
    restored.saveState();
    return 0;
}
