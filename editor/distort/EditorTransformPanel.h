#pragma once

#include "editor/distort/EditorTransformPanelBase.h"

class QButtonGroup;

// The floating transform panel: the photo on a screen-sized copy under the transform band in
// one of three types (distort, perspective, skew), a preview run after every drag, and apply
// handing the editor the "Transform" action for the full image.
class EditorTransformPanel : public EditorTransformPanelBase {
    Q_OBJECT
public:
    EditorTransformPanel(QWidget* host, const QMargins& margins);
    ~EditorTransformPanel() override;

    QButtonGroup* typeGroup() const { return m_typeGroup; }
    QCheckBox* transparentBox() const { return m_transparentBox; }
    QCheckBox* gridBox() const { return m_gridBox; }

public slots:
    void onTypeChanged() override;
    void onGridChanged();

protected:
    bool applyAllowed() const override;
    void bandShown(bool loaded) override;

private:
    QButtonGroup* m_typeGroup = nullptr;
    QCheckBox* m_transparentBox = nullptr;
    QCheckBox* m_gridBox = nullptr;
};
