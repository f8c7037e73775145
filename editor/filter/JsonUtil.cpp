/*
 * Turns a JSON file into nested variant maps and lists. The bytes pass a size-capped read, a parse
 * and a check for a top-level object; the first step to fail returns an empty map. The two
 * converters then call each other down the tree.
 */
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
    // Null lands here; a null member still keeps its key in the map, so contains() tells it from
    // an absent one.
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

QVariantMap readJsonFile(const QString& path, QString* error)
{
    RegularFile::Refusal why = RegularFile::Refusal::None;
    const QByteArray bytes = RegularFile::read(path, MaxJsonFileBytes, false, &why);
    // Only null counts as a failed read; an empty but non-null array goes on and fails in the
    // parser.
    if (bytes.isNull()) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, RegularFile::refusalText(why));
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1: %2 at offset %3").arg(path, parseError.errorString()).arg(parseError.offset);
        return {};
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1: the document is not a JSON object").arg(path);
        return {};
    }
    // A file holding {} also returns an empty map, so only the error text tells it from a failure.
    if (error)
        error->clear();
    return jsonObjectToVariantMap(document.object());
}
