/*
 * Builds the map by listing the installed fonts with their family names and name languages, then
 * pairing the first English name of each font with its first name in the wanted language. The
 * strings read belong to the font set, so they are copied into QStrings before it is destroyed.
 */
#include "common/platform/FontconfigNames.h"

#include <fontconfig/fontconfig.h>

namespace {

// Fontconfig languages are RFC 3066 style ("en", "zh-cn", "pt-br").
bool languageMatches(const QString& lang, const QString& full, const QString& language)
{
    // For "zh_CN.UTF-8", full is "zh-cn" and language is "zh": names tagged "zh-cn" or "zh" match,
    // "zh-tw" does not.
    return lang == full || lang == language;
}

} // namespace

QHash<QString, QString> fontconfigLocalizedNames(const QString& localeName)
{
    QHash<QString, QString> names;
    QString full = localeName.toLower();
    full.replace(QLatin1Char('_'), QLatin1Char('-'));
    const int cut = full.indexOf(QLatin1Char('.'));
    if (cut >= 0)
        full.truncate(cut);
    const QString language = full.section(QLatin1Char('-'), 0, 0);
    // The "C" locale, also written "C.UTF-8", names no language.
    if (language.isEmpty() || language == QLatin1String("c"))
        return names;

    // This configuration stays fontconfig's own, so unlike the objects created below it is not
    // destroyed here.
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return names;
    // An empty pattern matches every font; the object set limits what is returned to the two
    // properties read below.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, static_cast<char*>(nullptr));
    FcFontSet* fonts = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
    if (fonts) {
        for (int f = 0; f < fonts->nfont; ++f) {
            QString english;
            QString local;
            FcChar8* family = nullptr;
            // Family names and their languages are parallel lists, so the same index i must be
            // used for both.
            for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &family) == FcResultMatch; ++i) {
                FcChar8* langText = nullptr;
                const QString lang =
                    FcPatternGetString(fonts->fonts[f], FC_FAMILYLANG, i, &langText) == FcResultMatch
                        ? QString::fromUtf8(reinterpret_cast<const char*>(langText)).toLower()
                        : QString();
                const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
                if (english.isEmpty() && lang == QLatin1String("en"))
                    english = name;
                if (local.isEmpty() && languageMatches(lang, full, language))
                    local = name;
            }
            // Several fonts can share a family, one per style for example; a later one overwrites
            // the entry of an earlier one.
            if (!english.isEmpty() && !local.isEmpty())
                names.insert(english, local);
        }
        FcFontSetDestroy(fonts);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return names;
}
