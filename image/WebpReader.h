#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

namespace IMG {

// What a WebP read found besides the picture.
struct WebpReadInfo {
    QSize fullSize;           // the canvas the file states; invalid when its header does not tell
    int frameCount = 0;       // frames of an animation, 1 for a still picture
    const char* errorKey = ""; // the text key of a refusal or failure; empty when read
};

// Whether the bytes begin a RIFF file of WebP.
bool isWebpData(const QByteArray& head);

// Decodes a WebP from the random-access device (from its start) through libwebp: a still
// picture, or an animation's first frame on its canvas, as Qt's plug-in gives them (RGB32, or
// ARGB32 when the file has alpha or is animated; the canvas transparent where the first frame
// does not reach). The canvas must lie within the decode limit and each frame's coded chunks
// must fill it (pixelDataFits). The coded data is fed to the decoder in slices; between them the
// request's cancel (DecodeControl) stops the read. A still picture wanted in box (or within
// maxPixels when box is empty; 0: no limit) comes out of libwebp's own scaling. False, with
// errorKey set and picture null, when refused or undecodable.
bool readWebp(QIODevice* device, const QSize& box, uint maxPixels, QImage* picture, WebpReadInfo* info);

} // namespace IMG
