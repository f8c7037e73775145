#include "common/platform/FileManager.h"

#include "common/fs/ShowError.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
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
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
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
        if (!shown)
            shown = QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
    }
    if (!shown)
        showError(QCoreApplication::translate("FS", "error/execfinder"));
}

} // namespace FS
