/*
 * Looks up a file's stored flag in the thumbnail database and shows it on three buttons.
 */
#include "browser/fullscreen/FileFlagButtons.h"

#include "browser/thumbnails/ThumbnailDatabase.h"

#include "common/widgets/CoIconButton.h"

#include <utility>

void showFileFlag(const QString& path, CoIconButton* pick, CoIconButton* reject, CoIconButton* unflag)
{
    bool found = false;
    int flag = -1;
    if (!path.isEmpty() && ThumbnailDatabase::instance())
        flag = ThumbnailDatabase::instance()->fileFlag(path, &found);
    // An empty path, no database or no record leaves all three buttons disabled and unchecked.
    // With a stored flag of 1, pick is checked and disabled while the other two can be clicked.
    const bool known = !path.isEmpty() && found;
    // Flag values: 0 unflagged, 1 picked, 2 rejected.
    for (const auto& b : {std::make_pair(pick, 1), std::make_pair(reject, 2), std::make_pair(unflag, 0)}) {
        b.first->setEnabled(known && flag != b.second);
        b.first->setChecked(known && flag == b.second);
    }
}
