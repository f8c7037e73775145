#include "editor/filter/JsonUtil.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

QVariant jsonValueToVariant(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return jsonObjectToVariantMap(value.toObject());
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue& element : array)
            list.append(jsonValueToVariant(element));
        return list;
    }
    default:
        return QVariant();
    }
}

QVariantMap jsonObjectToVariantMap(const QJsonObject& object)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), jsonValueToVariant(it.value()));
    return map;
}

QVariantMap readJsonFile(const QString& path)
{
    const QByteArray bytes = RegularFile::read(path, MaxJsonFileBytes, false);
    if (bytes.isNull())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return jsonObjectToVariantMap(document.object());
}
