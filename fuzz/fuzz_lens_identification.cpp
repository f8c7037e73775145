// Lens names from metadata a camera wrote: the input is lines "name=value"; names with a dot
// are maker-note keys of "lensmodelraw", the others metadata entries ("make", "lensmodel",
// "focallength", ...). Every rule and maker table runs over them; none may fail, and a
// candidate chosen is always one of those offered.
#include "FuzzSupport.h"

#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/LensText.h"

#include <cstdlib>

namespace {

void put(IMG::Exif& exif, const QString& name, const QVariant& value)
{
    const int id = IMG::Exif::tagId(name);
    if (id < 0)
        return;
    IMG::ExifEntry e;
    e.valid = true;
    e.id = id;
    e.name = name;
    e.value = value;
    e.text = value.toString();
    exif.d_func()->entries.insert(id, e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    IMG::Exif exif;
    QVariantMap notes;
    QStringList values;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq), value = line.mid(eq + 1);
        values.append(value);
        if (name.contains(QLatin1Char('.')))
            notes.insert(name, value);
        else
            put(exif, name, value);
    }
    if (!notes.isEmpty())
        put(exif, QStringLiteral("lensmodelraw"), notes);

    (void)IMG::lensModelFromExif(exif).size();
    (void)IMG::nikonLensFromId(exif);
    (void)IMG::pentaxLensOptions(exif);
    for (const QString& v : values) {
        (void)IMG::canonLensFromId(v, exif);
        (void)IMG::pentaxLensFromType(v, exif);
        (void)IMG::sonyLensFromId(v, exif);
        (void)IMG::olympusLensFromType(v, exif);
        (void)IMG::samsungLensFromType(v);
        (void)IMG::formatLensInfo(v);
    }
    const double focal = values.isEmpty() ? 0.0 : values.first().toDouble();
    const double aperture = values.size() < 2 ? 0.0 : values.at(1).toDouble();
    const QString chosen = IMG::chooseLensCandidate(values, focal, aperture, std::nullopt);
    if (!chosen.isEmpty() && !values.contains(chosen))
        abort();
    const IMG::LensRange range{focal, focal, aperture, aperture};
    const QString byRange = IMG::chooseLensCandidate(values, focal, aperture, range);
    if (!byRange.isEmpty() && !values.contains(byRange))
        abort();
    return 0;
}
