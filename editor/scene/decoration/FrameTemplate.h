#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>

// One parsed ".frt" frame template: the layout kind, the picture beside it and the pieces
// that are laid out around a photo.
struct FrameTemplate {
    enum Kind { Pieces = 0, Stretch = 1, Crop = 2, Edge = 3 };
    enum Format { Svg = 0, Png = 1 };
    enum Resize { Tile = 0, Stile = 1, Justify = 2, StretchResize = 3 };
    enum Piece { UpLeft = 0, UpMid, UpRight, CtLeft, CtRight, BtLeft, BtMid, BtRight, PieceCount };

    bool valid = false;
    QString filePath;
    qint64 modifiedMs = 0;
    int type = Pieces;
    int format = Svg;
    int referenceSize = 720;
    QRect imageRect;
    QRect cropRect;
    std::array<QSize, PieceCount> pieces = {QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0),
                                           QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0)};
    int resize = Tile;
    int zOrder = 1;
    QString imageFile;
    QString backgroundFile;
    QString maskFile;

    // The frame picture at w x h (PNG scaled, SVG rendered with its mask cut out).
    QImage renderImage(int w, int h) const;
};

FrameTemplate parseFrameTemplate(const QString& path);
bool parseTemplateInts(const QString& text, int* values, int count);
std::array<QRectF, FrameTemplate::PieceCount> layoutFramePieces(double a, double b,
                                                                 const std::array<QSize, FrameTemplate::PieceCount>& sizes,
                                                                 float scale);
