#pragma once

#include "editor/objects/EditorObjectPictureItem.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <QVariantMap>

class EditorObjectSmartEngine;

// A smart object: a picture drawn from a smart preset (a rounded polygon, a rainbow ring, a lit
// model) at the object's size. The engine renders it on the filter threads; the item keeps the
// newest picture, follows the preset's aspect ratio when asked and keeps a flip.
class EditorObjectSmartItem : public EditorObjectPictureItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 6 };

    explicit EditorObjectSmartItem(QGraphicsItem* parent = nullptr);
    ~EditorObjectSmartItem() override;

    int type() const override { return Type; }

    // Starts an object from a preset: reads it, renders once; the natural size (100 x 100).
    QSize setParameters(const QVariantMap& parameters);
    // The property frame's control values: replaces the parameters and renders after the delay.
    void applyParameters(const QVariantMap& parameters);
    QVariantMap parameters() const;
    QSizeF presetSize() const;
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool on);
    void requestRender(bool force);

    EditorObjectSmartEngine* engine() const { return m_engine; }
    QTransform flipTransform() const { return m_flipTransform; }

    void updateEffectGeometry() override;
    QString title() const override;
    QString titleText() const override;
    QImage titleImage(const QSize& size) const override;
    bool hasContent() const override;
    bool allowsFreeAspect() const override;
    void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment()) override;
    bool canFlip() const override { return true; }
    void flip(bool horizontal) override;
    void resetFlip() override;
    void waitUntilRendered() override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectItem* clone() const override;

public slots:
    void onImageUpdated(QImage image);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void onRectChanged(const QRectF& rect) override;
    void onRotationChanged(int degrees) override;
    void onDistortionChanged(bool enabledSwitched) override;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    QTransform pictureFlip() const override { return m_flipTransform; }
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;

private:
    // Snaps the rectangle to the preset's aspect around its centre; tolerant: a rectangle 10 %
    // or more off turns keep aspect ratio off instead.
    void fitToPresetAspect(bool tolerant);

    QTransform m_flipTransform;
    EditorObjectSmartEngine* m_engine = nullptr;
    bool m_keepAspectRatio = true;
};
