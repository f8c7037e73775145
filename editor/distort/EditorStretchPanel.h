#pragma once

#include "editor/pagebase/EditorPanel.h"

#include <QVariantMap>

class CoIconButton;
class CoSliderBox;
class EditorStretchPreviewWidget;

// The floating stretch panel: a screen-sized copy of the photo under the four stretch guides,
// a slider for each scale standing at the middle between its guides, a stretch of the copy
// after every change with the guides moved onto the scaled strips, and apply handing the
// "Stretch" parameters back for the full image.
class EditorStretchPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorStretchPanel(QWidget* host, const QMargins& margins);
    ~EditorStretchPanel() override;

    EditorStretchPreviewWidget* preview() const { return m_preview; }
    QWidget* verticalStrip() const { return m_verticalStrip; }
    QWidget* horizontalStrip() const { return m_horizontalStrip; }
    CoSliderBox* verticalSlider() const { return m_verticalSlider; }
    CoSliderBox* horizontalSlider() const { return m_horizontalSlider; }
    CoIconButton* helpButton() const { return m_helpButton; }
    QImage previewSource() const { return m_previewSource; }
    QImage stretchedPreview() const { return m_stretchedPreview; }
    ActionProperty pendingProperty() const { return m_pendingProperty; }

    void requestStretch(const QVariantMap& guides);
    void positionSliders();
    void updateApplyEnabled();
    void adjustToSize(const QSize& available) { adjustContentSize(available); }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onStretchCommit();
    void onHelpButtonClicked();

protected:
    void preparePanel() override;
    void process() override;
    void adjustContentSize(const QSize& available) override;

private:
    QVariantMap parameters(const QVariantMap& guides) const;

    EditorStretchPreviewWidget* m_preview = nullptr;
    QWidget* m_verticalStrip = nullptr;
    QWidget* m_horizontalStrip = nullptr;
    CoSliderBox* m_verticalSlider = nullptr;
    CoSliderBox* m_horizontalSlider = nullptr;
    CoIconButton* m_helpButton = nullptr;
    QImage m_previewSource;
    QImage m_stretchedPreview;
    ActionProperty m_pendingProperty;
};
