#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"

// Draws a brush-shape tile: the tip of the item's shape at half the cell width, turned by the
// angle the item's data points at, so every tile follows the popup's live rotation.
class BrushShapeItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit BrushShapeItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;
};
