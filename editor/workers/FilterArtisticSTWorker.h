#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QString>

// Worker of "ArtisticST": repaints the photo in the style of a painting with an arbitrary
// style-transfer model (input 0 the style, input 1 the content), a faint canvas texture of the
// style laid over the content first. Parameters "style" (its ".ini" or ".jpg") and "mode"
// ("preview" runs at 256 x 256, anything else at 1024 x 1024).
class FilterArtisticSTWorker : public FilterWorker {
public:
    static constexpr int PreviewSide = 256;
    static constexpr int FullSide = 1024;
    static constexpr int TextureSide = 1024;
    static constexpr double TextureOpacity = 0.03;
    // Tiles smaller than this on a side would be drawn thousands of times: no texture then.
    static constexpr int MinimumTileSide = 16;
    // Decode budget of style images and canvas tiles.
    static constexpr uint MaximumPicturePixels = 4096u * 4096u;
    static const char* const ModelPath;

    FilterArtisticSTWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The style image of a "style" value: a path ending ".ini" in any case names its ".jpg".
    static QString styleImagePath(const QString& style);
    // "num" of the first section of the style's ".ini": its canvas tile count (0 without).
    static int styleTileCount(const QString& styleImage);
    // Paints the tiles base-00.jpg .. base-(count-1).jpg over the image in a grid of the first
    // tile's size, each chosen at random and turned by a multiple of 90 degrees.
    static void buildStyleTexture(QImage& texture, const QString& styleImage, int count);
    // The content in the style, the size of the model's output; empty on any failure (no model
    // file, no interpreter, shapes it cannot take, a failed run).
    static QImage runStyleTransfer(const QImage& style, const QImage& content);
};
