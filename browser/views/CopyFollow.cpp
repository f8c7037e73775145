/*
 * Passes one caller-owned string between two steps: each successful copy overwrites it, and the
 * closing step looks that path up in the model.
 */
#include "browser/views/CopyFollow.h"

#include "browser/files/ImageFileModel.h"

#include <QAbstractItemView>

void reloadCopiedFile(ImageFileModel* model, bool success, const QString& dstFilePath, QString* lastCopied)
{
    if (!success || !model)
        return;
    model->reloadFile(dstFilePath, false, true);
    *lastCopied = dstFilePath;
}

void selectLastCopiedFile(QAbstractItemView* view, ImageFileModel* model, const QString& lastCopied)
{
    if (lastCopied.isEmpty() || !model)
        return;
    const QModelIndex index = model->indexOfFile(lastCopied);
    // A path the model does not list yields an invalid index, and the current item stays as it
    // was.
    if (index.isValid()) {
        view->setCurrentIndex(index);
        view->scrollTo(index, QAbstractItemView::EnsureVisible);
    }
}
