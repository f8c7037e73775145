#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

#include <QImage>
#include <QList>

class CoSliderBox;
class FilterHDRWorker;
class QAction;
class WidgetStateHolder;

// The "Adaptive Contrast (CLAHE)" page: amount and radius of the HDR worker's histogram stage,
// with saturation and brightness behind the "more" toggle.
class EditorPropertyCLAHE : public EditorSliderPresetPage {
    Q_OBJECT
public:
    explicit EditorPropertyCLAHE(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCLAHE() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage.copy(); }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    // Checked where amount and radius match.
    QList<QAction*> presetMenuActions(QObject* parent) override;
    // Sets amount and radius and previews once.
    void choosePreset(const QAction* action) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* radiusBox() const { return m_radius; }
    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* saturationBox() const { return m_saturation; }
    FilterHDRWorker* worker() const { return m_worker; }

private slots:
    void onSliderBoxValueChanged();

private:
    WidgetStateHolder* m_stateHolder = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_radius = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_saturation = nullptr;
    FilterHDRWorker* m_worker = nullptr;
};
