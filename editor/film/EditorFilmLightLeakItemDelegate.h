#pragma once

#include "common/widgets/CoImageListItemDelegate.h"

// Draws a light leak entry's rendered thumbnail so that it covers its tile, as the looks list
// does; the tile's data holds the LightLeakItem as a void pointer.
class EditorFilmLightLeakItemDelegate : public CoImageListItemDelegate {
    Q_OBJECT
public:
    explicit EditorFilmLightLeakItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;
};
