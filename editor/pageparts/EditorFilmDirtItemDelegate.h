#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"

// Dirt thumbnails: the dirt picture lifted onto mid grey (light dirt on grey), or inverted to
// dark on grey while the page's black dirt is chosen. The tile's data points at the page's
// black flag.
class EditorFilmDirtItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit EditorFilmDirtItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;

    // Every stored channel c of the premultiplied picture becomes round(c * 127 / 255 + 128),
    // alpha 255; inverted afterwards (0..127) for black dirt.
    static QImage toneThumbnail(const QImage& picture, bool black);
};
