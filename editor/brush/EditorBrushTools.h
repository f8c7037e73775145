#pragma once

#include "editor/brush/EditorBrush.h"

// The brush mode's tools as the factory lists them: each carries its type name, title, icons
// and capability flags. Their effects come with their own option pages; until then a tool
// leaves the photo as it is (the base effect copies the source). Tools that are complete live
// in files of their own (EditorBrushDraw.h, EditorBrushPaint.h, EditorBrushEraser.h, EditorBrushFilterTools.h,
// EditorBrushRetouchTools.h, EditorBrushLiquify.h, EditorBrushMixer.h).

class EditorBrushPaintBucket : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushPaintBucket();
    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    int initialMode() const override;
    QSize blockSize(const QSize& imageSize) const override;
};

class EditorBrushInpaint : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushInpaint();
    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
};

class EditorBrushFreckleRemoval : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushFreckleRemoval();
    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
};
