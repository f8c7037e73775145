#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/ObjectItemGuards.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectShapeItem;
class EditorObjectShapeVectorListPopup;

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

public slots:
    void updateState();
    void onAngleChanged(qreal angle);

private:
    void applyLastStyle(EditorObjectShapeItem* item) const;

    QString m_groupName;
    bool m_multi = false;
    bool m_basicFigures = false;
    ObjectItemGuards m_items;
    QVariantMap m_fillState;
    QVariantMap m_strokeState;
    QHash<QString, EditorObjectShapeItem*> m_prototypes;
    EditorObjectShapeVectorListPopup* m_popup = nullptr;
    qreal m_angle = 0;
};
