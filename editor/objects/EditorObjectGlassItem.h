#pragma once

#include "editor/objects/EditorObjectItem.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QString>

class QSvgRenderer;
namespace IMG {
class Holder;
}

// The magnifier: a square lens that shows an enlarged spot of the photo, drawn afresh from the
// holder's copy of the photo at every repaint. The spot follows the lens centre until the user
// drags the spot handle; from then on lens and spot move independently. A lens is a round
// "basic-01" (with a rim) or "basic-02" (soft edge), or an SVG frame with its "-m.svg" mask.
class EditorObjectGlassItem : public EditorObjectItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 4 };
    // Frame files are taken from this folder only.
    static QString frameFolder();

    explicit EditorObjectGlassItem(IMG::Holder* imageSource, QGraphicsItem* parent = nullptr);
    ~EditorObjectGlassItem() override;

    int type() const override { return Type; }

    void setScale(int scale);
    void setShapeFile(const QString& shapeFile);
    void setStrokeWidth(int width);
    void setStrokeColor(const QColor& color);
    int scale() const { return m_scale; }
    QString shapeFile() const { return m_shapeFile; }
    int strokeWidth() const { return m_strokeWidth; }
    QColor strokeColor() const { return m_strokeColor; }
    bool positionChanged() const { return m_positionChanged; }
    QPointF spotPosition() const { return m_position; }
    IMG::Holder* imageSource() const { return m_imageSource; }
    bool isFrameValid() const;
    void resetPosition();

    void updateEffectGeometry() override {}
    QString title() const override;
    QString titleText() const override { return title(); }
    QImage titleImage(const QSize& size) const override;
    QPixmap* handlePixmap(int index) const override;
    bool handleGuideOrigin(int index, QPointF* origin) const override;
    QPointF handlePos(int index) const override;
    void moveHandle(int index, const QPointF& scenePos, double snapTolerance, bool byUser) override;
    bool allowsFreeAspect() const override { return false; }
    void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment()) override;
    void scaleBy(double factor) override;
    using EditorObjectItem::shape;
    QPainterPath shape(const QSizeF& minimumSize) const override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectItem* clone() const override;

protected:
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;

private:
    void loadFrameFiles();
    QPointF lensCentreInScene() const;

    mutable QPixmap m_handleImage;
    IMG::Holder* m_imageSource = nullptr;
    int m_scale = 200;
    QString m_shapeFile = QStringLiteral("basic-01");
    int m_strokeWidth = 10;
    QColor m_strokeColor = Qt::white;
    QPointF m_position;
    bool m_positionChanged = false;
    QSvgRenderer* m_frameRenderer = nullptr;
    QSvgRenderer* m_maskRenderer = nullptr;
};
