// Resource folder "category.ini" files: sections, keys, folder and prefix lists.
#include "FuzzSupport.h"

#include "common/pickers/ResourceCategory.h"

#include <QDir>
#include <QFileInfo>

// Writes the input to disk, loads categories from the folder holding it and traps on a listed
// folder outside, then parses the same bytes directly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const QString path = Fuzz::writeFile(QStringLiteral("category.ini"), text);
    const QString folder = QFileInfo(path).absolutePath();
    const QList<ResourceCategory> list = loadResourceCategories(folder);
    for (const ResourceCategory& category : list) {
        // With folder /t, /t/a passes; /tx/a traps because the prefix includes the slash, and
        // /t/a/.. traps despite its prefix.
        for (const QString& sub : category.folders) {
            // Every folder stays inside the resource folder.
            if (!sub.startsWith(folder + QLatin1Char('/')) || sub.contains(QLatin1String("/../")) ||
                sub.endsWith(QLatin1String("/..")))
                __builtin_trap();
        }
    }
    (void)parseResourceCategories(text, QStringLiteral(":/res/x"));
    // Here the base is a Qt resource path, and the result is dropped unchecked.
    return 0;
}
