#pragma once

#include <functional>

class QAbstractItemModel;
class QEvent;
class QLabel;
class QMimeData;
class QString;
class QTreeView;
class QWidget;

// The file list of the batch dialogs that take dropped files: a flat tree view of the dialog's
// model, which the dialog watches, and a hint centred over it while it is empty.
namespace BatchDropFileList {

// The view, named "fileList", with the dialog filtering its events and its viewport's (drags
// reach the viewport, not the view).
QTreeView* createView(QAbstractItemModel* model, QWidget* dialog);

// The hint "dropHint" with the given text, laid over the dialog.
QLabel* createDropHint(const QString& text, QWidget* dialog);

// Keeps the hint at the centre of the view.
void centreHint(QLabel* hint, QTreeView* view, QWidget* dialog);

// Drags of the view are copies. True for the drag events it took; a drop calls dropped with its
// data once the sandbox lets the files be read.
bool takeDragEvent(QEvent* event, const std::function<void(const QMimeData*)>& dropped);

} // namespace BatchDropFileList
