#pragma once

#include <QImage>
#include <QString>

// The pictures of brush tip files as decoded, shared by every stroke renderer and thread: a tip
// of the user's may be a large picture, so what shows a brush on the window's thread has its
// files decoded on a worker first (preload) and then only takes them from here.
class BrushTipPictures {
public:
    // The picture of a tip file, decoded now unless it is kept; null for a file that cannot be
    // read or is larger than the renderer takes.
    static QImage read(const QString& path);
    // Decodes a tip file and the numbered companions beside it ("name-1.png", ...), as a
    // renderer reads them.
    static void preload(const QString& path);
    // Whether the tip file and its companions are all kept, so that reading them costs nothing.
    static bool isLoaded(const QString& path);

private:
    static QString companion(const QString& path, int index);
};
