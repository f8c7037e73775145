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
    // The brush mask (Alpha8); null before setSize.
    QImage brushMask() const { return m_workImages[0]; }

    void paintMask(QPainter* painter, const QSizeF& size, const QRectF& target, const QRectF& source);

private:
    bool shapeBrush(const QSizeF& size, QBrush* brush) const;

    QString m_mode;
    QVariantMap m_shapeParameters;
    QSize m_size;
    QImage m_sourceImage;
    // The brush mask first, then the stroke, undo and preview layers of the painting tools.
    QImage m_workImages[4];
};
