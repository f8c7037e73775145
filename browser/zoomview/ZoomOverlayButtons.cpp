#include "browser/zoomview/ZoomOverlayButtons.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomNavigation.h"

std::tuple<CoIconButton*, CoIconButton*, ZoomNavigation*> createZoomOverlayButtons(QWidget* parent)
{
    auto* gps = new CoIconButton(QStringLiteral("fullscreen_gps"), parent);
    gps->setCursor(Qt::ArrowCursor);
    // Enabled only once a picture with a position is on screen, so the action and key
    // never open a map of nothing.
    gps->setEnabled(false);
    gps->hide();
    auto* play = new CoIconButton(QStringLiteral("fullscreen_play_gif"), parent);
    play->hide();
    auto* navigator = new ZoomNavigation(parent);
    navigator->setNavigatorSize(QSize(162, 162));
    navigator->hide();
    return {gps, play, navigator};
}

void updateGpsButton(CoIconButton* button, const IMG::Exif& exif, bool show)
{
    button->setEnabled(exif.gpsTag().valid);
    button->setVisible(button->isEnabled() && show);
}
