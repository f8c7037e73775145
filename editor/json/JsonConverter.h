#pragma once

#include "common/pickers/CoGradientData.h"

#include <QGradient>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The gradient meta-type is declared beside the gradient data of the pickers.

// Parameter maps as JSON in which every value carries its type ({"_t": tag, "_v": value}), so a
// map read back has the variant types it was written with. Stateless; safe on any thread.
namespace JsonConverter {

// Stores values JSON text cannot hold (images, byte arrays) elsewhere and leaves a reference.
class ResourceHandler {
public:
    virtual bool writeResource(const QVariant& value, QString& tag, QVariant& reference) = 0;
    virtual bool readResource(const QVariant& reference, const QString& tag, QVariant& value) = 0;
};

QJsonObject toJson(const QVariant& value, const QString& key, ResourceHandler* handler);
QVariant fromJson(const QJsonObject& object, ResourceHandler* handler);
QJsonObject toJsonObject(const QVariantMap& map, ResourceHandler* handler);
QVariantMap fromJsonObject(const QJsonObject& object, ResourceHandler* handler);
QString toJsonString(const QVariantMap& map, QJsonDocument::JsonFormat format,
                     ResourceHandler* handler);
QVariantMap fromJsonString(const QString& text, ResourceHandler* handler);

} // namespace JsonConverter

// A gradient's stops as "position,rgba,position,rgba,..." and back (only stops travel).
QVariant gradientToVariant(const QGradient& gradient);
QGradient gradientFromVariant(const QVariant& value);
