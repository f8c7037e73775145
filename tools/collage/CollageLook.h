#pragma once

#include <QSize>
#include <QString>

// The page's canvas settings, applied together at the cost of one layout.
struct CollageLook {
    QSize size;
    int margin = 0;
    QString marginUnit;
    int spacing = 0;
    QString spacingUnit;
    int round = 0;
    bool breakSpacing = false;
    bool noisyPath = false;
};
