#pragma once

#include <QObject>

class QOffscreenSurface;

namespace Filter3dEngine {

// The one offscreen surface every OpenGL renderer of the process shares. Renderers make their
// own contexts current on it and draw into framebuffer objects, never into the surface itself.
// The first instance() and surface() calls must come from the GUI thread; later calls from any
// thread only read the stored pointers.
class OpenglSurfaceContainer : public QObject {
    Q_OBJECT
public:
    static OpenglSurfaceContainer* instance();

    // Created on first use with a 2.1 core-profile desktop OpenGL sRGB format, valid or not:
    // renderers find out about an unusable OpenGL when their own context fails.
    QOffscreenSurface* surface();

    ~OpenglSurfaceContainer() override;

private:
    explicit OpenglSurfaceContainer(QObject* parent);

    QOffscreenSurface* m_surface = nullptr;
};

} // namespace Filter3dEngine
