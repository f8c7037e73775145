#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// Geometry and picture behind one picture of a zoomable view: scale with its limits, the scales of
// the fit modes, the visible part of the picture, and drawing with a reduced copy for strong
// reductions. Scales are in units of 1/10000.
class ImageZoomViewPage {
public:
    enum FitMode { FitScreen = 0, FitWidth = 1, FitHeight = 2, FitScreenFull = 3, FitSmart = 4, FitOriginal = 5 };

    ImageZoomViewPage() = default;

    bool setViewSize(int w, int h);
    int scaleForFitMode(int mode, bool limit, QWidget* widget) const;
    bool setScale(int scale, int w, int h, int ax, int ay, bool& scaleChanged, bool& clipChanged);
    // shownSize, when valid, is the size the picture stands for (a video's frames behind its
    // smaller poster): scales and the clip count in its pixels and the image is stretched to it.
    void setImage(const QString& path, const QImage& image, bool loading, bool failed,
                  const QSize& shownSize = QSize());
    void clear();
    void draw(QPainter* painter, double f, double r, QRect S, QRect T);
    // Clamps rect into the picture.
    QRectF clampClip(QRectF rect) const;

    int pictureWidth = 0;
    int pictureHeight = 0;
    int viewWidth = 1024;
    int viewHeight = 1024;
    int scale = 10000;
    int minScale = 10000;
    int maxScale = 10000;
    int screenScale = 10000;
    int widthScale = 10000;
    int heightScale = 10000;
    int fullScale = 10000;
    int smartScale = 10000;
    QRectF clip;
    int margin = 20;
    QString path;
    QImage image;
    double reducedFactor = 0;
    QImage reducedCopy;
    bool loading = false;
    bool failed = false;
    // The reader's reason for the failure, in words for the user.
    QString failureText;

private:
    double smartRatio() const;
};
