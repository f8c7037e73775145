// Theme files: the theme list ("themes.ini"), the defines and the style sheets they expand.
// Input: a 16-bit little-endian length, that many bytes of defines (also read as a theme list),
// then the style sheet.
#include "FuzzSupport.h"

#include "common/shell/Resources.h"
#include "common/shell/Themes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    if (size < 2)
        return 0;
    const size_t definesLength = qMin(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    const QByteArray defines(reinterpret_cast<const char*>(data + 2), int(definesLength));
    const QByteArray sheet(reinterpret_cast<const char*>(data + 2 + definesLength),
                           int(size - 2 - definesLength));

    QList<IniSection> sections;
    readIniFile(Fuzz::writeFile(QStringLiteral("themes.ini"), defines), &sections);
    for (const IniSection& section : qAsConst(sections))
        (void)section.second.size();
    loadThemeDefines(Fuzz::writeFile(QStringLiteral("theme.define"), defines));
    (void)themeDefines().entries();
    QString text;
    if (loadStyleSheet(Fuzz::writeFile(QStringLiteral("style.qss"), sheet), &text))
        expandStyleTemplate(text);
    return 0;
}
