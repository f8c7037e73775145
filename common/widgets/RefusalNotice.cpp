/*
 * Shows a message box without blocking the caller, reusing the visible one that already belongs to
 * the same window.
 */
#include "common/widgets/RefusalNotice.h"

#include <QApplication>
#include <QMessageBox>

namespace RefusalNotice {

QMessageBox* show(QWidget* owner, const QString& text)
{
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    // One box a window: a second refusal replaces the words of the first.
    if (window) {
        for (QMessageBox* open : window->findChildren<QMessageBox*>(QLatin1String(objectName()), Qt::FindDirectChildrenOnly)) {
            // A closed box is deleted later, through the event loop, so a hidden one can still be
            // found here.
            if (!open->isVisible())
                continue;
            open->setText(text);
            open->raise();
            return open;
        }
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, window,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setObjectName(QLatin1String(objectName()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text keeps characters such as < from being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->open();
    return box;
}

} // namespace RefusalNotice
