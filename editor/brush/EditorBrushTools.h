#pragma once

#include "editor/brush/EditorBrush.h"

// The brush mode's tools as the factory lists them: each carries its type name, title, icons
// and capability flags. Their effects come with their own option pages; until then a tool
// leaves the photo as it is (the base effect copies the source). Tools that are complete live
// in files of their own (EditorBrushPaint.h, EditorBrushEraser.h, EditorBrushFilterTools.h,
// EditorBrushRetouchTools.h, EditorBrushLiquify.h, EditorBrushMixer.h, EditorBrushPaintBucket.h,
// EditorBrushInpaint.h, EditorBrushFreckleRemoval.h).

class EditorBrushDraw : public EditorBrush {
    Q_OBJECT
public:
    // 0 draw, 1 scatter.
    explicit EditorBrushDraw(int variant);
    int variant() const { return m_variant; }
    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;

private:
    int m_variant = 0;
};
