#pragma once

#include "editor/film/EditorFilmLightPresetPage.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class CoColorButton;
class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class GraphicsView;
class QCheckBox;

// The lens flare page of the light panel: the ".len" presets of the lens flare folder, a light
// point and axis placed on the editor view, brightness, scale and an optional tint. Every
// preset keeps its own brightness and scale while the page lives, and draws a new random seed
// when it is chosen (the same preset chosen again keeps its seed).
class EditorFilmLensflareWidget : public EditorFilmLightPresetPage {
    Q_OBJECT
public:
    explicit EditorFilmLensflareWidget(GraphicsView* view, QWidget* parent = nullptr);

    QString filterTitle() const override;
    void reset() override;

    ActionProperty composeActionProperty() override;

    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }

    void sceneMouseEvent(QGraphicsSceneMouseEvent* event);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void loadData() override;
    void onValueChanged();
    void onColorChanged();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    void storePresetSettings();
    void restorePresetSettings();

    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    QMap<QString, QVariantMap> m_presetSettings;
};
