#pragma once

#include "editor/brush/EditorBrush.h"

// Its effect is full transparency, so a stroke fades the covered pixels towards transparent in
// proportion to the mask. It has no options and stores nothing.
class EditorBrushEraser : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushEraser();

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QSize blockSize(const QSize& imageSize) const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;
};
