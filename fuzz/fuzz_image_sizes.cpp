// New-image size presets: the dialog reads them from the external resource folder's
// "imagesize.ini" and offers every line it keeps as a size.
#include "FuzzSupport.h"

#include "editor/shell/dialogs/EditorCreateNewDialog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    for (const ImageSizePreset& preset : EditorCreateNewDialog::parsePresets(text)) {
        const bool separator = preset.label == QLatin1String("separator") && preset.width == 0 && preset.height == 0;
        const bool sized = preset.width >= 1 && preset.width <= 5000 && preset.height >= 1 && preset.height <= 5000;
        if (!separator && !sized)
            abort();
    }
    return 0;
}
