#pragma once

#include <QImage>
#include <QSize>

// A new, uninitialised image for pixel work. Pictures of several megabytes are placed on 2 MB
// boundaries and offered to the kernel as huge pages, so touching them the first time costs one
// page fault per 2 MB instead of one per 4 KB; smaller ones are ordinary QImages. Null when the
// size is empty or the memory is not there.
QImage newWorkImage(const QSize& size, QImage::Format format);

// A new image of all-zero bytes (transparent black for the ARGB formats). Large ones are fresh
// pages the kernel maps zeroed on first touch, offered as huge pages; smaller ones are filled.
// Null when the size is empty or the memory is not there.
QImage newClearWorkImage(const QSize& size, QImage::Format format);
