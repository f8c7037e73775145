/*
 * Puts file lists on the desktop clipboard and hands lists found there to a callback. Copying
 * writes the same URLs as a plain list and again below a leading verb line, then reads the
 * clipboard back to learn whether it took them. Pasting works out from the same markers whether
 * the files were cut, and clears the clipboard once the callback reports a finished move.
 */
#include "common/platform/FileClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const char* const kGnomeCopiedFiles = "x-special/gnome-copied-files";
const char* const kKdeCutSelection = "application/x-kde-cutselection";
const char* const kUriList = "text/uri-list";

QClipboard* clipboard()
{
    // The clipboard needs a GUI application object; with a plain QCoreApplication, or none, the
    // result is null and the callers give up.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Whether the clipboard's data marks its files as cut (to be moved by the paste).
bool isCut(const QMimeData* data)
{
    if (data->hasFormat(QLatin1String(kGnomeCopiedFiles))) {
        const QByteArray text = data->data(QLatin1String(kGnomeCopiedFiles));
        const int end = text.indexOf('\n');
        const QByteArray verb = (end < 0 ? text : text.left(end)).trimmed();
        if (verb == "cut")
            return true;
        if (verb == "copy")
            return false;
    }
    if (data->hasFormat(QLatin1String(kKdeCutSelection)))
        return data->data(QLatin1String(kKdeCutSelection)).trimmed() == "1";
    return false;
}

} // namespace

bool copyFilesToClipboard(const QStringList& paths, bool cut)
{
    QClipboard* board = clipboard();
    if (!board)
        return false;

    QList<QUrl> urls;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            urls.append(QUrl::fromLocalFile(path));
    }

    QByteArray uriList;
    QByteArray gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QUrl& url : urls) {
        const QByteArray encoded = url.toEncoded();
        uriList += encoded + "\r\n";
        gnome += '\n' + encoded;
    }

    auto* data = new QMimeData;
    // setUrls would drop an empty list; the list format is written by hand so that it is always there.
    data->setData(QLatin1String(kUriList), uriList);
    data->setData(QLatin1String(kGnomeCopiedFiles), gnome);
    if (cut)
        data->setData(QLatin1String(kKdeCutSelection), QByteArrayLiteral("1"));
    // The clipboard takes ownership of data here, so it is not deleted in this function.
    board->setMimeData(data);

    // The clipboard may refuse (no display connection, another owner at once): read it back.
    const QMimeData* now = board->mimeData();
    if (!now || !now->hasFormat(QLatin1String(kUriList)) || !now->hasFormat(QLatin1String(kGnomeCopiedFiles)))
        return false;
    // Comparing the text also catches another program's list that offers the same formats.
    return now->data(QLatin1String(kGnomeCopiedFiles)) == gnome;
}

void pasteFilesFromClipboard(PasteFilesCallback callback, void* userData)
{
    QClipboard* board = clipboard();
    if (!board || !callback)
        return;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasUrls())
        return;
    const bool cut = isCut(data);
    const Qt::DropAction action = cut ? Qt::TargetMoveAction : Qt::CopyAction;
    // The data belongs to the clipboard, so it may be cleared only after the callback has finished
    // with it.
    if (callback(action, data, userData) && cut)
        board->clear();
}

bool clipboardHasLocalFiles()
{
    QClipboard* board = clipboard();
    if (!board)
        return false;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}
