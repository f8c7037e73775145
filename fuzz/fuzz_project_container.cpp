// The project container: the zip archive (from a file) and the stream form (from bytes), as the
// project reader and the project picture route open them. The input is the whole container.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"
#include "InputKind.h"
#include "ProjectInput.h"

#include "editor/project/ProjectReader.h"
#include "image/project/ProjectImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > Fuzz::MaxProjectInput)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    ProjectReader reader;
    reader.setMemoryCap(Fuzz::ProjectFuzzMemory);
    if (Fuzz::isProjectStream(bytes)) {
        reader.readFromData(bytes);
    } else {
        const QString path = Fuzz::writeFile(QStringLiteral("container.dmxprj"), bytes);
        QString error;
        const bool ok = reader.readFile(path, &error);
        // A refused container says why and holds nothing.
        if (!ok && (error.isEmpty() || !reader.entries().isEmpty()))
            abort();
        // The thumbnail is decoded whole before it is scaled, also from a container the
        // reader refuses. The picture route inflates a member up to a gigabyte: only small
        // containers take it, so a run stays quick.
        if (size > 64 * 1024 || !Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels))
            return 0;
        QSize full;
        QByteArray meta;
        (void)IMG::readProjectSize(path);
        (void)IMG::readProjectMetadata(path);
        (void)IMG::readProjectThumbnail(path, 4096, full, meta);
    }
    for (auto it = reader.entries().constBegin(); it != reader.entries().constEnd(); ++it)
        (void)it.value().size();
    return 0;
}
