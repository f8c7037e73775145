#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

#include <QImage>
#include <QList>
#include <QVariantList>

class CoSliderBox;
class FilterHDRWorker;
class QAction;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class WidgetStateHolder;

// The HDR look page: amount, radius and vibrance of the HDR worker, with its presets; in testing
// mode also a tone-mapping operator with controls built from the operator catalogue.
class EditorPropertyHDR : public EditorSliderPresetPage {
    Q_OBJECT
public:
    explicit EditorPropertyHDR(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHDR() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage.copy(); }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* radiusBox() const { return m_radius; }
    CoSliderBox* vibranceBox() const { return m_vibrance; }
    CoSliderBox* brightnessBox() const { return m_brightness; }
    QCheckBox* skintonesBox() const { return m_skintones; }
    QComboBox* operatorBox() const { return m_operator; }
    FilterHDRWorker* worker() const { return m_worker; }
    const QVariantList& operatorParameters() const { return m_operatorParameters; }

    // Checked where amount and radius match.
    QList<QAction*> presetMenuActions(QObject* parent) override;
    // Sets amount and radius and previews once.
    void choosePreset(const QAction* action) override;
    QVariantMap tonemapParameters() const;
    // A slider range text: "min, stop.., max"; fewer than two parts give 0..100.
    static void applyRangeText(CoSliderBox* box, const QString& range);

private slots:
    void onSliderBoxValueChanged();
    void onTonemapChanged();
    void onTonemapControlChanged();

private:
    void updateRelatedControls();

    WidgetStateHolder* m_stateHolder = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_radius = nullptr;
    CoSliderBox* m_vibrance = nullptr;
    CoSliderBox* m_brightness = nullptr;
    QCheckBox* m_skintones = nullptr;
    QComboBox* m_operator = nullptr;
    QVariantList m_operatorParameters;
    QWidget* m_operatorContainer = nullptr;
    QVBoxLayout* m_operatorLayout = nullptr;
    FilterHDRWorker* m_worker = nullptr;
};
