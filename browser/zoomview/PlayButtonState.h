#pragma once

#include "image/Image.h"

#include <QString>

class CoIconButton;

// The centred play button of the full-screen and loupe views, set for the file now shown:
// a video or audio file can always play, a picture only when it is an animated GIF. The
// button carries the path, the kind ("video", "audio", "gif") and the GIF's pixel size for the
// player, and sits centred on its parent, above its siblings.
void setPlayButtonFor(CoIconButton* button, const QString& path, const IMG::Image& image);
