/*
 * Creates one container on demand, parented to the application object, which keeps one offscreen
 * surface until it is destroyed.
 */
#include "editor/render/OpenglSurfaceContainer.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QSurfaceFormat>

namespace Filter3dEngine {

namespace {
OpenglSurfaceContainer* s_instance = nullptr;
}

OpenglSurfaceContainer::OpenglSurfaceContainer(QObject* parent)
    : QObject(parent)
{
}

OpenglSurfaceContainer::~OpenglSurfaceContainer()
{
    // The surface is created without a parent, so it has to be deleted here.
    delete m_surface;
    // Without this reset instance() would hand out a dangling pointer.
    if (s_instance == this)
        s_instance = nullptr;
}

OpenglSurfaceContainer* OpenglSurfaceContainer::instance()
{
    if (!s_instance)
        s_instance = new OpenglSurfaceContainer(QCoreApplication::instance());
    return s_instance;
}

QOffscreenSurface* OpenglSurfaceContainer::surface()
{
    if (m_surface)
        return m_surface;
    QSurfaceFormat format;
    format.setMajorVersion(2);
    format.setMinorVersion(1);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setColorSpace(QSurfaceFormat::sRGBColorSpace);
    m_surface = new QOffscreenSurface;
    // A surface takes its requested format when it is created, so this must precede create().
    m_surface->setFormat(format);
    m_surface->create();
    return m_surface;
}

} // namespace Filter3dEngine
