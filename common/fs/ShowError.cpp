/*
 * Shows a text in a modal message box and returns once the box is closed.
 */
#include "common/fs/ShowError.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace FS {

void showError(const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::translate("FS", "error/error"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Close);
    box.exec();
}

} // namespace FS
