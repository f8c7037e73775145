/*
 * Builds the frame shared by list-based film pages: a layout with a three-column list on top and a
 * worker owned by the page. Subclasses add their controls below through pageLayout and submit
 * their runs to m_worker.
 */
#include "editor/film/EditorFilmListPage.h"

#include "common/shell/Themes.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/film/FilterFilmWorker.h"

#include <QVBoxLayout>

namespace {

// Returns the delegate it sets up, so that this can happen inside the argument list of the
// delegating constructor below.
CoImageListFileItemDelegate* wholePictures(CoImageListFileItemDelegate* delegate)
{
    delegate->setAspectMode(0);
    delegate->setEmptyItemImage(themeImagePath(QStringLiteral("overlay_none.png")));
    return delegate;
}

} // namespace

EditorFilmListPage::EditorFilmListPage(QWidget* parent, CoImageListFileItemDelegate* delegate)
    : EditorFilmListPage(parent, wholePictures(delegate), QSize(100, 60), false)
{
}

EditorFilmListPage::EditorFilmListPage(QWidget* parent, CoImageListItemDelegate* delegate, const QSize& itemSize,
                                       bool textOverImage)
    : EditorFilmWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);

    m_list = new CoImageListWidget(this);
    m_list->setItemSize(itemSize);
    m_list->setColumnCount(3);
    m_list->setTextVisible(true);
    m_list->setTextOverImage(textOverImage);
    m_list->setItemDelegate(delegate);
    // The stretch of 1 gives the list the spare height; rows added later without stretch keep
    // their own.
    m_layout->addWidget(m_list, 1);

    m_worker = new FilterFilmWorker;
}

// Subclass members are already destroyed at this point. A subclass whose data is used by a run
// must therefore call stopRuns in its own destructor as well.
EditorFilmListPage::~EditorFilmListPage()
{
    // The worker is in use until the run in flight has returned.
    stopRuns();
    delete m_worker;
    m_worker = nullptr;
}

bool EditorFilmListPage::isSelectionCommitted() const
{
    return m_list->isSelectionCommitted();
}

void EditorFilmListPage::setSelectionCommitted(bool committed)
{
    m_list->setSelectionCommitted(committed);
}
