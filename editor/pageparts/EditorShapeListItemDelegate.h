#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"

// Draws each shape's SVG as a silhouette in one colour: the list's selected colour for the
// selected tile, its item colour for the others.
class EditorShapeListItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit EditorShapeListItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;
};
