#pragma once

#include "editor/filter/FilterWorker.h"

#include <QColor>

class QOpenGLShader;
class QOpenGLShaderProgram;

namespace Filter3dEngine {
class GeometryEngine;
}

// Renders the photo as the texture of a 3D object or a curled page: one light, a perspective
// camera, offscreen OpenGL through framebuffer tiles, trimmed to the object and laid over the
// background fill. Without a usable OpenGL the source comes back unchanged.
class Filter3DWorker : public FilterWorker {
public:
    Filter3DWorker();
    ~Filter3DWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Reads the three shader sources of ":/res/shader/" and compiles them against the current
    // context; true at once when both shaders exist.
    bool compileShaders();
    // Fills the engines with the mesh or meshes of "mode" and returns how many to draw; 0 for a
    // mode that has no mesh here.
    static int buildGeometry(Filter3dEngine::GeometryEngine* first, Filter3dEngine::GeometryEngine* second,
                             const QVariantMap& parameters, double aspect);
    static void setLightUniforms(QOpenGLShaderProgram* program, const QVariantMap& parameters);
    static void drawMeshes(Filter3dEngine::GeometryEngine* const* engines, QOpenGLShaderProgram* program, int count);
    // The camera's distance term of the mode for a photo of the aspect (width / height).
    static float cameraDistance(int mode, double aspect);
    // The texture of the cube's circle variant: the photo shifted by the offsets (percent of its
    // size, mirrored at its edges) inside an ellipse, the colour around it.
    // The normal map a stored step names, read through the one picture reader, flipped for GL;
    // null when it is refused or does not read.
    static QImage readNormalMap(const QString& path);
    static QImage maskToCircle(const QImage& source, int offsetX, int offsetY, const QColor& colour);

private:
    QOpenGLShader* m_vertexShader = nullptr;
    QOpenGLShader* m_fragmentShader = nullptr;
};
