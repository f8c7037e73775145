#pragma once

#include "editor/distort/EditorTransformPanelBase.h"

// The transform panel held to the warp type: the twelve control points on the border of the
// screen-sized copy bend the photo; the action is the same "Transform" with "mode" 3.
class EditorWarpPanel : public EditorTransformPanelBase {
    Q_OBJECT
public:
    EditorWarpPanel(QWidget* host, const QMargins& margins);
    ~EditorWarpPanel() override;

protected:
    // The corners never move in this type, so the quadrilateral is always the image rectangle.
    bool applyAllowed() const override { return true; }
    void bandShown(bool loaded) override;
};
