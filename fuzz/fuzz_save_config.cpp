// The stored texts of the save settings: read as location, name and option values, then the
// output folder and name built from them, which never lead out of their folder.
#include "FuzzSupport.h"

#include "common/shell/CoConfigStore.h"
#include "image/save/SaveConfig.h"

#include <cstdlib>

namespace {

// True when a built name is more than one plain path component: it holds either separator or a
// NUL, or is exactly "." or "..". An empty name passes.
bool leaves(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))
        || name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The extra byte is the mode byte, so the text itself can fill 4 KiB.
    if (size > 4 * 1024 + 1)
        return 0;
    const uint8_t mode = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    // Latin-1 turns each byte into one character, so NULs and high bytes all arrive; UTF-8
    // replaces malformed sequences.
    const QString text = (mode & 0x80) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    const QString prefix = QStringLiteral("Fuzz/Save");

    CoConfigStore::setValue(prefix + QStringLiteral(".SaveLocation"), text);
    SaveLocationConfig location;
    location.setOriginalAllowed((mode & 1) == 0);
    location.setPrefix(prefix);
    location.load();
    // With the original refused, load() must end at type 2 whatever the text holds.
    if (!location.originalAllowed && location.type != 2)
        abort();
    const QString source = QStringLiteral("/photos/in");
    const QString folder = location.folder(source);
    if (location.type == 1 && !folder.isEmpty()) {
        // The 1 skips the slash: "/photos/in/out" gives "out". The check below also refuses ".."
        // inside a longer name, such as "a..b", which leaves() lets through.
        const QString sub = folder.mid(source.size() + 1);
        if (!folder.startsWith(source + QLatin1Char('/')) || leaves(sub) || sub.contains(QLatin1String("..")))
            abort();
    }

    CoConfigStore::setValue(prefix + QStringLiteral(".SaveName"), text);
    SaveNameConfig name;
    name.setOriginalAllowed((mode & 2) == 0);
    name.defaultPrefix = QStringLiteral("batch_");
    name.defaultSuffix = QStringLiteral("_batch");
    name.setPrefix(prefix);
    name.load();
    if (name.serialDigit < 0 || name.serialDigit > 4 || (!name.originalAllowed && name.basicType == 0))
        abort();
    const QString out = name.fileName(QStringLiteral("IMG_0001.JPG"), (mode & 4) ? QStringLiteral("png") : QString(),
                                      1700000000, (mode & 8) ? 1600000000 : 0);
    if (leaves(out))
        abort();
    name.nextSerial();
    name.changesName();
    // What is stored reads back the same.
    name.save();
    // A fresh object with the same permission and defaults, set before load(), so a difference
    // between the maps comes from saving or loading.
    SaveNameConfig again;
    again.setOriginalAllowed(name.originalAllowed);
    again.defaultPrefix = name.defaultPrefix;
    again.defaultSuffix = name.defaultSuffix;
    again.setPrefix(prefix);
    again.load();
    if (again.toMap() != name.toMap())
        abort();

    CoConfigStore::setValue(prefix + QStringLiteral(".SaveOption"), text);
    SaveOptionConfig options;
    options.setPrefix(prefix);
    options.load();
    // No stored text may switch this on.
    if (options.dpiEnabled)
        abort();
    return 0;
}
