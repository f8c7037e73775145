#include "common/platform/FolderPrompt.h"

#include <QFileDialog>
#include <QMessageBox>

QString askForFolder(const QString& title, const QString& question, const QString& startFolder)
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(nullptr, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return QString();
    return QFileDialog::getExistingDirectory(nullptr, title, startFolder, QFileDialog::ShowDirsOnly);
}
