// JSON data files read into plain variant maps: any bytes give the document's object or, for
// anything else, an empty map.
#include "FuzzSupport.h"

#include "editor/filter/JsonUtil.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString path = Fuzz::writeFile(QStringLiteral("data.json"), bytes);
    const QVariantMap map = readJsonFile(path);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject() && !map.isEmpty())
        abort();
    if (document.isObject() && map != jsonObjectToVariantMap(document.object()))
        abort();
    return 0;
}
