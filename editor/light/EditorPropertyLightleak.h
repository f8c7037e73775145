#pragma once

#include "common/widgets/CoImageListItem.h"
#include "editor/shell/pages/EditorPointSelectItem.h"
#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QHash>
#include <QImage>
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

// The "Light Leak" page: a light picked from the test ".len" presets, placed with a centre and
// a header point on the photo, with brightness, scale, angle, aspect ratio, edge glare, an
// optional tint and the preset's own controls. Each newly picked light gets a new seed.
class EditorPropertyLightleak : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLightleak(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLightleak() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    QImage resultImage() const { return m_result.copy(); }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // The presets of folder by name prefix, titled from their file names.
    static void scanPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* hash);
    QVariantMap controlValues() const;

    CoImageListWidget* presetList() const { return m_list; }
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
    bool isModified() const { return m_changed; }
    int seed() const { return m_seed; }
    FilterLensFlareWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    void loadPresets();
    void updateControls();
    void resetControls();
    QString activePresetPath() const;
    static int newSeed(int previous);

    CoImageListWidget* m_list = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_edgeGlare = nullptr;
    CoSliderBox* m_aspectRatio = nullptr;
    QCheckBox* m_tint = nullptr;
    CoColorButton* m_tintColor = nullptr;
    QFrame* m_separator = nullptr;
    QString m_controlsPath;
    QVariantList m_controlList;
    std::vector<QWidget*> m_controlWidgets;
    QPointer<EditorPointSelectItem> m_pointItem;
    bool m_changed = false;
    int m_seed = 0;
    QString m_lastPresetPath;
    QImage m_result;
    FilterLensFlareWorker* m_worker = nullptr;
};
