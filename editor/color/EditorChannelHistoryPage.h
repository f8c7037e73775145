#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

#include <functional>

class CoIconButton;

// A tone page whose editor keeps an undo history per channel: undo and redo under the editor,
// then compare, reset (of the shown channel), cancel and apply.
class EditorChannelHistoryPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    using EditorPropertyWidget::EditorPropertyWidget;

    QImage previewResultImage() override { return m_result; }
    CoIconButton* undoButton() const { return m_undoButton; }
    CoIconButton* redoButton() const { return m_redoButton; }

protected:
    // Makes undo and redo (disabled) in the bottom frame for the caller to lay out; editor
    // takes their steps and the reset.
    template <class Editor>
    void createHistoryButtons(Editor* editor)
    {
        m_undo = [editor] { editor->undo(); };
        m_redo = [editor] { editor->redo(); };
        m_resetChannel = [editor] { editor->resetChannel(); };
        makeHistoryButtons();
    }
    void addPageButtons();
    void showHistoryCounts(int undoCount, int redoCount);

    QImage m_result;

private slots:
    void onButtonClicked();

private:
    void makeHistoryButtons();

    std::function<void()> m_undo;
    std::function<void()> m_redo;
    std::function<void()> m_resetChannel;
    CoIconButton* m_undoButton = nullptr;
    CoIconButton* m_redoButton = nullptr;
};
