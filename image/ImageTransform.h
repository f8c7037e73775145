#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>

class QIODevice;
struct GifFileType;

namespace IMG {

// Operation codes in terms of the picture as displayed: 1 only made upright, 2 flip
// horizontally, 3 flip vertically, 4 rotate 90° clockwise, 5 rotate 180°, 6 rotate 270°.

// The (first, second) codes applied to a JPEG's stored pixels so that, untagged, it shows the
// stored orientation followed by the operation; a second code of 1 means none.
QPair<int, int> orientationTransforms(int orientation, int operation);

// Turns the file in place through the temporary file (same folder, made by the caller with
// FS::tempFileFor, so it has the file's mode), which replaces the file only once it holds the
// whole turned picture, read back as the program's open reads it (WrittenPicture):
// 1 done, 0 failed (the file is untouched, the reason in error), -1 the file kind is not supported.
// JPEG and GIF are turned without loss (a JPEG's file held whole, a GIF's frames read from the
// file); any other picture is read through the file by the program's reader, turned with no
// more than the picture and its turned copy held, and written again (writeImageFile).
int transformImageFile(int operation, const QString& path, const QString& temporaryPath, bool keepFileTimes,
                       QString* error = nullptr);
// The largest file the lossless JPEG road holds whole (a byte array's at most when 0): for tests.
void setWholeFileTurnLimit(qint64 bytes);

// Lossless JPEG transform with edge trimming, every marker copied; false on any libjpeg warning.
bool transformJpeg(int operation, QIODevice* in, QIODevice* out, int* width, int* height);
// Every record of the GIF copied from in to out as it is read, each frame's indices re-ordered.
bool transformGif(int operation, QIODevice* in, QIODevice* out, int* width, int* height);
// One frame, the decoder positioned after its image descriptor.
bool transformGifFrame(int operation, int screenWidth, int screenHeight, GifFileType* decoder, GifFileType* encoder);

// Sets the orientation entry of a JPEG's Exif block to 1 in place; true when no entry shows
// anything else afterwards.
bool resetJpegOrientation(QByteArray& jpeg);

} // namespace IMG
