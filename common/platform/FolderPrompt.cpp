/*
 * Asks a Yes/No question with Yes as the default button, then offers a folder dialog; both are
 * modal and hold the caller until the user answers.
 */
#include "common/platform/FolderPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

QString askForFolder(const QString& title, const QString& question, const QString& startFolder)
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(QApplication::activeWindow(), title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return QString();
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startFolder, QFileDialog::ShowDirsOnly);
}
