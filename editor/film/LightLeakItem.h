#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// One picture of the light leak list (or the none entry), with the picture read once and the
// thumbnail rendered from the photo with it.
struct LightLeakItem {
    QString name;
    QString title;
    // Empty for the none entry.
    QString path;
    // "fill" covers the photo keeping the picture's aspect; "stretch" stretches it.
    QString type = QStringLiteral("stretch");
    QImage image;
    bool imageLoaded = false;
    QColor color;
    QImage thumbnail;
};
