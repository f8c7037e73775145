// OBJ models of the 3D effects, read from a file as the geometry engine reads them: whatever the
// file holds, every index of the mesh names one of its vertices.
#include "FuzzSupport.h"

#include "editor/render/GeometryEngine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString path = Fuzz::writeFile(QStringLiteral("model.obj"), Fuzz::bytes(data, size));
    // Without a context the engine builds and never draws.
    Filter3dEngine::GeometryEngine engine(nullptr);
    engine.loadObj(path, QVector3D(0, -0.5f, 0));
    const int vertices = engine.vertexData().size() / int(sizeof(Filter3dEngine::VertexData));
    if (engine.vertexData().size() % int(sizeof(Filter3dEngine::VertexData)) != 0 || engine.indexData().size() % 6 != 0)
        abort();
    const auto* index = reinterpret_cast<const quint16*>(engine.indexData().constData());
    for (int i = 0; i < engine.indexData().size() / 2; ++i) {
        if (index[i] >= vertices)
            abort();
    }
    return 0;
}
