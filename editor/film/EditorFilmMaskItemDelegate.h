#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"

// Draws a mask file's tile as the picture that lies beside it.
class EditorFilmMaskItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit EditorFilmMaskItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;
};
