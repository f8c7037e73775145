/*
 * Holds one fixed table of image formats and answers questions about it: which extensions belong
 * to a format, which format a path has, whether it is raw or writable, and what filter text a file
 * dialog shows. Questions about a path go from path to extension to format name to table row; the
 * file is opened only if the probe hook used for TIFF does so. Lookups scan the rows in order and
 * ignore case, so the first match wins. An unknown name or extension gives an empty result or
 * false.
 */
#include "image/ImageFormat.h"

#include "image/ImageRoutes.h"

#include <QDir>

namespace IMG {

ImageFormat::ImageFormat(const QString& description_, const QString& name_, const QString& ext1,
                         const QString& ext2, const QString& ext3, bool writable_, bool raw_)
    : description(description_), name(name_), writable(writable_), raw(raw_)
{
    // Empty extensions are dropped, so a row may end with an empty list; the first one kept is
    // what formatExtension returns.
    for (const QString& ext : {ext1, ext2, ext3}) {
        if (!ext.isEmpty())
            extensions << ext;
    }
}

namespace {

// Row order matters where two rows share an extension: "raw" stands under both raw.leica and
// raw.panasonic, and formatOfExtension returns the earlier, raw.leica.
QList<ImageFormat> buildTable()
{
    // Rows built here are marked raw and not writable. HEIF and AVIF are among them, so isRawFile
    // is true for a .heic file too.
    auto rawRow = [](const char* description, const char* name, const char* e1,
                     const char* e2 = "", const char* e3 = "") {
        return ImageFormat(QString::fromLatin1(description), QString::fromLatin1(name),
                           QString::fromLatin1(e1), QString::fromLatin1(e2), QString::fromLatin1(e3),
                           false, true);
    };
    QList<ImageFormat> raws;
    raws << rawRow("Adobe DNG File", "raw.adobe", "dng")
         << rawRow("Canon Raw File", "raw.canon", "crw", "cr2", "cr3")
         << rawRow("Epson Raw File", "raw.epson", "erf")
         << rawRow("Fuji Raw File", "raw.fuji", "raf")
         << rawRow("Hasselblad Raw File", "raw.hasselblad", "3fr", "fff")
         << rawRow("Kodak Raw File", "raw.kodak", "dcr", "k25", "kdc")
         << rawRow("Leafamerica Raw File", "raw.leafamerica", "mos")
         << rawRow("Leica Raw File", "raw.leica", "raw", "rwl")
         << rawRow("Minolta Raw File", "raw.konicaminolta", "mrw")
         << rawRow("Nikon Raw File", "raw.nikon", "nef", "nrw")
         << rawRow("Olympus Raw File", "raw.olympus", "orf")
         << rawRow("Panasonic Raw File", "raw.panasonic", "rw2", "raw")
         << rawRow("Pentax Raw File", "raw.pentax", "pef")
         << rawRow("Samsung Raw File", "raw.samsung", "srw")
         << rawRow("Sony Raw File", "raw.sony", "arw", "sr2", "srf")
         << rawRow("Sigma Raw File", "raw.sigma", "x3f")
         << rawRow("General Raw File", "raw.general", "")
         << rawRow("High Efficiency Image File Format", "raw.heif", "heif", "heic", "avif");

    auto row = [](const char* description, const char* name, bool writable, const char* e1,
                  const char* e2 = "") {
        return ImageFormat(QString::fromLatin1(description), QString::fromLatin1(name),
                           QString::fromLatin1(e1), QString::fromLatin1(e2), QString(), writable, false);
    };
    QList<ImageFormat> table;
    table << raws;
    table << row("JPEG", "jpeg", true, "jpg", "jpeg")
          << row("PNG", "png", true, "png")
          << row("GIF", "gif", true, "gif")
          << row("BMP", "bmp", true, "bmp")
          << row("TIFF", "tiff", true, "tiff", "tif")
          << row("WEBP", "webp", true, "webp")
          << row("SVG", "svg", false, "svg", "svgz")
          << row("PSD", "psd", false, "psd")
          << row("DMXPRJ", "dmxprj", false, "dmxprj");
    return table;
}

// The result points into the table passed in, so callers keep their list in a local variable while
// they use it. Null when no row has the name.
const ImageFormat* findByName(const QList<ImageFormat>& table, const QString& name)
{
    for (const ImageFormat& f : table) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace

QList<ImageFormat> imageFormats()
{
    // Function-local static: built exactly once, even when two threads ask first.
    static const QList<ImageFormat> table = buildTable();
    // QList is implicitly shared, so the returned copy costs no copying of rows.
    return table;
}

QStringList supportedFormats(bool writableOnly)
{
    QStringList names;
    const QList<ImageFormat> table = imageFormats();
    for (const ImageFormat& f : table) {
        if (!writableOnly || f.writable)
            names << f.name;
    }
    return names;
}

QString formatExtension(const QString& name)
{
    const QList<ImageFormat> table = imageFormats();
    const ImageFormat* f = findByName(table, name);
    return f && !f->extensions.isEmpty() ? f->extensions.first() : QString();
}

// Extensions follow the order of names; unknown names are skipped and duplicates stay.
QStringList extensionsOfFormats(const QStringList& names)
{
    QStringList result;
    const QList<ImageFormat> table = imageFormats();
    for (const QString& name : names) {
        if (const ImageFormat* f = findByName(table, name))
            result << f->extensions;
    }
    return result;
}

// For "jpeg" this gives "JPEG (*.jpg *.jpeg)", or just "*.jpg *.jpeg" with patternsOnly.
QString formatFilter(const QString& name, bool patternsOnly)
{
    const QList<ImageFormat> table = imageFormats();
    const ImageFormat* f = findByName(table, name);
    if (!f)
        return QString();
    QStringList patterns;
    for (const QString& ext : f->extensions)
        patterns << QStringLiteral("*.%1").arg(ext);
    const QString joined = patterns.join(QLatin1Char(' '));
    if (patternsOnly)
        return joined;
    return f->description + QStringLiteral(" (") + joined + QLatin1Char(')');
}

QString imageFileFilter(const QStringList& names, const QStringList& extraExtensions)
{
    QString text;
    for (const QString& name : names) {
        const QString patterns = formatFilter(name, true);
        // Empty for an unknown name and also for a known format without extensions, such as
        // raw.general; skipping both avoids stray spaces.
        if (patterns.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += patterns;
    }
    for (const QString& ext : extraExtensions) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        // Extra extensions are given without their dot: "jpeg" with the extra "xyz" yields "Images
        // (*.jpg *.jpeg *.xyz)".
        text += QStringLiteral("*.") + ext;
    }
    return QStringLiteral("Images (") + text + QLatin1Char(')');
}

QString saveFileFilter(const QStringList& names, const QString& selectedFormat)
{
    QStringList entries;
    for (const QString& name : names) {
        const QString entry = formatFilter(name);
        if (entry.isEmpty())
            continue;
        // The selected format moves to the front and the others keep their order: png, jpeg, bmp
        // with jpeg selected becomes jpeg, png, bmp. This comparison is case-sensitive, unlike
        // findByName.
        if (name == selectedFormat)
            entries.prepend(entry);
        else
            entries << entry;
    }
    // Qt's file dialogs expect ";;" between filters.
    return entries.join(QStringLiteral(";;"));
}

QString formatOfExtension(const QString& extension)
{
    if (extension.isEmpty())
        return QString();
    const QList<ImageFormat> table = imageFormats();
    for (const ImageFormat& f : table) {
        for (const QString& ext : f.extensions) {
            if (ext.compare(extension, Qt::CaseInsensitive) == 0)
                return f.name;
        }
    }
    return QString();
}

QString fileExtension(const QString& path)
{
    QString name = QDir::fromNativeSeparators(path);
    // The folders are cut off first, so that a dot in a folder name is not taken for the
    // extension: "a.b/file" has none.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // "x.tar.gz" gives "gz", ".png" gives "png", and a name ending in a dot gives an empty string.
    return name.mid(dot + 1);
}

QString formatOfFile(const QString& path)
{
    const QString ext = fileExtension(path);
    return ext.isEmpty() ? QString() : formatOfExtension(ext);
}

bool isRawFile(const QString& path)
{
    const QString format = formatOfFile(path);
    // The extension alone does not settle it for a TIFF, so the probe set in routes() decides;
    // with no probe set, a TIFF counts as not raw.
    if (format == QLatin1String("tiff"))
        return routes().tiffRawProbe ? routes().tiffRawProbe(path) : false;
    const QList<ImageFormat> table = imageFormats();
    const ImageFormat* f = findByName(table, format);
    return f ? f->raw : false;
}

bool canWriteFormat(const QString& name, bool* raw)
{
    // Cleared before the lookup, so the caller's flag is defined even when the name is unknown.
    if (raw)
        *raw = false;
    const QList<ImageFormat> table = imageFormats();
    const ImageFormat* f = findByName(table, name);
    if (!f)
        return false;
    if (raw)
        *raw = f->raw;
    return f->writable;
}

} // namespace IMG
