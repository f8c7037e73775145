#pragma once

#include <QString>

class ImageFileModel;
class QAbstractItemView;

// What the grid and the details list do while the copier reports: every file that arrived is
// read again, and when the run ends the last one becomes current and is scrolled into view.
void reloadCopiedFile(ImageFileModel* model, bool success, const QString& dstFilePath, QString* lastCopied);
void selectLastCopiedFile(QAbstractItemView* view, ImageFileModel* model, const QString& lastCopied);
