#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <functional>

struct LightPreset;
class LightRenderCache;

// The "scaletype" of the resource a "$" picture key names; "fix" when absent.
QString lightResourceScaletype(const QVariantMap& resources, const QString& pictureKey);

// Draws a preset over a copy of the photo: every visible object, every copy, finished and
// composited in list order. progress(done, total) is called once per object.
QImage renderLightPreset(LightRenderCache* cache, const QImage& photo, const QString& rootPath,
                         const LightPreset& preset, const QVariantMap& parameters,
                         const std::function<void(int, int)>& progress = {});
