#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"

#include <QColor>

// Draws the cut filter's edge shapes in two theme colours: light shape pixels in the fore
// colour, dark ones in the back colour. A tiled shape shows its two edges joined, without the
// middle of the drawing where the cut runs; a stretched shape ("-s") shows whole.
class EditorCutItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit EditorCutItemDelegate(QObject* parent = nullptr);

    QColor foreColor;
    QColor backColor;

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;

    // The tile of a shape picture as painted; empty while the picture is not loaded.
    QImage thumbnail(const QString& filePath, const QSize& size);
};
