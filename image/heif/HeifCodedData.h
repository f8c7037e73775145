#pragma once

#include <QtGlobal>

class QIODevice;

namespace HEIF {

// What a HEIF file's item boxes say of the coded data one picture item decodes from.
struct CodedData {
    bool read = false;  // the file's meta box and its item locations were read
    quint64 bytes = 0;  // bytes of the distinct extents the item and the items it derives from name
    quint64 tiles = 0;  // tiles of its grids (each reference counted, repeated ones too)
    quint64 reads = 0;  // bytes its decode reads: each item's distinct bytes each time it is named,
                        // its alpha's and other auxiliary pictures' included
    // Whether an HEVC- or AV1-coded item it decodes from (itself, or a tile) states in its
    // spatial extent (ispe) another size than its own coded stream's (HEVC: the sequence
    // parameter set in its hvcC, before or after the stream's conformance window; AV1: its first
    // frame's size, or its sequence header's largest frame, from the OBUs its data begins with
    // or its av1C's): libheif answers the stated size but decodes the stream's.
    bool sizeDisagrees = false;
};

// Reads the item locations (iloc), references (iref) and types (iinf) of the file on the
// random-access device and follows item from a grid, overlay or identity item to the items it is
// derived from: an extent named by many tiles counts once, so a grid that repeats one coded tile
// holds that tile's bytes only (but is read as often as it is named). The device's position is
// kept.
CodedData codedData(QIODevice* device, quint32 item);

} // namespace HEIF
