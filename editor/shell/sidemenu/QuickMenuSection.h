#pragma once

#include <QList>
#include <QString>

class QAction;

// One titled section of the quick menu. The actions belong to whoever built the list; each
// carries its ActionProperty as data.
struct QuickMenuSection {
    QString title;
    // Buttons per grid row.
    int columns = 1;
    QList<QAction*> actions;
};

using QuickMenuSectionList = QList<QuickMenuSection>;
