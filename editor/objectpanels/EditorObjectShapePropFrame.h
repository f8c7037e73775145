#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/ObjectItemGuards.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class ArrowTypeComboBox;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectShapeItem;
class EditorObjectShapeVectorListPopup;
class LineCapComboBox;
class LinePatternComboBox;
class LineSegmentTypeComboBox;
class QComboBox;
class QLabel;

// The property frame of shape objects (one, or several with the multi flag). It keeps the last
// style of filled and of outlined figures, gives it to new figures and to the prototypes a shape
// creation tool draws from.
class EditorObjectShapePropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    EditorObjectShapePropFrame(const QString& groupName, void* hostContext, QWidget* parent, bool multi);
    ~EditorObjectShapePropFrame() override;

    EditorObjectShapeItem* addFigureObject(EditorObjectControlItem* control, QWidget* anchor, int dx, int dy);
    void setBasicFiguresInPicker(bool on) { m_basicFigures = on; }
    bool basicFiguresInPicker() const { return m_basicFigures; }
    // Null when no basic figure has that name; the frame owns the prototypes.
    EditorObjectShapeItem* shapePrototype(const QString& name);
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

public slots:
    void updateState();
    void onAngleChanged(qreal angle);
    void onComboBoxChanged(int index);

private:
    void applyLastStyle(EditorObjectShapeItem* item) const;
    QList<EditorObjectShapeItem*> shapes() const;
    void loadFromItem(EditorObjectShapeItem* item);

    QString m_groupName;
    bool m_multi = false;
    bool m_basicFigures = false;
    ObjectItemGuards m_items;
    QVariantMap m_fillState;
    QVariantMap m_strokeState;
    QHash<QString, EditorObjectShapeItem*> m_prototypes;
    EditorObjectShapeVectorListPopup* m_popup = nullptr;
    qreal m_angle = 0;
    bool m_updating = false;
    QLabel* m_typeLabel = nullptr;
    QFrame* m_typeFrame = nullptr;
    LinePatternComboBox* m_patternBox = nullptr;
    LineSegmentTypeComboBox* m_segmentBox = nullptr;
    ArrowTypeComboBox* m_arrowBox = nullptr;
    LineCapComboBox* m_capBox = nullptr;
};
