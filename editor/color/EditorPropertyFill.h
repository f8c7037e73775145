/*
 * Declares a page that owns a fill worker, reads its settings from three controls and keeps the
 * last picture for previewing and applying.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class BlendModeComboBox;
class CoColorButton;
class CoSliderBox;
class FilterFillWorker;

// The colour fill page: one colour, a blend mode and an opacity over the whole photo.
class EditorPropertyFill : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFill(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFill() override;

    void activate() override;
    void deactivate() override;
    // Returns a null image until a run has delivered a picture.
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    // The override ignores cancelable, so callers get the same kind of run either way.
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoColorButton* colorButton() const { return m_color; }
    BlendModeComboBox* blendCombo() const { return m_blend; }
    CoSliderBox* opacityBox() const { return m_opacity; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();

private:
    // Owned by the page and deleted in the destructor, after stopRuns().
    FilterFillWorker* m_worker;
    CoColorButton* m_color = nullptr;
    BlendModeComboBox* m_blend = nullptr;
    CoSliderBox* m_opacity = nullptr;
    // Filled by way of processFinished() and cleared in deactivate(), so that a picture does not
    // outlast the visit to the page.
    QImage m_result;
};
