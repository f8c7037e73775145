#pragma once

#include "editor/pagebase/EditorPanel.h"

class BackgroundBrushButton;
class EditorTransformPreviewWidget;
class QButtonGroup;
class QCheckBox;

// The floating transform panel: the photo on a screen-sized copy under the transform band in
// one of three types (distort, perspective, skew), a preview run after every drag, and apply
// handing the editor the "Transform" action for the full image.
class EditorTransformPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorTransformPanel(QWidget* host, const QMargins& margins);
    ~EditorTransformPanel() override;

    EditorTransformPreviewWidget* preview() const { return m_preview; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    QCheckBox* keepOriginalBox() const { return m_keepOriginalBox; }
    QCheckBox* transparentBox() const { return m_transparentBox; }
    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }
    QCheckBox* gridBox() const { return m_gridBox; }
    QImage scaledImage() const { return m_scaledImage; }
    QImage resultImage() const { return m_resultImage; }
    ActionProperty workingAction() const { return m_action; }

    static QString backgroundKey();

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onReset();
    void onTypeChanged();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onCommit();
    void onKeepOriginal();
    void onValueChanged();
    void onGridChanged();

protected:
    void preparePanel() override;
    void process() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;

private:
    void buildAction();

    EditorTransformPreviewWidget* m_preview = nullptr;
    QWidget* m_optionColumn = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QCheckBox* m_keepOriginalBox = nullptr;
    QCheckBox* m_transparentBox = nullptr;
    BackgroundBrushButton* m_backgroundButton = nullptr;
    QCheckBox* m_gridBox = nullptr;
    QImage m_scaledImage;
    QImage m_resultImage;
    ActionProperty m_action;
};
