#pragma once

#include "common/widgets/CoImageListItem.h"
#include "editor/pagebase/EditorPointSelectItem.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class CoColorButton;
class CoImageListWidget;
class CoSliderBox;
class FilterLensFlareWorker;
class QCheckBox;
class QFrame;

// A page drawing a ".len" preset picked from a thumbnail list, placed with a centre and a
// header point on the photo, with brightness, scale, angle, aspect ratio, edge glare, an
// optional tint and the preset's own controls. Each newly picked preset gets a new seed;
// picking the same one again keeps its random layout. The tint box is left unconnected: each
// page wires it to onValueChanged with the signal it listens to.
class EditorPropertyFlarePage : public EditorPropertyWidget {
    Q_OBJECT
public:
    // What tells the pages apart besides their presets and controls.
    struct Setup {
        QString actionName;
        // Language key of the recorded action's text.
        const char* textKey = "";
        QList<CoImageListCategory> presets;
        // The seed is recorded as an unsigned number rather than an int.
        bool unsignedSeed = false;
        // Leaving the page empties the worker's picture cache.
        bool resetCacheOnDeactivate = false;
    };

    EditorPropertyFlarePage(EditorArea* area, QWidget* parent, const Setup& setup);
    ~EditorPropertyFlarePage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* edgeGlareBox() const { return m_edgeGlare; }
    CoSliderBox* aspectRatioBox() const { return m_aspectRatio; }
    QCheckBox* tintBox() const { return m_tint; }
    CoColorButton* tintColorButton() const { return m_tintColor; }
    QFrame* separator() const { return m_separator; }
    const QVariantList& controlList() const { return m_controlList; }
    const std::vector<QWidget*>& controlWidgets() const { return m_controlWidgets; }
    EditorPointSelectItem* pointItem() const { return m_pointItem; }
    bool isModified() const { return m_modified; }
    int seed() const { return m_seed; }
    FilterLensFlareWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onFileSelected(QString filePath, bool doubleClick);
    void onButtonClicked();

protected:
    // The preset file of the active thumbnail.
    virtual QString activePresetPath() const = 0;
    // Builds the active preset's own controls when the preset has changed.
    virtual void rebuildControls() = 0;
    // The values of the preset's own controls, recorded as "controlparameters".
    virtual QVariantMap presetControlValues() const = 0;

    CoImageListWidget* presetListWidget() const { return m_list; }
    // The thumbnail of the list item last taken; empty until the user takes one.
    QString takenThumbnailPath() const { return m_thumbnailPath; }
    const QImage& result() const { return m_result; }

    QString m_controlsPath;
    QVariantList m_controlList;
    std::vector<QWidget*> m_controlWidgets;

private:
    void resetControls();
    static int newSeed(int previous);

    const char* m_textKey = "";
    bool m_unsignedSeed = false;
    bool m_resetCacheOnDeactivate = false;
    CoImageListWidget* m_list = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_edgeGlare = nullptr;
    CoSliderBox* m_aspectRatio = nullptr;
    QCheckBox* m_tint = nullptr;
    CoColorButton* m_tintColor = nullptr;
    QFrame* m_separator = nullptr;
    QPointer<EditorPointSelectItem> m_pointItem;
    bool m_modified = false;
    int m_seed = 0;
    QString m_thumbnailPath;
    QImage m_result;
    FilterLensFlareWorker* m_worker = nullptr;
};
