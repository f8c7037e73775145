#pragma once

#include "editor/scene/GraphicsObject.h"

#include <QRectF>
#include <QVariantMap>

// Base of the editor's objects: a box in item coordinates, centred on the item position, with
// position, rotation, opacity and visibility saved and loaded as a map of fixed keys around the
// kind's own keys.
class EditorObjectItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit EditorObjectItem(QGraphicsItem* parent = nullptr);

    QRectF rect() const { return m_rect; }
    void setRect(const QRectF& rect);

    QRectF boundingRect() const override;

    // Mode 0 keeps every key, 1 the look alone (no geometry), 2 the stored form of objects and
    // templates. The mode only reaches the kind's own loader.
    QVariantMap saveBaseProperties(int mode) const;
    void loadBaseProperties(const QVariantMap& map, int mode);

signals:
    void titleTextChanged();
    void requestEnterFastMode();
    void requestLeaveFastMode();

protected:
    virtual void saveProperties(QVariantMap& map, int mode) const = 0;
    virtual void loadProperties(const QVariantMap& map, int mode) = 0;
    // After the common load: the kind fits its box to its content.
    virtual void afterLoad() {}
    virtual void onRectChanged() {}

    // Stores the box without the change hook.
    void storeRect(const QRectF& rect);

private:
    QRectF m_rect;
};
