// The curl panel's pages built from a stored step's parameters, as the render worker builds them
// before it draws: the first byte picks the photo's shape, the rest is the parameters as typed
// JSON. Whatever they hold, every position is finite and every index names a vertex.
#include "FuzzSupport.h"

#include "editor/json/JsonConverter.h"
#include "editor/render/GeometryEngine.h"
#include "editor/threed/PageCurlMeshes.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

void check(const Filter3dEngine::GeometryEngine& engine)
{
    const int vertices = engine.vertexData().size() / int(sizeof(Filter3dEngine::VertexData));
    const auto* records = reinterpret_cast<const Filter3dEngine::VertexData*>(engine.vertexData().constData());
    for (int n = 0; n < vertices; ++n) {
        for (float p : records[n].position) {
            if (!std::isfinite(p))
                abort();
        }
    }
    const auto* index = reinterpret_cast<const quint16*>(engine.indexData().constData());
    for (int i = 0; i < engine.indexData().size() / 2; ++i) {
        if (index[i] >= vertices)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    static const double aspects[] = {1.0, 1.5, 0.5, 3000.0, 1.0 / 3000.0, 0.0, -2.0,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
    const uint8_t selector = Fuzz::takeByte(data, size);
    const double aspect = aspects[selector % (sizeof aspects / sizeof aspects[0])];
    const QVariantMap parameters = JsonConverter::fromJsonString(QString::fromUtf8(Fuzz::bytes(data, size)), nullptr);
    // Without a context the engines build and never draw.
    Filter3dEngine::GeometryEngine first(nullptr), second(nullptr);
    const int meshes = Filter3dEngine::PageCurlMeshes::build(&first, &second, parameters, aspect);
    if (meshes < 0 || meshes > 2)
        abort();
    check(first);
    check(second);
    return 0;
}
