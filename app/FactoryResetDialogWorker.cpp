#include "app/FactoryResetDialogWorker.h"

#include "common/fs/RemoveDirectoryTree.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

void FactoryResetDialogWorker::processReset()
{
    const QString folder =
        QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    // The result is not checked: whatever could not be deleted stays, and the reset still ends.
    // removeDirectoryTree refuses an empty path and the root, and never follows links.
    if (QFileInfo(folder).isDir())
        removeDirectoryTree(folder);
    emit finished();
}
