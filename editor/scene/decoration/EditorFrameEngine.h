#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

// Lays frame templates around a photo. This build knows no templates yet: every file gets the
// answer for an unknown template (no image, empty rectangles, the frame over the photo).
class EditorFrameEngine : public QObject {
    Q_OBJECT
public:
    static EditorFrameEngine* instance();

    QImage generate(const QString& frameFile, const QRectF& imageRect, bool render, QVariantMap* info);

private:
    EditorFrameEngine() = default;
};
