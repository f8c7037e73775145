// Colours as text (the colour popup's paste takes them from the clipboard) and the colour
// preset files: whatever reads must write back as the same digits.
#include "FuzzSupport.h"

#include "common/pickers/CoColorPresetPage.h"
#include "common/pickers/ColorHexText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The first byte picks the road: odd bytes read the rest as a preset file.
    const uint8_t mode = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (mode & 1) {
        const auto groups = CoColorButtonPrivate::PresetWidget::readPresetFile(
            Fuzz::writeFile(QStringLiteral("colorpreset.ini"), bytes));
        for (const auto& group : groups) {
            if (group.isEmpty())
                abort();
            for (const QColor& c : group) {
                if (!c.isValid() || c.alpha() != 255)
                    abort();
            }
        }
        return 0;
    }
    const QString text = QString::fromUtf8(bytes);
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    const QColor untouched(1, 2, 3, 4);
    QColor rgb = untouched;
    if (parseHexRgb(text, &rgb)) {
        if (rgb.alpha() != 255 || toHexRgb(rgb) != digits.toLower())
            abort();
    } else if (rgb != untouched) {
        abort();
    }
    QColor argb = untouched;
    if (parseHexArgb(text, &argb)) {
        if (toHexArgb(argb) != digits.toLower())
            abort();
    } else if (argb != untouched) {
        abort();
    }
    return 0;
}
