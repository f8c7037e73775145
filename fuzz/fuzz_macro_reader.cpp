// Macro files: the container read as a macro and its "dmxmacro.json" taken as the steps to
// replay.
#include "ProjectInput.h"
#include "VariantWalk.h"

#include "editor/macro/MacroFile.h"
#include "editor/shell/macro/EditorMacroPanel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    ProjectReader reader;
    Fuzz::readProject(reader, bytes, QStringLiteral("steps.dmxmacro"));
    if (!Fuzz::picturesFit(reader))
        return 0;
    const QVariantMap map = readMacroMap(&reader);
    // Only version 1 is replayed.
    if (!map.isEmpty() && map.value(QStringLiteral("version")).toInt() != 1)
        abort();
    Fuzz::walk(map);
    // The player keeps no key of a step that a worker would read as an address.
    for (const QVariant& entry : map.value(QStringLiteral("filter")).toList()) {
        const QVariantMap safe =
            EditorMacroPanel::safeParameters(entry.toMap().value(QStringLiteral("parameters")).toMap());
        for (auto it = safe.constBegin(); it != safe.constEnd(); ++it) {
            if (it.key().endsWith(QLatin1String("Ptr")) || it.key() == QLatin1String("engine"))
                abort();
        }
    }
    return 0;
}
