/*
 * Sets up one reusable button for the file now shown, choosing by file kind first and by GIF frame
 * count last. Each branch writes all the properties, so nothing of the previous file stays behind.
 */
#include "browser/zoomview/PlayButtonState.h"

#include "image/ImageFormat.h"
#include "image/MediaFormat.h"
#include "common/widgets/CoIconButton.h"

void setPlayButtonFor(CoIconButton* button, const QString& path, const IMG::Image& image)
{
    button->setProperty("_path", path);
    bool playable = true;
    if (IMG::isVideoFile(path)) {
        button->setIconName(QStringLiteral("fullscreen_play_mov"));
        button->setProperty("_format", QStringLiteral("video"));
        // An empty size replaces that of a GIF shown earlier.
        button->setProperty("_imageSize", QSize());
    } else if (IMG::isAudioFile(path)) {
        button->setIconName(QStringLiteral("fullscreen_play_audio"));
        button->setProperty("_format", QStringLiteral("audio"));
        button->setProperty("_imageSize", QSize());
    } else {
        button->setIconName(QStringLiteral("fullscreen_play_gif"));
        button->setProperty("_format", QStringLiteral("gif"));
        button->setProperty("_imageSize", image.size());
        playable = IMG::formatOfFile(path) == QLatin1String("gif") && image.frameCount() > 1;
    }
    button->setEnabled(playable);
    button->setVisible(playable);
    // The size must be settled before the centring below uses it. The position is computed once,
    // from the parent's present size.
    button->adjustSize();
    if (QWidget* parent = button->parentWidget())
        button->move((parent->width() - button->width()) / 2, (parent->height() - button->height()) / 2);
    button->raise();
}
