#pragma once

#include "editor/pageparts/EditorFilmWidget.h"

class CoImageListFileItemDelegate;
class CoImageListItemDelegate;
class CoImageListWidget;
class FilterFilmWorker;
class QVBoxLayout;

// A film page built on a list of pictures, presets or looks at the top, rendered by its own film
// worker; the list has three columns of titled cells.
class EditorFilmListPage : public EditorFilmWidget {
    Q_OBJECT
public:
    ~EditorFilmListPage() override;

    bool isSelectionCommitted() const override;
    void setSelectionCommitted(bool committed) override;

    CoImageListWidget* listWidget() const { return m_list; }
    FilterFilmWorker* worker() const { return m_worker; }

protected:
    // Cells of 100x60 showing whole pictures, "none" drawn for the empty entry. The list takes
    // the delegate, which draws its cells.
    EditorFilmListPage(QWidget* parent, CoImageListFileItemDelegate* delegate);
    // Cells of itemSize drawn by the delegate, the title over the picture when textOverImage.
    EditorFilmListPage(QWidget* parent, CoImageListItemDelegate* delegate, const QSize& itemSize,
                       bool textOverImage);

    QVBoxLayout* pageLayout() const { return m_layout; }

    CoImageListWidget* m_list = nullptr;
    FilterFilmWorker* m_worker = nullptr;

private:
    QVBoxLayout* m_layout = nullptr;
};
