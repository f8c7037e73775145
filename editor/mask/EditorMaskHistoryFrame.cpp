/*
 * Builds its buttons once from the history's thumbnails, and a click passes the button's index to
 * the item and then emits historySelected, on which the owner closes the popup.
 */
#include "editor/mask/EditorMaskHistoryFrame.h"

#include "common/widgets/CoIconButton.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/mask/MaskHistory.h"

#include <QGridLayout>
#include <QPixmap>

EditorMaskHistoryFrame::EditorMaskHistoryFrame(EditorMaskItem* item, QWidget* parent)
    : QFrame(parent)
    , m_item(item)
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QList<QImage> thumbnails = maskHistoryThumbnails();
    for (int k = 0; k < thumbnails.size(); ++k) {
        auto* button = new CoIconButton(this);
        const QPixmap pixmap = QPixmap::fromImage(thumbnails.at(k));
        button->setIconPixmaps(pixmap, pixmap, QSize(64, 64));
        // The index ties the button to its history entry, counted as the history stood when the
        // grid was built.
        button->setProperty("_index", k);
        // Fills row by row: k = 3 lands in row 1, column 1.
        grid->addWidget(button, k / 2, k % 2);
        connect(button, &CoIconButton::clicked, this, &EditorMaskHistoryFrame::onThumbnailButtonClicked);
    }
    // An odd count leaves the last row with an empty, disabled cell so both columns keep their width.
    if (thumbnails.size() % 2 == 1) {
        auto* filler = new CoIconButton(this);
        filler->setEnabled(false);
        grid->addWidget(filler, thumbnails.size() / 2, 1);
    }
}

void EditorMaskHistoryFrame::onThumbnailButtonClicked()
{
    if (!sender())
        return;
    const int index = sender()->property("_index").toInt();
    if (m_item)
        m_item->selectHistory(index);
    // Emitted even without an item, so the popup still closes.
    emit historySelected();
}
