// "workingspaces.json" files as the ICC store reads them at start: comments, entries with a
// matrix or a profile file; whatever is added has an inverse that belongs to it.
#include "FuzzSupport.h"

#include "raw/color/ICCStore.h"

#include <QDir>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString folder = Fuzz::folder() + QStringLiteral("/spaces");
    QDir().mkpath(folder);
    Fuzz::writeFile(QStringLiteral("spaces/workingspaces.json"), Fuzz::bytes(data, size));
    ICCStore* store = ICCStore::getInstance();
    store->loadWorkingSpaces(folder.toStdString());
    // Every matrix the store answers is finite, whatever the file said.
    const Matrix3x3& m = store->workingSpaceMatrix(QString::fromUtf8(reinterpret_cast<const char*>(data),
                                                                      int(std::min<size_t>(size, 64))));
    for (const auto& row : m) {
        for (double v : row) {
            if (!std::isfinite(v))
                abort();
        }
    }
    return 0;
}
