// Language files: sections, keys, platform variants and references between keys.
#include "FuzzSupport.h"

#include "common/dialogs/LangDialog.h"
#include "common/shell/LangTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The input is the whole file; an odd length merges it over a table that holds keys.
    const QString path = Fuzz::writeFile(QStringLiteral("xx.ini"), Fuzz::bytes(data, size));
    // The language dialog's check of a dropped file reads the same bytes.
    (void)LangDialog::isLanguageFile(path);
    CoLanguage::LangTable table;
    if (size & 1) {
        // Merged over a table that already holds keys, as a partial translation is.
        const QString base = Fuzz::writeFile(QStringLiteral("en.ini"),
                                             "[main]\nok=OK\ncancel=Cancel\n[image]\nsize=%1 x %2\n");
        table.load(base, false);
        table.load(path, true);
    } else {
        table.load(path, false);
    }
    table.stripComments();
    table.applyPlatformVariants();
    table.resolveReferences();
    for (const QString& key : qAsConst(table.keys))
        (void)table.value(key);
    (void)table.entries();
    (void)table.exportText();
    return 0;
}
