#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

class ProjectWriter;

namespace IMG {
class Image;
}

// What a project or macro file is made of, gathered from the work area before the writer runs.
struct ProjectContent {
    // The edited image: current pixels, DPI and metadata.
    const IMG::Image* edited = nullptr;
    QVariant decoration;
    QVariantList objects;
    // The picture as the user sees it (decoration and objects painted on); used only when
    // there are objects.
    QImage composed;
};

// Entries of ".dmxprj" and ".dmxmcr" files.
namespace ProjectEntries {

constexpr int MaxThumbnailPixels = 262144;

void writeProject(ProjectWriter* writer, const ProjectContent& content, const QList<QImage>& historyImages);
void writeMacro(ProjectWriter* writer, const ProjectContent& content, const QList<ActionProperty>& actions,
                const QVariantMap& parameters);

// The size a preview is reduced to for "thumbnail.png" (at most MaxThumbnailPixels pixels).
QSize thumbnailSize(const QSize& size);
int dotsPerMeter(int dpi);

} // namespace ProjectEntries
