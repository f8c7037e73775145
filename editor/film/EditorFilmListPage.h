#pragma once

#include "editor/film/EditorFilmWidget.h"

class CoImageListFileItemDelegate;
class CoImageListWidget;
class FilterFilmWorker;
class QVBoxLayout;

// A film page built on a list of pictures or presets at the top, rendered by its own film
// worker: the list in three columns of titled 100x60 cells, "none" drawn for the empty entry.
class EditorFilmListPage : public EditorFilmWidget {
    Q_OBJECT
public:
    ~EditorFilmListPage() override;

    bool isSelectionCommitted() const override;
    void setSelectionCommitted(bool committed) override;

    CoImageListWidget* listWidget() const { return m_list; }
    FilterFilmWorker* worker() const { return m_worker; }

protected:
    // The list takes the delegate, which draws its cells.
    EditorFilmListPage(QWidget* parent, CoImageListFileItemDelegate* delegate);

    QVBoxLayout* pageLayout() const { return m_layout; }

    CoImageListWidget* m_list = nullptr;
    FilterFilmWorker* m_worker = nullptr;

private:
    QVBoxLayout* m_layout = nullptr;
};
