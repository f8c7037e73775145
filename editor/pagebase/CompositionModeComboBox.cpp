/*
 * Fills a combo box with one entry per row of the composition-mode table; a mode is selected
 * through the item data, while the current mode is read back from the table by row number.
 */
#include "editor/pagebase/CompositionModeComboBox.h"

#include "editor/filter/ColorUtil.h"

#include <cstring>

CompositionModeComboBox::CompositionModeComboBox(QWidget* parent)
    : CoTrackingComboBox(parent)
{
    for (int row = 0; row < ColorUtil::compositionModeRowCount(); ++row) {
        const ColorUtil::ModeRow mode = ColorUtil::compositionModeRow(row);
        if (mode.label[0] == '\0') {
            // The separator must occupy its row, or compositionMode() would read the wrong table
            // row for later entries.
            insertSeparator(row);
            continue;
        }
        const QString text = std::strchr(mode.label, '/') ? tr(mode.label) : QString::fromLatin1(mode.label);
        insertItem(row, text, mode.mode);
    }
}

void CompositionModeComboBox::setCompositionMode(int mode)
{
    if (ColorUtil::compositionModeName(mode).isEmpty())
        return;
    const int index = findData(mode, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index != QComboBox::currentIndex())
        setCurrentIndex(index);
}

int CompositionModeComboBox::compositionMode() const
{
    return ColorUtil::compositionModeAt(currentIndex());
}
