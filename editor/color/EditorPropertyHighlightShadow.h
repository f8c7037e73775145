/*
 * Declares a page that owns its filter worker and the last finished image, and reaches the
 * processing machinery through overridden base class hooks. The base calls startProcessing and
 * processFinished around a run, while the slots start new ones. The plain accessors expose
 * controls and state without handing over ownership.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterHighlightShadowWorker;

// The "Highlights and Shadows" page: lighten shadows, darken highlights, blacks and whites, with
// the gammas and the mask radius behind "more" (the gammas only in testing mode).
class EditorPropertyHighlightShadow : public EditorPropertyWidget {
    Q_OBJECT
public:
    // The area may be null; the page then has no bottom buttons, and the code checks for them
    // before use.
    explicit EditorPropertyHighlightShadow(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHighlightShadow() override;

    void activate() override;
    void deactivate() override;
    // Returns the last successful result, which is a null image after deactivate().
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    QImage resultImage() const { return m_result; }
    FilterHighlightShadowWorker* worker() const { return m_worker; }
    CoSliderBox* shadowBox() const { return m_shadow; }
    CoSliderBox* highlightBox() const { return m_highlight; }
    CoSliderBox* blackBox() const { return m_black; }
    CoSliderBox* whiteBox() const { return m_white; }
    CoSliderBox* shadowGammaBox() const { return m_shadowGamma; }
    CoSliderBox* highlightGammaBox() const { return m_highlightGamma; }
    CoSliderBox* radiusBox() const { return m_radius; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void updateApplyButton(const ActionProperty& property);

    // Owned through a raw pointer without a Qt parent: the destructor deletes it once the runs
    // have stopped, so callers of worker() must not keep it longer than the page.
    FilterHighlightShadowWorker* m_worker;
    CoSliderBox* m_shadow = nullptr;
    CoSliderBox* m_highlight = nullptr;
    CoSliderBox* m_black = nullptr;
    CoSliderBox* m_white = nullptr;
    CoSliderBox* m_shadowGamma = nullptr;
    CoSliderBox* m_highlightGamma = nullptr;
    CoSliderBox* m_radius = nullptr;
    // Replaced by successful runs and emptied by deactivate().
    QImage m_result;
};
