// "camconst.json" files as the camera-constants store reads them at start.
#include "FuzzSupport.h"

#include "raw/decoder/CameraConstantsStore.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString folder = Fuzz::folder() + QStringLiteral("/camconst");
    QDir().mkpath(folder);
    Fuzz::writeFile(QStringLiteral("camconst/camconst.json"), Fuzz::bytes(data, size));
    CameraConstantsStore* store = CameraConstantsStore::getInstance();
    // Quiet: a malformed file prints a line on standard error, which is expected here.
    store->init(folder.toStdString(), std::string());
    if (const CameraConstants* c = store->get("FUZZ CAMERA")) {
        if (!c->dcrawMatrix.empty() && c->dcrawMatrix.size() != 9 && c->dcrawMatrix.size() != 12)
            abort();
    }
    return 0;
}
