/*
 * Fills a combo box with one entry per row of the blend-mode table, so index and table row stay
 * equal, and selects an entry by turning a mode number into its key string.
 */
#include "editor/pagebase/BlendModeComboBox.h"

#include "editor/filter/ColorUtil.h"

#include <cstring>

BlendModeComboBox::BlendModeComboBox(QWidget* parent)
    : CoTrackingComboBox(parent)
{
    for (int row = 0; row < ColorUtil::blendModeRowCount(); ++row) {
        const ColorUtil::ModeRow mode = ColorUtil::blendModeRow(row);
        if (mode.label[0] == '\0') {
            insertSeparator(row);
            continue;
        }
        // "Xor" is a plain label, not a translation key.
        const QString text = std::strchr(mode.label, '/') ? tr(mode.label) : QString::fromLatin1(mode.label);
        insertItem(row, text, QString::fromLatin1(mode.key));
    }
}

void BlendModeComboBox::setBlendMode(int mode)
{
    const QString key = ColorUtil::blendModeName(mode);
    // A mode without a key leaves the current selection as it is.
    if (key.isEmpty())
        return;
    const int index = findData(key, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index != QComboBox::currentIndex())
        setCurrentIndex(index);
}
