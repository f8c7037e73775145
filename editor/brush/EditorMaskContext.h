#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class QPainter;

// The mask of a filter page: a painted brush bitmap or a gradient shape, drawn on request into
// the alpha channel of the caller's image.
class EditorMaskContext : public QObject {
    Q_OBJECT
public:
    explicit EditorMaskContext(QObject* parent = nullptr);
    ~EditorMaskContext() override;

    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    QVariantMap shapeParameters() const { return m_shapeParameters; }
    void setShapeParameters(const QVariantMap& parameters);
    QSize size() const { return m_size; }
    void setSize(const QSize& size);
    QImage sourceImage() const { return m_sourceImage; }
    void setSourceImage(const QImage& image);
    void setBitmap(const QImage& bitmap);
    // The brush mask (Alpha8, cleared to 0 until a bitmap is drawn); null before setSize.
    QImage brushMask() const;

    void paintMask(QPainter* painter, const QSizeF& size, const QRectF& target, const QRectF& source);
    // What paintMask over the whole of a cleared premultiplied image of the mask's size gives,
    // written straight into `image` (any prior content is replaced). False, leaving the image
    // alone, when that is not a brush mask of the image's size.
    bool writeWholeMask(QImage* image) const;

private:
    bool shapeBrush(const QSizeF& size, QBrush* brush) const;
    QImage& mask();
    bool paintMaskDirectly(QPainter* painter, const QRectF& target, const QRectF& source) const;
    void expandMask(QImage* image) const;

    QString m_mode;
    QVariantMap m_shapeParameters;
    QSize m_size;
    QImage m_sourceImage;
    // Made on first use: a bitmap of the mask's own size replaces it without a cleared copy.
    // The stroke, undo and preview layers come with the painting tools.
    mutable QImage m_brushMask;
};
