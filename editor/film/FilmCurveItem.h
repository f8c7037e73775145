#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// One look of the film looks list: a named look, an ".acv" preset or the none entry, with
// the thumbnail rendered from the photo with that look.
struct FilmCurveItem {
    QString group;
    QString name;
    QString title;
    // A preset file, a look built into the film worker ("@..."), or empty for none.
    QString path;
    QColor color;
    QImage thumbnail;
};
