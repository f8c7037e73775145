#pragma once
// What the viewer page tests share: folders of small pictures and a load that waits for the list.
#include "browser/files/ImageFileModel.h"
#include "browser/viewer/ViewerWidget.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QString>

// Writes n small PNGs named <prefix><i>.png into folder, each of its own hue (hueStep apart).
inline bool writePngFolder(const QString& folder, int n, const QString& prefix, int hueStep)
{
    QDir().mkpath(folder);
    for (int i = 0; i < n; ++i) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * hueStep, 200, 200));
        if (!image.save(QStringLiteral("%1/%2%3.png").arg(folder, prefix).arg(i), "PNG"))
            return false;
    }
    return true;
}

// Loads the folder into the page; true once its file model has finished listing.
inline bool loadAndWait(ViewerWidget& page, const QString& folder)
{
    QSignalSpy finished(page.fileModel(), &ImageFileModel::finished);
    page.load(FS::PathInfo::fromPath(folder), true, true);
    return finished.wait(20000) || finished.count() > 0;
}

// Creates the page, shows it at the given size and loads the folder as loadAndWait does.
inline bool showAndLoad(ViewerWidget& page, const QString& folder, const QSize& size)
{
    page.created();
    page.resize(size);
    page.show();
    return loadAndWait(page, folder);
}
