#pragma once

#include "editor/pagebase/EditorPanel.h"

class BackgroundBrushButton;
class EditorTransformPreviewWidget;
class QCheckBox;

// What the transform and warp panels share: the preview of the screen-sized copy under the
// transform band, the keep-size box and the fill button, the workers "Scale" and "Transform",
// the action they build, the drag-end preview run and the fill setting written on close.
// Each panel lays out its own option column and says when apply may be pressed.
class EditorTransformPanelBase : public EditorPanel {
    Q_OBJECT
public:
    EditorTransformPanelBase(QWidget* host, const QMargins& margins, const QString& title);
    ~EditorTransformPanelBase() override;

    EditorTransformPreviewWidget* preview() const { return m_preview; }
    QCheckBox* keepOriginalBox() const { return m_keepOriginalBox; }
    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }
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
    virtual void onTypeChanged() {}
    void onChanged();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onCommit();
    void onKeepOriginal();
    void onValueChanged();

protected:
    void preparePanel() override;
    void process() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;

    // Whether the band's present geometry can be applied.
    virtual bool applyAllowed() const = 0;
    // The band has just been given a new "Scale" copy, fresh or with the recorded geometry.
    virtual void bandShown(bool loaded) = 0;

    QWidget* optionColumn() const { return m_optionColumn; }

private:
    void buildAction();

    EditorTransformPreviewWidget* m_preview = nullptr;
    QWidget* m_optionColumn = nullptr;
    QCheckBox* m_keepOriginalBox = nullptr;
    BackgroundBrushButton* m_backgroundButton = nullptr;
    QImage m_scaledImage;
    QImage m_resultImage;
    ActionProperty m_action;
};
