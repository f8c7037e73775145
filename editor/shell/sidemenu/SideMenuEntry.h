#pragma once

#include <QList>
#include <QString>

// One record of the side menu's filter catalogue: a group heading or a filter.
struct SideMenuEntry {
    bool isHeader = false;
    // Action id of the filter; empty for a heading.
    QString id;
    // Theme icon name; empty for a heading.
    QString iconName;
    // Translated title (of the filter or of the group).
    QString title;
};

using SideMenuEntryList = QList<SideMenuEntry>;
