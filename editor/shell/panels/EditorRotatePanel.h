#pragma once

#include "editor/pagebase/EditorPanel.h"

class BackgroundBrushButton;
class CoIconButton;
class CoSliderBox;
class EditorRotatePreviewWidget;
class QCheckBox;

// What the rotate and straighten panels share: a preview of the turned photo on a screen-sized
// copy, a run per change of the angle, and apply at no turn leaving the photo as it is.
class EditorAnglePanel : public EditorPanel {
    Q_OBJECT
public:
    using EditorPanel::EditorPanel;

    EditorRotatePreviewWidget* preview() const { return m_preview; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    QCheckBox* keepSizeCheckBox() const { return m_keepSize; }
    QImage previewSource() const { return m_previewSource; }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void process() override;
    // The worker's action name and parameters for the angle shown.
    virtual QString actionName() const = 0;
    virtual QVariantMap parameters() const = 0;
    void requestRun();

    EditorRotatePreviewWidget* m_preview = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    QCheckBox* m_keepSize = nullptr;
    QImage m_previewSource;
    ActionProperty m_workingAction;
};

// Turns the whole photo by a free angle in whole degrees, with a fill for the uncovered
// corners; previews on a screen-sized copy.
class EditorRotatePanel : public EditorAnglePanel {
    Q_OBJECT
public:
    EditorRotatePanel(QWidget* host, const QMargins& margins);

    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }

public slots:
    void onAngleChanged(double value);
    void onSliderBoxChanged(double value);
    void onColorChanged();
    void onCheckBoxToggled();
    void onHelpButtonClicked();

protected:
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;

private:
    QString actionName() const override { return QStringLiteral("Rotate"); }
    QVariantMap parameters() const override;

    BackgroundBrushButton* m_backgroundButton = nullptr;
};

// A fine correction of the photo's level from -15 to 15 degrees in hundredths.
class EditorStraightenPanel : public EditorAnglePanel {
    Q_OBJECT
public:
    EditorStraightenPanel(QWidget* host, const QMargins& margins);

    CoIconButton* helpButton() const { return m_helpButton; }

public slots:
    void onAngleChanged(double value);
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onHelpButtonClicked();

protected:
    void preparePanel() override;
    void adjustContentSize(const QSize& maximum) override;

private:
    QString actionName() const override { return QStringLiteral("Straighten"); }
    QVariantMap parameters() const override;

    CoIconButton* m_helpButton = nullptr;
};
