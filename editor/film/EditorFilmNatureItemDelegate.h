#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"

// Draws a nature picture; an item whose data (the category's thumbnail scale) is 2 or more
// shows the centre of the picture enlarged that many times, so fine detail stays visible.
class EditorFilmNatureItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit EditorFilmNatureItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;

    // The centre part of size of the image, which is drawn centred on it.
    static QImage centrePart(const QImage& image, const QSize& size);
};
