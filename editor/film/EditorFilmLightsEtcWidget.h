#pragma once

#include "editor/film/EditorFilmLightPresetPage.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class CoColorButton;
class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class GraphicsView;
class QCheckBox;
class QFrame;
class QGridLayout;

// The page of the further light effects: ".len" presets of the lightetc folder that bring their
// own controls (among them lamps drawn from IES files, chosen as light shapes) above the page's
// fixed sliders. Every preset keeps its sliders and light points while the page lives; a
// preset's "$tint" control sets the page's tint.
class EditorFilmLightsEtcWidget : public EditorFilmLightPresetPage {
    Q_OBJECT
public:
    explicit EditorFilmLightsEtcWidget(GraphicsView* view, QWidget* parent = nullptr);

    QString filterTitle() const override;
    void reset() override;

    ActionProperty composeActionProperty() override;
    // The preset's control values with the IES entries added; empty when it gives none.
    QVariantMap controlParameters() const;

    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* aspectBox() const { return m_aspect; }
    QFrame* separator() const { return m_separator; }
    QGridLayout* controlGrid() const { return m_controlGrid; }
    const QVariantList& controls() const { return m_controls; }
    const std::vector<QWidget*>& controlWidgets() const { return m_controlWidgets; }
    QVariantMap presetSettings(int index) const { return m_presetSettings.value(QString::number(index)); }


public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void loadData() override;
    void onValueChanged();
    void onColorClicked();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    void rebuildControls(const QVariantMap& overrides);
    void applyAnchorDefault(const QString& thumbnailPath);
    void storePresetSettings();
    void restorePresetSettings();
    void setSliders(double brightness, double scale, double angle, double aspect);

    QGridLayout* m_controlGrid = nullptr;
    QVariantList m_controls;
    std::vector<QWidget*> m_controlWidgets;
    QFrame* m_separator = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_aspect = nullptr;
    QString m_builtPreset;
    QMap<QString, QVariantMap> m_presetSettings;
};
