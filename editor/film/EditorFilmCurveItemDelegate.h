#pragma once

#include "common/widgets/CoImageListItemDelegate.h"

// Draws a look's rendered thumbnail so that it covers its tile; the list clips the overflow.
// The tile's data holds the FilmCurveItem as a void pointer.
class EditorFilmCurveItemDelegate : public CoImageListItemDelegate {
    Q_OBJECT
public:
    explicit EditorFilmCurveItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;

    static QRectF coverRect(const QSize& image, const QRect& rect);
};
