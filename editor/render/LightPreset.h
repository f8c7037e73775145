#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// One ".len" light preset: the sections of its top-level JSON object. A file that cannot be
// read or parsed gives an empty preset, which renders as nothing.
struct LightPreset {
    QVariantList objects;
    QVariantMap resources;
    QVariantList controls;
    QVariantMap groups;
    QVariantMap defines;
    QVariantMap defaults;
    bool hasAnchorAngle = false;
    double anchorAngle = 0;
    QString anchorPos;

    bool isEmpty() const;
    static LightPreset fromMap(const QVariantMap& map);
};

// Presets are small; anything larger than this is not a preset.
constexpr qint64 MaxLightPresetBytes = qint64(8) << 20;
// A "file" picture's bytes are refused beyond this.
constexpr qint64 MaxLightPictureBytes = qint64(64) << 20;

// Reads a regular file whole when it is no larger than maxBytes; FIFOs, devices and folders
// are refused without blocking. Resource paths (":/...") are read through Qt's resource system.
bool readLightFileBytes(const QString& path, qint64 maxBytes, QByteArray* bytes);

LightPreset readLightPreset(const QString& path);
LightPreset parseLightPreset(const QByteArray& bytes);
// The file's top-level JSON object as plain values; empty when unreadable or not an object.
QVariantMap readLightPresetFile(const QString& path);
QVariantMap parseLightPresetMap(const QByteArray& bytes);
QVariantList readLightPresetControls(const QString& path);
// The "anchor-pos" of the preset that belongs to a thumbnail; (-1, -1) when missing or not two
// parts.
QPointF readLightAnchorPos(const QString& thumbnailPath);

// Attribute value forms shared by the readers.
QVariantList lightValueList(const QVariant& value);
double lightValueReal(const QVariant& value, double defaultValue);
bool lightValueBool(const QVariant& value);
// Colour text of at least three comma-separated components; false (colour untouched) otherwise.
bool lightColorText(const QString& text, QColor* color);

// Attribute readers that resolve "#" define references; a missing key gives the default.
double lightDefReal(const QVariantMap& map, const QVariantMap& defines, const QString& key, double defaultValue);
QVariantList lightDefList(const QVariantMap& map, const QVariantMap& defines, const QString& key);
QString lightDefText(const QVariantMap& map, const QVariantMap& defines, const QString& key,
                     const QString& defaultValue);
QColor lightDefColor(const QVariantMap& map, const QVariantMap& defines, const QString& key,
                     const QColor& defaultValue);
