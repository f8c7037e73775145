// Crop-ratio files: the worker reads them through the external resource folder, lists their
// entries as preset levels and crops to the chosen ratio.
#include "FuzzSupport.h"

#include "common/shell/Resources.h"
#include "editor/basic/FilterCropWorker.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    // The low bit picks which of the two files is written and read, the bits above it the image
    // size: 3 gives the quick list and a 1 by 7 image.
    const uint8_t selector = Fuzz::takeByte(data, size);
    const bool quick = selector & 1;
    QDir(Fuzz::folder()).mkpath(QStringLiteral("res/data"));
    Fuzz::writeFile(quick ? QStringLiteral("res/data/cropratioquick.ini") : QStringLiteral("res/data/cropratio.ini"),
                    Fuzz::bytes(data, size));
    // Set before the worker is built, so that its reads can find the file just written.
    setExternalResourcePath(Fuzz::folder());
    FilterCropWorker worker(quick);
    const QSize sizes[] = {QSize(4000, 3000), QSize(1, 7), QSize(0, 0)};
    worker.setImageSize(sizes[(selector >> 1) % 3]);
    FilterWorkerPreset* preset = worker.preset();
    // The cap of 64 bounds the time a file with very many entries can take.
    for (int level = 0; preset && level < preset->levelCount() && level < 64; ++level) {
        preset->setCurrentLevel(level);
        // A property without "rect" gives a null rectangle, which is not valid and so passes the
        // check.
        const QRect rect = worker.presetProperty().value(QStringLiteral("rect")).toRect();
        if (rect.isValid() && !QRect(0, 0, 4000, 3000).contains(rect))
            __builtin_trap();
    }
    (void)worker.ratioList();
    setExternalResourcePath(QString());
    return 0;
}
