#pragma once

#include "editor/objects/EditorObjectItem.h"

namespace IMG {
class Holder;
}

// The least form of a smart object: it keeps the keys of the map it was loaded from, so a list
// that holds one saves it back whole, and paints nothing.
class EditorObjectSmartItem : public EditorObjectItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 6 };

    explicit EditorObjectSmartItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    IMG::Holder* imageSource() const { return m_imageSource; }
    QVariantMap storedProperties() const { return m_stored; }

    void updateEffectGeometry() override {}
    QString title() const override { return QString(); }
    QString titleText() const override { return QString(); }
    QImage titleImage(const QSize& size) const override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectItem* clone() const override;

protected:
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;

private:
    IMG::Holder* m_imageSource = nullptr;
    QVariantMap m_stored;
};
