#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class CompositionModeComboBox;
class CoSlider;
class CoSliderBox;
class EditorObjectControlItem;
class EditorObjectFilterItem;
class EditorObjectItem;
class EditorObjectParamFrame;
class QCheckBox;
class QComboBox;
class QSpinBox;

// The property frame of filter objects: which filter, rectangle or ellipse, strength, angle,
// opacity, blend mode and drop shadow. It offers the list new filter objects are added from and
// keeps the style of the one last edited, which new ones start with.
class EditorObjectFilterPropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    EditorObjectFilterPropFrame(const QString& settingsCategory, EditorObjectControlItem* objectLayer,
                                QWidget* parent = nullptr);
    ~EditorObjectFilterPropFrame() override;

    void saveLastState();
    void setItem(EditorObjectFilterItem* item);
    // Opens the list of filters at anchor and adds the chosen one; null when none was chosen.
    EditorObjectItem* addObject(EditorObjectControlItem* objectLayer, QWidget* anchor, int anchorAlignment,
                                int popupAlignment);

    static QString lastStateKey(const QString& category);
    // Each "|"-separated part translated on its own; a part that is no key stays as it is.
    static QString translateKeyParts(const QString& text);

    EditorObjectFilterItem* item() const { return m_item; }
    QVariantMap lastState() const { return m_lastState; }
    QComboBox* filterList() const { return m_filterList; }
    QCheckBox* ellipseBox() const { return m_ellipseBox; }
    CoSliderBox* strengthBox() const { return m_strength; }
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
    void onFilterComboBoxChanged(int index);
    void onCheckBoxClicked(bool checked);
    void onSliderBoxChanged(double value);
    void onSliderValueChanged(int value);
    void onCompositionModeChanged(int index);
    void onParameterChanged(int type, QVariant value);
    void onItemDestroyed();
    void onCreatePopupButtonClicked();

private:
    bool idle() const { return m_updating || !m_item; }

    QString m_category;
    QPointer<EditorObjectFilterItem> m_item;
    QVariantMap m_lastState;
    bool m_updating = false;
    QComboBox* m_filterList = nullptr;
    QCheckBox* m_ellipseBox = nullptr;
    CoSliderBox* m_strength = nullptr;
    CoSlider* m_angleSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacityBox = nullptr;
    CompositionModeComboBox* m_blendModeList = nullptr;
    EditorObjectParamFrame* m_paramFrame = nullptr;
};
