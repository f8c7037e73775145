#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/film/EditorFilmWidget.h"
#include "editor/shell/pages/EditorPointSelectItem.h"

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
class EditorFilmLightsWidget : public EditorFilmWidget, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorFilmLightsWidget(GraphicsView* view, QWidget* parent = nullptr);
    ~EditorFilmLightsWidget() override;

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool isSelectionCommitted() const override;
    void setSelectionCommitted(bool committed) override;
    bool canReset() const override { return true; }
    void reset() override;

    ActionProperty composeActionProperty();

    CoImageListWidget* listWidget() const { return m_list; }
    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QCheckBox* tintBox() const { return m_tintBox; }
    EditorPointSelectItem* pointItem() const { return m_pointItem; }
    int seed() const { return m_seed; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent* event);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void compareImage(bool comparing) override { Q_UNUSED(comparing) }
    void onDataLoaded() override {}
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();
    void onColorChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    void applyAnchorDefault(const QString& thumbnailPath);
    void storePresetSettings();
    void restorePresetSettings();
    void updatePointVisible();
    static int newSeed(int previous);

    GraphicsEvent* m_savedHandler = nullptr;
    QPointer<GraphicsView> m_view;
    CoImageListWidget* m_list = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoColorButton* m_colorButton = nullptr;
    QCheckBox* m_tintBox = nullptr;
    QPointer<EditorPointSelectItem> m_pointItem;
    int m_seed = 0;
    QString m_lastPresetPath;
    FilterFilmWorker* m_worker = nullptr;
    QMap<QString, QVariantMap> m_presetSettings;
    bool m_entered = false;
};
