#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/film/EditorFilmWidget.h"
#include "editor/shell/pages/EditorPointSelectItem.h"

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
class EditorFilmLightsEtcWidget : public EditorFilmWidget, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorFilmLightsEtcWidget(GraphicsView* view, QWidget* parent = nullptr);
    ~EditorFilmLightsEtcWidget() override;

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool isSelectionCommitted() const override;
    void setSelectionCommitted(bool committed) override;
    bool canReset() const override { return true; }
    void reset() override;

    ActionProperty composeActionProperty();
    // The preset's control values with the IES entries added; empty when it gives none.
    QVariantMap controlParameters() const;

    CoImageListWidget* listWidget() const { return m_list; }
    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* aspectBox() const { return m_aspect; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QCheckBox* tintBox() const { return m_tintBox; }
    QFrame* separator() const { return m_separator; }
    QGridLayout* controlGrid() const { return m_controlGrid; }
    const QVariantList& controls() const { return m_controls; }
    const std::vector<QWidget*>& controlWidgets() const { return m_controlWidgets; }
    EditorPointSelectItem* pointItem() const { return m_pointItem; }
    int seed() const { return m_seed; }
    QVariantMap presetSettings(int index) const { return m_presetSettings.value(QString::number(index)); }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void compareImage(bool comparing) override { Q_UNUSED(comparing) }
    void onDataLoaded() override {}
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();
    void onColorClicked();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    void rebuildControls(const QVariantMap& overrides);
    void applyAnchorDefault(const QString& thumbnailPath);
    void storePresetSettings();
    void restorePresetSettings();
    void setSliders(double brightness, double scale, double angle, double aspect);

    GraphicsEvent* m_savedHandler = nullptr;
    QPointer<GraphicsView> m_view;
    CoImageListWidget* m_list = nullptr;
    QPointer<EditorPointSelectItem> m_pointItem;
    QGridLayout* m_controlGrid = nullptr;
    QVariantList m_controls;
    std::vector<QWidget*> m_controlWidgets;
    QFrame* m_separator = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_aspect = nullptr;
    QCheckBox* m_tintBox = nullptr;
    CoColorButton* m_colorButton = nullptr;
    FilterFilmWorker* m_worker = nullptr;
    int m_seed = 0;
    QString m_lastPresetPath;
    QString m_builtPreset;
    QMap<QString, QVariantMap> m_presetSettings;
    bool m_entered = false;
};
