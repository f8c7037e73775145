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

// The second light leak page of the light panel: the light leaks drawn by ".len" presets of the
// light leak folder, placed like a lens flare. Every preset keeps its own brightness, scale and
// light points while the page lives; a preset's "anchor-pos" gives its first light point.
class EditorFilmLightsWidget : public EditorFilmLightPresetPage {
    Q_OBJECT
public:
    explicit EditorFilmLightsWidget(GraphicsView* view, QWidget* parent = nullptr);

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
    void applyAnchorDefault(const QString& thumbnailPath);
    void storePresetSettings();
    void restorePresetSettings();

    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    QMap<QString, QVariantMap> m_presetSettings;
};
