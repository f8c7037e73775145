#pragma once

#include "editor/objects/EditorObjectItem.h"

namespace IMG {
class Holder;
}

// An object this build keeps but does not draw: it holds the keys of the map it was loaded
// from, so a list that holds one saves it back whole, and paints nothing.
class EditorObjectStoredItem : public EditorObjectItem {
    Q_OBJECT
public:
    IMG::Holder* imageSource() const { return m_imageSource; }
    QVariantMap storedProperties() const { return m_stored; }

    void updateEffectGeometry() override {}
    QString title() const override { return QString(); }
    QString titleText() const override { return QString(); }
    QImage titleImage(const QSize& size) const override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;

protected:
    EditorObjectStoredItem(IMG::Holder* imageSource, QGraphicsItem* parent);
    // Gives copy this object's base properties; copy is a new object of the same type.
    EditorObjectItem* cloneInto(EditorObjectStoredItem* copy) const;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;

private:
    IMG::Holder* m_imageSource = nullptr;
    QVariantMap m_stored;
};
