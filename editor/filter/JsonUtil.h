#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Plain JSON into variant maps: numbers become doubles, null an invalid QVariant; no typed
// values are decoded.
QVariant jsonValueToVariant(const QJsonValue& value);
QVariantMap jsonObjectToVariantMap(const QJsonObject& object);
// The top-level object of a JSON file; empty when the file cannot be read (only a regular file of
// at most MaxJsonFileBytes is), does not parse or holds an array. error, when given, says why
// (with the path), and is emptied after a good read.
constexpr qint64 MaxJsonFileBytes = qint64(16) << 20;
QVariantMap readJsonFile(const QString& path, QString* error = nullptr);
