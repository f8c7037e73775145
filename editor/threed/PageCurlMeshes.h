#pragma once

#include <QByteArray>
#include <QPointF>
#include <QVariantMap>

namespace Filter3dEngine {

class GeometryEngine;

// Deformations of the flat page sheets: each moves the positions of a packed vertex array made
// by GeometryEngine::planeVertices on a 100 x 100 grid (one sheet or front and back) in place.
// Normals are left to GeometryEngine::computeFaceNormals.
namespace PageCurlMeshes {

constexpr int kGrid = 100;
// Floats per vertex record: position 3, texture 2, normal 3.
constexpr int kRecordFloats = 8;

// A stored value of the parameter map as an integer inside [low, high]; missing, NaN or infinite
// values read as 0 before the clamp.
int parameter(const QVariantMap& parameters, const char* key, int low, int high);

// Wraps the vertices past the line through p with direction d onto a cylinder of radius r.
void curl(QByteArray& vertices, const QPointF& p, const QPointF& d, float r);

// Curls up to four corners by the keys "curlpostl", "curlpostr", "curlposbr", "curlposbl" and
// "curlheight"; k is the page's width / height.
void cornerCurl(QByteArray& vertices, float k, const QVariantMap& parameters);
// Curls the right, then the left side by "curlheight", "curlleftamount", "curlleftlevel",
// "curlrightamount", "curlrightlevel".
void sideCurl(QByteArray& vertices, const QVariantMap& parameters, double k);
void wave(QByteArray& vertices, float width, float amplitude, float count);
void bend(QByteArray& vertices, float width, float amount);
void dome(QByteArray& vertices, float width, float height, float amount);
void fold(QByteArray& vertices, float width, float depth, int count);
void triFold(QByteArray& vertices, float width, float angle);

// Builds the page of "mode" 10 to 16 from the panel's keys into the engines (the back sheet of
// the curls into the second) on a sheet whose longer side is 1 for a photo of the given
// width / height, and returns how many meshes to draw: 0 for any other mode.
int build(GeometryEngine* first, GeometryEngine* second, const QVariantMap& parameters, double aspect);

} // namespace PageCurlMeshes
} // namespace Filter3dEngine
