#pragma once

#include "image/Exif.h"

#include <tuple>

class CoIconButton;
class QWidget;
class ZoomNavigation;

// The GPS button, the play button and the navigator that the full-screen view and the loupe
// panes lay over their picture, all hidden. Made in this order so the navigator stacks on top.
std::tuple<CoIconButton*, CoIconButton*, ZoomNavigation*> createZoomOverlayButtons(QWidget* parent);

// The GPS button is enabled for a picture with a position and shown only when also asked for.
void updateGpsButton(CoIconButton* button, const IMG::Exif& exif, bool show);
