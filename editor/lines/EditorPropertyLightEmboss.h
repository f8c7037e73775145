/*
 * Declares the relief page, whose sliders and colour buttons are the only store of its current
 * settings. buildActionProperty() reads them out and loadActionProperty() fills them in, while
 * m_result passes from processFinished() to the preview and to Apply.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoColorButton;
class CoSliderBox;
class FilterLightEmbossWorker;

// The light emboss page: thickness, softness, light angle and altitude, the highlight and shadow
// colours (kept in the settings between runs) and the opacity of the relief over the photo.
class EditorPropertyLightEmboss : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLightEmboss(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLightEmboss() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void resetControls();

    QImage resultImage() const { return m_result; }
    CoSliderBox* thicknessBox() const { return m_thickness; }
    CoSliderBox* softnessBox() const { return m_softness; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* altitudeBox() const { return m_altitude; }
    CoSliderBox* opacityBox() const { return m_opacity; }
    CoColorButton* highlightButton() const { return m_highlight; }
    CoColorButton* shadowButton() const { return m_shadow; }

    // The settings entries for the two colours, public so that code outside the page can use the
    // same names.
    static const QString HighlightKey;
    static const QString ShadowKey;

public slots:
    // Connected to every slider and both colour buttons, so it takes no value and the controls are
    // read afresh when the action is built.
    void onValueChanged();
    void onButtonClicked();

private:
    // Owned by the page: created in the constructor's initialiser list and deleted in the
    // destructor once the runs have stopped.
    FilterLightEmbossWorker* m_worker;
    CoSliderBox* m_thickness = nullptr;
    CoSliderBox* m_softness = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_altitude = nullptr;
    CoColorButton* m_highlight = nullptr;
    CoColorButton* m_shadow = nullptr;
    CoSliderBox* m_opacity = nullptr;
    // Emptied by deactivate(), so it must not be relied on after the page has closed.
    QImage m_result;
};
