#include "common/shell/CoSandbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {
CoSandbox* g_sandbox = nullptr;
}

CoSandbox::CoSandbox(QObject* parent)
    : QObject(parent)
{
}

CoSandbox::~CoSandbox()
{
    // Cleared so a call after the application object (or a test) destroyed us makes a new one.
    if (g_sandbox == this)
        g_sandbox = nullptr;
}

CoSandbox* CoSandbox::instance()
{
    if (!g_sandbox)
        g_sandbox = new CoSandbox(QCoreApplication::instance());
    return g_sandbox;
}

bool CoSandbox::isSandboxed()
{
    return false;
}

bool CoSandbox::hasAccess(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

bool CoSandbox::requestAccess(const QString& path, int options, QString* outPath, bool* outPrompted)
{
    Q_UNUSED(options)
    // Nothing to ask for: the path is granted as it is, without looking at it.
    if (outPrompted)
        *outPrompted = false;
    if (outPath)
        *outPath = path;
    return true;
}

bool CoSandbox::requestAccessForMimeData(const QMimeData* data)
{
    if (!data)
        return true;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (!requestAccess(folder, 0, nullptr, nullptr))
            return false;
    }
    return true;
}

bool CoSandbox::isReadable(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && info.isDir())
        return info.isReadable();
    emit instance()->removed(path);
    return false;
}

bool CoSandbox::resetAccessPermissions()
{
    return false;
}

bool CoSandbox::requestInitialFolderAccess(const QString& path)
{
    Q_UNUSED(path)
    return true;
}
