// The typed JSON reader: parameter maps whose values carry their types, read and written back.
#include "FuzzSupport.h"
#include "VariantWalk.h"

#include "editor/json/JsonConverter.h"

#include <QImage>

namespace {

// Answers every resource reference with a small value, as the project reader does for the
// entries it holds.
class Resources : public JsonConverter::ResourceHandler {
public:
    bool writeResource(const QVariant& value, QString& tag, QVariant& reference) override
    {
        tag = value.userType() == QMetaType::QImage ? QStringLiteral("image")
                                                    : QStringLiteral("bytearray");
        reference = QStringLiteral("r%1").arg(++m_count);
        return true;
    }
    bool readResource(const QVariant& reference, const QString& tag, QVariant& value) override
    {
        if (tag == QLatin1String("image"))
            value = QImage(2, 2, QImage::Format_ARGB32);
        else
            value = reference.toString().toUtf8();
        return true;
    }

private:
    int m_count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The input is the whole JSON text; an odd length reads it without a resource handler.
    Resources resources;
    JsonConverter::ResourceHandler* handler = (size & 1) ? nullptr : &resources;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVariantMap map = JsonConverter::fromJsonString(text, handler);
    Fuzz::walk(map);
    // What was read writes back and reads again.
    const QString written = JsonConverter::toJsonString(map, QJsonDocument::Compact, &resources);
    const QVariantMap again = JsonConverter::fromJsonString(written, &resources);
    Fuzz::walk(again);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().userType() == qMetaTypeId<QGradient>())
            (void)gradientToVariant(it.value().value<QGradient>());
    }
    return 0;
}
