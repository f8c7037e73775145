#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/ObjectItemGuards.h"

#include "common/pickers/CoBrush.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

class ArrowTypeComboBox;
class CoBrushButton;
class CoSlider;
class CompositionModeComboBox;
class EditorObjectParamFrame;
class QCheckBox;
class QSpinBox;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectShapeItem;
class EditorObjectShapeVectorListPopup;
class LineCapComboBox;
class LinePatternComboBox;
class LineSegmentTypeComboBox;
class QComboBox;
class QLabel;

// The property frame of shape objects (one with the angle row, or several without it: the multi
// flag). It keeps the last style of filled and of outlined figures, gives it to new figures and
// to the templates a shape drawing tool draws from.
class EditorObjectShapePropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    EditorObjectShapePropFrame(const QString& groupName, void* hostContext, QWidget* parent, bool multi);
    ~EditorObjectShapePropFrame() override;

    EditorObjectShapeItem* addFigureObject(EditorObjectControlItem* control, QWidget* anchor, int dx, int dy);
    void setBasicFiguresInPicker(bool on) { m_basicFigures = on; }
    bool basicFiguresInPicker() const { return m_basicFigures; }
    // The template of a shape type loaded with the last style of its kind; null for a name that
    // is no shape type. The frame owns the templates.
    EditorObjectShapeItem* templateItem(const QString& name);
    void setItems(const QList<EditorObjectItem*>& items);
    QList<EditorObjectItem*> items() const;
    void saveLastState();
    bool isMulti() const { return m_multi; }
    // Created on first use.
    EditorObjectShapeVectorListPopup* popup();
    static QString fillStateKey(const QString& groupName);
    static QString strokeStateKey(const QString& groupName);

    // The line style row: dash pattern, segment type, arrow head and cap.
    QLabel* typeLabel() const { return m_typeLabel; }
    QFrame* typeFrame() const { return m_typeFrame; }
    LinePatternComboBox* patternBox() const { return m_patternBox; }
    LineSegmentTypeComboBox* segmentBox() const { return m_segmentBox; }
    ArrowTypeComboBox* arrowBox() const { return m_arrowBox; }
    LineCapComboBox* capBox() const { return m_capBox; }
    QCheckBox* keepAspectBox() const { return m_keepAspectBox; }
    QComboBox* styleBox() const { return m_styleBox; }
    CoBrushButton* brushButton() const { return m_brushButton; }
    QSpinBox* thicknessBox() const { return m_thicknessBox; }
    QSpinBox* roundBox() const { return m_roundBox; }
    // Null without the angle row.
    QSpinBox* angleBox() const { return m_angleBox; }
    QSpinBox* opacityBox() const { return m_opacityBox; }
    CompositionModeComboBox* blendBox() const { return m_blendBox; }
    EditorObjectParamFrame* paramFrame() const { return m_paramFrame; }
    QVariantMap fillState() const { return m_fillState; }
    QVariantMap strokeState() const { return m_strokeState; }
    bool allArrows() const;
    bool allLines() const;
    bool allStrokes() const;

public slots:
    void updateState();
    void onAngleChanged(qreal angle);
    void onItemDestroyed();
    void onBrushChanged(CoBrush brush);
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onVectorStyleChanged(int index);
    void onComboBoxChanged(int index);
    void onCompositionModeChanged(int index);
    void onParameterChanged(int type, QVariant value);

private:
    void applyLastStyle(EditorObjectShapeItem* item) const;
    // The selected shapes still in a scene (a deleted one waits detached for undo and takes no
    // more changes), or the shown template.
    QList<EditorObjectShapeItem*> shapes() const;
    void loadFromItem(EditorObjectShapeItem* item);
    void applyVisibility();

    QString m_groupName;
    bool m_multi = false;
    bool m_basicFigures = false;
    ObjectItemGuards m_items;
    QVariantMap m_fillState;
    QVariantMap m_strokeState;
    QHash<QString, EditorObjectShapeItem*> m_templates;
    QPointer<EditorObjectShapeItem> m_current;
    EditorObjectShapeVectorListPopup* m_popup = nullptr;
    bool m_updating = false;
    bool m_showedObject = false;
    QCheckBox* m_keepAspectBox = nullptr;
    QLabel* m_styleLabel = nullptr;
    QComboBox* m_styleBox = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    QList<QWidget*> m_thicknessRow;
    CoSlider* m_thicknessSlider = nullptr;
    QSpinBox* m_thicknessBox = nullptr;
    QList<QWidget*> m_roundRow;
    CoSlider* m_roundSlider = nullptr;
    QSpinBox* m_roundBox = nullptr;
    QList<QWidget*> m_angleRow;
    CoSlider* m_angleSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacityBox = nullptr;
    CompositionModeComboBox* m_blendBox = nullptr;
    EditorObjectParamFrame* m_paramFrame = nullptr;
    QLabel* m_typeLabel = nullptr;
    QFrame* m_typeFrame = nullptr;
    LinePatternComboBox* m_patternBox = nullptr;
    LineSegmentTypeComboBox* m_segmentBox = nullptr;
    ArrowTypeComboBox* m_arrowBox = nullptr;
    LineCapComboBox* m_capBox = nullptr;
};
