/*
 * Builds the undo, redo and page buttons of a tone page and sends their clicks through one slot.
 * The functions that slot calls for undo, redo and reset are stored by createHistoryButtons before
 * it makes the buttons.
 */
#include "editor/color/EditorChannelHistoryPage.h"

#include "common/widgets/CoIconButton.h"

void EditorChannelHistoryPage::makeHistoryButtons()
{
    m_undoButton = new CoIconButton(bottomFrame());
    m_undoButton->setText(tr("history/undo"));
    m_undoButton->setEnabled(false);
    m_redoButton = new CoIconButton(bottomFrame());
    m_redoButton->setText(tr("history/redo"));
    m_redoButton->setEnabled(false);
    connect(m_undoButton, &QAbstractButton::clicked, this, &EditorChannelHistoryPage::onButtonClicked);
    connect(m_redoButton, &QAbstractButton::clicked, this, &EditorChannelHistoryPage::onButtonClicked);
}

void EditorChannelHistoryPage::addPageButtons()
{
    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(resetButton(), &QAbstractButton::clicked, this, &EditorChannelHistoryPage::onButtonClicked);
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorChannelHistoryPage::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorChannelHistoryPage::onButtonClicked);
    }
}

// Both buttons are used unchecked, so createHistoryButtons has to run before the first counts
// arrive.
void EditorChannelHistoryPage::showHistoryCounts(int undoCount, int redoCount)
{
    m_undoButton->setEnabled(undoCount > 0);
    m_redoButton->setEnabled(redoCount > 0);
}

void EditorChannelHistoryPage::onButtonClicked()
{
    // Clicks during a run are dropped, cancel included, so apply cannot take the previous image
    // while a newer one is due.
    if (isProcessing())
        return;
    // The null checks below keep a call without a sender from matching a reset, cancel or apply
    // button that was not made.
    QObject* button = sender();
    if (button == m_undoButton)
        m_undo();
    else if (button == m_redoButton)
        m_redo();
    else if (button && button == resetButton())
        m_resetChannel();
    else if (button && button == cancelButton())
        closePage();
    else if (button && button == applyButton())
        apply(m_result);
}
