#pragma once

#include "editor/shell/panels/EditorPanel.h"

class BackgroundBrushButton;
class CoIconButton;
class CoSliderBox;
class EditorRotatePreviewWidget;
class QCheckBox;

// Turns the whole photo by a free angle in whole degrees, with a fill for the uncovered
// corners; previews on a screen-sized copy.
class EditorRotatePanel : public EditorPanel {
    Q_OBJECT
public:
    EditorRotatePanel(QWidget* host, const QMargins& margins);

    EditorRotatePreviewWidget* preview() const { return m_preview; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }
    QCheckBox* keepSizeCheckBox() const { return m_keepSize; }
    QImage previewSource() const { return m_previewSource; }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onAngleChanged(double value);
    void onSliderBoxChanged(double value);
    void onColorChanged();
    void onCheckBoxToggled();
    void onHelpButtonClicked();

protected:
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;
    void process() override;

private:
    QVariantMap parameters() const;
    void requestRotate();

    EditorRotatePreviewWidget* m_preview = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    BackgroundBrushButton* m_backgroundButton = nullptr;
    QCheckBox* m_keepSize = nullptr;
    QImage m_previewSource;
    ActionProperty m_workingAction;
};

// A fine correction of the photo's level from -15 to 15 degrees in hundredths.
class EditorStraightenPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorStraightenPanel(QWidget* host, const QMargins& margins);

    EditorRotatePreviewWidget* preview() const { return m_preview; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    QCheckBox* keepSizeCheckBox() const { return m_keepSize; }
    QImage previewSource() const { return m_previewSource; }
    CoIconButton* helpButton() const { return m_helpButton; }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onAngleChanged(double value);
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onHelpButtonClicked();

protected:
    void preparePanel() override;
    void adjustContentSize(const QSize& maximum) override;
    void process() override;

private:
    QVariantMap parameters() const;
    void requestStraighten();

    EditorRotatePreviewWidget* m_preview = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    QCheckBox* m_keepSize = nullptr;
    QImage m_previewSource;
    ActionProperty m_workingAction;
    CoIconButton* m_helpButton = nullptr;
};
