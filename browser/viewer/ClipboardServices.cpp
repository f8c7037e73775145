/*
 * Builds, sends and reads the data exchanged through the clipboard and drags. The copy functions
 * fill a QMimeData, and most pass it to putOnClipboard, which also checks that it arrived, before
 * postCopyResult shows the outcome; copying a file goes through copyFilesToClipboard instead. The
 * reading side works on a QMimeData, so the same parsing serves clipboard and drag data. A
 * picture's name and the shell item lists are written and read here, so both halves must keep to
 * the same layout.
 */
#include "browser/viewer/ClipboardServices.h"

#include "image/ImageInfo.h"

#include "image/ImageFormat.h"
#include "common/platform/FileClipboard.h"
#include "common/widgets/CoToastHolder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QtEndian>

const char* const MimeFileName = "application/x-duskmeadow-filename";
const char* const MimeExif = "application/x-duskmeadow-exif";
const char* const MimeShellIdList = "application/x-qt-windows-mime;value=\"Shell IDList Array\"";

namespace {

// Free functions have no class context for translation, so the context is named here.
QString tr(const char* key)
{
    return QCoreApplication::translate("ClipboardServices", key);
}

QClipboard* clipboard()
{
    // QGuiApplication::clipboard needs a GUI application. With a plain core application, or none,
    // the cast gives null and callers treat the clipboard as unavailable.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void postCopyResult(QWidget* toastWidget, bool ok)
{
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(toastWidget),
                               ok ? tr("clipboard/copycomplete") : tr("clipboard/copyfailed"), true, 0);
}

// Hands the data to the clipboard and reads it back: a clipboard that did not take it (no
// display, another owner at once) is a failure, not a copy.
bool putOnClipboard(QMimeData* data)
{
    QClipboard* board = clipboard();
    if (!board) {
        // Nothing has taken the data over yet, so it is still ours to delete.
        delete data;
        return false;
    }
    // The formats are noted first because setMimeData hands ownership to the clipboard, after
    // which the data object must not be used.
    const QStringList formats = data->formats();
    board->setMimeData(data);
    const QMimeData* now = board->mimeData();
    if (!now)
        return false;
    for (const QString& f : formats) {
        if (!now->hasFormat(f))
            return false;
    }
    return true;
}

// Reads byte by byte, so the offset need not be aligned. There is no bounds check: the caller must
// make sure that four bytes follow the offset.
quint32 readU32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + offset));
}

void appendU32(QByteArray& bytes, quint32 value)
{
    uchar b[4];
    qToLittleEndian<quint32>(value, b);
    bytes.append(reinterpret_cast<const char*>(b), 4);
}

} // namespace

// With the suffix "_small", "a.b.jpg" becomes "a.b_small.jpg" and "scan" becomes "scan_small". A
// name that starts with its only dot gets the suffix in front.
QString offeredImageName(const QString& fileName, const QString& suffix)
{
    if (suffix.isEmpty())
        return fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

bool copyImageToClipboard(QWidget* toastWidget, const QImage& image, const QString& fileName,
                          const QString& suffix)
{
    auto* data = new QMimeData;
    setMimeImageData(data, image, offeredImageName(fileName, suffix));
    const bool ok = putOnClipboard(data);
    postCopyResult(toastWidget, ok);
    return ok;
}

// Writes one "name: value" line per row: file rows, then metadata, then colour profile. Profile
// rows also carry a translated prefix, which tells them apart from the others in flat text.
QString imageInfoText(const IMG::ImageInfo& info)
{
    const IMG::ImageInfo::Rows rows = info.rows(IMG::ImageInfo::WithColorProfile);
    QString text;
    for (const auto& row : rows.fileRows)
        text += row.first + QStringLiteral(": ") + row.second + QLatin1Char('\n');
    for (const auto& row : rows.metadataRows)
        text += row.first + QStringLiteral(": ") + row.second + QLatin1Char('\n');
    for (const auto& row : rows.profileRows)
        text += tr("iccprofile/iccprofile") + QStringLiteral(" - ") + row.first + QStringLiteral(": ") + row.second
                + QLatin1Char('\n');
    return text;
}

bool copyInfoToClipboard(QWidget* toastWidget, const IMG::ImageInfo& info)
{
    auto* data = new QMimeData;
    data->setText(imageInfoText(info));
    const IMG::Exif exif = info.exif();
    // An empty record carries no metadata block, only the text.
    if (!exif.isEmpty()) {
        const QByteArray carrier = exif.toJpegData();
        // If no carrier could be made, the copy goes ahead with the text alone.
        if (!carrier.isEmpty())
            data->setData(QLatin1String(MimeExif), carrier);
    }
    const bool ok = putOnClipboard(data);
    postCopyResult(toastWidget, ok);
    return ok;
}

bool copyMimeToClipboard(QWidget* toastWidget, const QString& format, const QByteArray& data,
                         const QString& text, const QImage& image)
{
    auto* mime = new QMimeData;
    // Empty parts are left out, so a later format test does not find a format that has no content.
    if (!text.isEmpty())
        mime->setText(text);
    if (!image.isNull())
        mime->setImageData(image);
    if (!data.isEmpty() && !format.isEmpty())
        mime->setData(format, data);
    const bool ok = putOnClipboard(mime);
    postCopyResult(toastWidget, ok);
    return ok;
}

bool copyTextToClipboard(QWidget* toastWidget, const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    const bool ok = putOnClipboard(mime);
    postCopyResult(toastWidget, ok);
    return ok;
}

bool copyFileToClipboard(QWidget* toastWidget, const QString& path)
{
    // An empty path fails before the file clipboard is touched, and the toast then reports the
    // failure.
    const bool ok = !path.isEmpty() && copyFilesToClipboard(QStringList{path}, false);
    postCopyResult(toastWidget, ok);
    return ok;
}

const QMimeData* clipboardMimeData()
{
    QClipboard* board = clipboard();
    return board ? board->mimeData() : nullptr;
}

bool clipboardHasFormat(const QString& format)
{
    const QMimeData* data = clipboardMimeData();
    return data && data->hasFormat(format);
}

bool clipboardHasExif()
{
    return clipboardHasFormat(QLatin1String(MimeExif));
}

QByteArray clipboardExifData()
{
    const QMimeData* data = clipboardMimeData();
    // Missing data and a missing format both give an empty array, so callers need no separate null
    // test.
    if (!data || !data->hasFormat(QLatin1String(MimeExif)))
        return QByteArray();
    return data->data(QLatin1String(MimeExif));
}

bool clipboardHasImage(bool filesOnly)
{
    return mimeHasImage(clipboardMimeData(), filesOnly);
}

bool mimeHasImage(const QMimeData* mime, bool filesOnly)
{
    if (!mime)
        return false;
    // Pixel data counts only when files are not asked for exclusively; otherwise the URLs decide.
    if (!filesOnly && mime->hasImage())
        return true;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // The extension alone decides whether a file is a picture; its content is not opened. One
        // match is enough.
        if (info.isFile() && !IMG::formatOfExtension(info.suffix()).isEmpty())
            return true;
    }
    return false;
}

// Yields either a list of files or a picture with a name, never both. The outputs are cleared
// first, so null or unusable data leaves them empty rather than holding earlier values.
void parseMimeData(const QMimeData* mime, QStringList& files, QImage& image, QString& name)
{
    files.clear();
    image = QImage();
    name.clear();
    if (!mime)
        return;
    const QList<QUrl> urls = mime->hasUrls() ? mime->urls() : QList<QUrl>();
    // The first URL sets the direction: if it is local, the files win even when pixel data is
    // present too. If it is not, a picture is preferred, and without one the loop below still
    // collects local files further down the list.
    const bool firstLocal = !urls.isEmpty() && urls.first().isLocalFile();
    if (!firstLocal) {
        if (mime->hasImage()) {
            image = qvariant_cast<QImage>(mime->imageData());
            name = QString::fromUtf8(mime->data(QLatin1String(MimeFileName)));
            // The name comes from our own format first, then from a single URL, so one ending in
            // "cat.jpg" gives "cat.jpg", then from the default. With several URLs it would be
            // unclear which one names the picture.
            if (name.isEmpty() && urls.size() == 1)
                name = urls.first().fileName(QUrl::FullyDecoded);
            if (name.isEmpty())
                name = defaultPasteName();
            return;
        }
        if (urls.isEmpty())
            return;
    }
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Folders and paths that no longer exist are dropped here.
        if (QFileInfo(path).isFile())
            files.append(path);
    }
}

// Layout: the item count, the parent's offset, one offset per item, then the parent list and the
// item lists, with little-endian 32-bit numbers. The parent is written as an empty list, which
// stands for the desktop, the root of the shell's tree.
QByteArray shellIdListBytes(const QList<FS::PathInfo>& items)
{
    if (items.isEmpty())
        return QByteArray();
    const int n = items.size();
    QList<QByteArray> lists;
    for (const FS::PathInfo& item : items) {
        QByteArray list = item.idList();
        // An item without an id list still gets a bare two-byte terminator, so the count and the
        // offsets keep matching the items.
        if (list.isEmpty())
            list = QByteArray(2, '\0');
        lists << list;
    }
    QByteArray bytes;
    appendU32(bytes, quint32(n));
    // The header takes 4 * n + 8 bytes. For two items the parent starts at 16 and, being two bytes
    // long, puts the first item at 18; if that list has 10 bytes, the second starts at 28.
    quint32 offset = quint32(4 * n + 8);
    appendU32(bytes, offset);
    offset += 2;
    for (const QByteArray& list : lists) {
        appendU32(bytes, offset);
        offset += quint32(list.size());
    }
    bytes.append(QByteArray(2, '\0'));
    for (const QByteArray& list : lists)
        bytes.append(list);
    return bytes;
}

bool setMimeShellIdList(QMimeData* mime, const QList<FS::PathInfo>& items)
{
    if (!mime || items.isEmpty())
        return false;
    mime->setData(QLatin1String(MimeShellIdList), shellIdListBytes(items));
    return true;
}

// Offsets are checked before use because the bytes may come from another program. With 20 bytes
// the count can be at most 3: 20 / 6 gives 3, and 8 + 4 * 3 is exactly 20, so the offset words can
// be read without going past the end.
QList<FS::PathInfo> pathInfosFromShellIdList(const QByteArray& bytes)
{
    QList<FS::PathInfo> result;
    if (bytes.size() < 8)
        return result;
    const quint32 n = readU32(bytes, 0);
    // Every item needs an offset word and at least a terminator.
    if (n > quint32(bytes.size()) / 6 || 8 + 4 * qint64(n) > bytes.size())
        return result;
    const quint32 parentOffset = readU32(bytes, 4);
    if (parentOffset >= quint32(bytes.size()))
        return result;
    FS::PathId parent = FS::storedPathId(bytes.mid(int(parentOffset)));
    if (parent.isEmpty())
        return result;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 offset = readU32(bytes, int(8 + 4 * i));
        // One bad item discards those already read, so a caller does not act on part of a
        // selection.
        if (offset >= quint32(bytes.size()))
            return QList<FS::PathInfo>();
        const FS::PathId item = FS::storedPathId(bytes.mid(int(offset)));
        if (item.isEmpty())
            return QList<FS::PathInfo>();
        result << FS::PathInfo::fromIdList(FS::joinPathIds(parent, item));
    }
    return result;
}

QList<FS::PathInfo> pathInfosFromMimeData(const QMimeData* mime)
{
    QList<FS::PathInfo> result;
    if (!mime)
        return result;
    // When the shell format is present its result is final; the URLs are not tried even if it
    // yields nothing.
    if (mime->hasFormat(QLatin1String(MimeShellIdList)))
        return pathInfosFromShellIdList(mime->data(QLatin1String(MimeShellIdList)));
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            result << FS::PathInfo::fromPath(url.toLocalFile());
    }
    return result;
}

void setMimeImageData(QMimeData* mime, const QImage& image, const QString& name)
{
    if (!mime)
        return;
    mime->setImageData(image);
    // parseMimeData reads this name back as UTF-8. Without it, the name falls back to a URL or the
    // default.
    if (!name.isEmpty())
        mime->setData(QLatin1String(MimeFileName), name.toUtf8());
}

bool setMimeUrls(QMimeData* mime, const QStringList& paths)
{
    if (!mime)
        return false;
    QList<QUrl> urls;
    for (const QString& p : paths) {
        if (!p.isEmpty())
            urls << QUrl::fromLocalFile(p);
    }
    // If only empty paths were given, the mime data is left as it was.
    if (urls.isEmpty())
        return false;
    mime->setUrls(urls);
    return true;
}

bool setMimeUrl(QMimeData* mime, const QString& path)
{
    if (!mime || path.isEmpty())
        return false;
    mime->setUrls(QList<QUrl>{QUrl::fromLocalFile(path)});
    return true;
}

QString defaultPasteName()
{
    return QStringLiteral("noname.png");
}
