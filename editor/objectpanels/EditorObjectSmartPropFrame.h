#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/EditorObjectSmartListPopup.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class CompositionModeComboBox;
class CoSlider;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectParamFrame;
class EditorObjectSmartItem;
class QCheckBox;
class QFrame;
class QSpinBox;
class QVBoxLayout;

// The property frame of smart objects: keep aspect ratio, angle, opacity, blend mode, the
// preset's own controls and the drop shadow. It adds new smart objects from the preset picker
// and keeps the style of the one last edited, which new ones start with.
class EditorObjectSmartPropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    explicit EditorObjectSmartPropFrame(const QString& settingsCategory, QWidget* parent = nullptr);
    ~EditorObjectSmartPropFrame() override;

    // Opens the preset picker at anchor and adds an object of the chosen preset, a quarter of
    // the visible area in size; null when nothing was chosen.
    EditorObjectItem* addObject(EditorObjectControlItem* layer, QWidget* anchor, int anchorAlignment,
                                int popupAlignment);
    void setItem(EditorObjectSmartItem* item);
    void saveLastState();

    static QString lastStateKey(const QString& category);

    EditorObjectSmartItem* item() const { return m_item; }
    QVariantMap lastState() const { return m_lastState; }
    QVariantList controls() const { return m_controls; }
    QString presetPath() const { return m_presetPath; }
    QString presetName() const { return m_presetName; }
    QFrame* controlsArea() const { return m_controlsArea; }
    EditorObjectSmartListPopup* picker() const { return m_picker; }
    QCheckBox* aspectBox() const { return m_aspectBox; }
    CoSlider* angleSlider() const { return m_angleSlider; }
    QSpinBox* angleBox() const { return m_angleBox; }
    CoSlider* opacitySlider() const { return m_opacitySlider; }
    QSpinBox* opacityBox() const { return m_opacityBox; }
    CompositionModeComboBox* blendModeList() const { return m_blendModeList; }
    EditorObjectParamFrame* paramFrame() const { return m_paramFrame; }

public slots:
    void updateState();
    void onAngleChanged(double angle);

private slots:
    void onItemDestroyed();
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onCompositionModeChanged(int index);
    void onParameterChanged(int type, QVariant value);
    void onValueChanged();

private:
    bool idle() const { return m_loading || !m_item; }
    void rebuildControls();
    void loadControlValues();
    QVariantMap collectParameters() const;

    QString m_category;
    QPointer<EditorObjectSmartItem> m_item;
    QVariantMap m_lastState;
    bool m_loading = false;
    QPointer<EditorObjectSmartListPopup> m_picker;
    QVariantList m_controls;
    QString m_presetName;
    std::vector<QWidget*> m_controlWidgets;
    QString m_presetPath;
    QCheckBox* m_aspectBox = nullptr;
    CoSlider* m_angleSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacityBox = nullptr;
    CompositionModeComboBox* m_blendModeList = nullptr;
    QFrame* m_controlsArea = nullptr;
    QVBoxLayout* m_controlsLayout = nullptr;
    EditorObjectParamFrame* m_paramFrame = nullptr;
};
