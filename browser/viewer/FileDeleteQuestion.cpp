/*
 * Asks a Yes/No question that names the last level of the path, or agrees at once when the stored
 * setting is false; without a stored setting it asks.
 */
#include "browser/viewer/FileDeleteQuestion.h"

#include "common/fs/PathInfo.h"
#include "common/shell/CoConfigStore.h"

#include <QApplication>
#include <QMessageBox>

bool confirmFileDelete(const QString& path)
{
    if (!CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool())
        return true;
    const FS::PathInfo info = FS::PathInfo::fromPath(path);
    const QString name = info.names().isEmpty() ? QString() : info.names().last();
    QMessageBox box(QMessageBox::NoIcon, QString(), QObject::tr("fileop/querydelete").replace(QLatin1String("%1"), name),
        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Enter therefore confirms; any result but Yes refuses.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
