#pragma once

#include "editor/objects/EditorObjectPictureItem.h"
#include "image/Holder.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>

class EditorObjectFilterEngine;

// A filter object: the photo under its rectangle or ellipse shown through a filter (mosaics,
// blur, jitter, crystals, frosted glass, newsprint). The picture is not stored; the engine
// makes it again on the filter threads whenever the object or the photo changes.
class EditorObjectFilterItem : public EditorObjectPictureItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 5 };

    explicit EditorObjectFilterItem(IMG::Holder* imageSource, QGraphicsItem* parent = nullptr);
    ~EditorObjectFilterItem() override;

    int type() const override { return Type; }

    IMG::Holder* imageSource() const { return m_imageSource; }
    EditorObjectFilterEngine* engine() const { return m_engine; }

    void setFilter(const QString& name);
    void setStrength(int strength);
    void setShape(const QString& shape);
    QString filterName() const;
    int strength() const;
    // "ellipse", or empty for a rectangle (shape() is the item's outline).
    QString shapeName() const;
    // The distortion dialog's unrotated copy at (0, 0) keeps showing the region under the
    // object it was made from.
    void setSourcePlacement(const QPointF& offset, int angle);
    void refresh(bool srcImageChanged, bool force);

    void updateEffectGeometry() override;
    QString title() const override;
    QString titleText() const override;
    QImage titleImage(const QSize& size) const override;
    bool hasContent() const override;
    void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment()) override;
    void waitUntilRendered() override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectItem* clone() const override;

public slots:
    void onSrcImageChanged();
    void onImageUpdated(QImage image);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void onRectChanged(const QRectF& rect) override;
    void onRotationChanged(int degrees) override;
    void onDistortionChanged(bool enabledSwitched) override;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;

private:
    // The layer's photo, shared with the other filter objects; the page may drop it first.
    QPointer<IMG::Holder> m_imageSource;
    EditorObjectFilterEngine* m_engine = nullptr;
    QPointF m_sourceOffset;
    int m_sourceAngle = 0;
};
