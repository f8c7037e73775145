/*
 * Shows an item through the file manager's D-Bus service and falls back to opening its folder when
 * that call fails. Failures known before revealInExplorer returns go to showError, while those of
 * the started xdg-open process arrive later through the event loop and become a toast.
 */
#include "common/platform/FileManager.h"

#include "common/fs/ShowError.h"
#include "common/widgets/CoToastHolder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool showItemsOverDBus(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread for up to 5000 ms; a missing service or a timeout comes back as an
    // error message, which counts as not shown.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void toastNoFileManager()
{
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(QApplication::activeWindow()),
                               QCoreApplication::translate("FS", "error/execfinder"));
}

// Opens the folder through xdg-open. It answers only when it has tried: a desktop with no
// program for folders makes it fail after this returned, and then a toast says so. A file
// manager that keeps xdg-open waiting outlives it when the program ends.
bool openFolder(const QString& folder)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    // The process object has to live on after this function returns, so the application is its
    // parent and the handlers below delete it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({folder});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             toastNoFileManager();
                         process->deleteLater();
                     });
    // A process that fails to start emits no finished signal, so that case needs its own toast and
    // clean-up. A crash does emit finished, and handling it here too would show the toast twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        toastNoFileManager();
        process->deleteLater();
    });
    process->start();
    // True means only that the start was requested.
    return true;
}

} // namespace

namespace FS {

void revealInExplorer(const PathInfo& item)
{
    if (item.idList().size() <= 1)
        return;
    const QString path = item.filePath();
    const QFileInfo info(path);
    bool shown = false;
    if (!path.isEmpty() && info.exists()) {
        shown = showItemsOverDBus(info.absoluteFilePath());
        // For /a/b.txt the folder opened is /a, without the item being selected.
        if (!shown)
            shown = openFolder(info.absolutePath());
    }
    if (!shown)
        showError(QCoreApplication::translate("FS", "error/execfinder"));
}

} // namespace FS
