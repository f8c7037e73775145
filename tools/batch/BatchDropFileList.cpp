/*
 * Builds the list view and hint of a dialog and handles their drag events. The dialog is parent
 * and event filter for the view, so its filter is expected to pass events on to takeDragEvent().
 */
#include "tools/batch/BatchDropFileList.h"

#include "common/shell/CoSandbox.h"
#include "tools/batch/ToolTabPage.h"

#include <QDropEvent>
#include <QLabel>
#include <QTreeView>

namespace BatchDropFileList {

namespace {
const char kDropHintStyle[] =
    "QLabel { background: rgba( 0, 0, 0, 48 ); padding: 4px; border-radius: 8px; color: #ffffff; }";
} // namespace

QTreeView* createView(QAbstractItemModel* model, QWidget* dialog)
{
    auto* view = new QTreeView(dialog);
    view->setObjectName(QStringLiteral("fileList"));
    view->setModel(model);
    view->setUniformRowHeights(true);
    view->setIndentation(0);
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    view->setMinimumHeight(1);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setAcceptDrops(true);
    view->installEventFilter(dialog);
    view->viewport()->installEventFilter(dialog);
    return view;
}

QLabel* createDropHint(const QString& text, QWidget* dialog)
{
    auto* hint = new QLabel(text, dialog);
    hint->setObjectName(QStringLiteral("dropHint"));
    // The hint lies over the view, so mouse events must pass through it to the list.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setStyleSheet(QString::fromLatin1(kDropHintStyle));
    hint->adjustSize();
    return hint;
}

void centreHint(QLabel* hint, QTreeView* view, QWidget* dialog)
{
    // The hint is a child of the dialog, so the centre is mapped to dialog coordinates; the dialog
    // must be an ancestor of the view.
    const QPoint centre = view->mapTo(dialog, view->rect().center());
    hint->move(centre - QPoint(hint->width() / 2, hint->height() / 2));
}

bool takeDragEvent(QEvent* event, const std::function<void(const QMimeData*)>& dropped)
{
    if (ToolTabPage::acceptDrag(event))
        return true;
    QDropEvent* drop = ToolTabPage::acceptDrop(event);
    if (!drop)
        return false;
    // A refused access still returns true: the drop is consumed, but dropped is not called.
    if (CoSandbox::requestAccessForMimeData(drop->mimeData()))
        dropped(drop->mimeData());
    return true;
}

} // namespace BatchDropFileList
