#pragma once

#include <QImage>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QPainter;

// One overlay of an editor object: a picture blended over the object's pixels ("overlay",
// "oldphoto", "dirt"), a texture that modulates its brightness ("texture", "texture1") or a
// cut-out that removes part of it or paints the removed part with a fill ("mask", "pattern").
// Copyable; the cached images are implicitly shared.
class EditorObjectOverlay {
public:
    EditorObjectOverlay();

    // Paints onto the painter's device, which must be a QImage; rect is the object's rectangle
    // in the painter's coordinates and referenceSize its reference size in the same units.
    void paint(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    // Only a transparent-background cut-out, for the style layers drawn behind the object.
    void paintCutOut(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    QImage thumbnail(const QSize& size);
    // The same three under the names the object's overlay set draws them by: the preview, the
    // layer over the object's content and the cut-out applied to the style layers behind it.
    QImage previewImage(const QSize& size) { return thumbnail(size); }
    void paintForeground(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
    {
        paint(painter, referenceSize, rect);
    }
    void paintBackground(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
    {
        paintCutOut(painter, referenceSize, rect);
    }
    QVariantMap defaultParams(const QString& newType) const;
    void reloadImages();
    void setParams(const QVariantMap& params) { m_params = params; }
    void setPath(const QString& path);
    void fromVariant(const QVariant& value);
    QVariant toVariant() const;

    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    QString path() const { return m_path; }
    QVariantMap params() const { return m_params; }
    QImage image(int index) const { return index == 0 ? m_images[0] : index == 1 ? m_images[1] : QImage(); }

    // The shared steps, open for the popup and for checking.
    static double rotatedCoverScale(const QSizeF& box, const QSizeF& image, double angle);
    // A transparent copy of the device's pixels under rect (in device pixels, plus 2 a side);
    // null when the painter has no image device or the grab would pass the decode limit.
    static QImage grabDeviceRect(QPainter* painter, const QRectF& rect);
    static QVariantMap deviceRotationAndScale(QPainter* painter, const QRectF& rect);

private:
    void paintBlendedImage(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect, const QImage& image,
                           const QString& blend) const;
    void paintPicture(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    void paintMask(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect, bool cutOutOnly) const;
    void paintPattern(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect, bool cutOutOnly) const;
    void paintTexture(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const;
    void fillCutAway(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect, QImage& grab,
                     double opacity) const;
    bool hasTransparentBackground() const;

    QVariantMap m_params;
    QString m_type = QStringLiteral("mask");
    QString m_path;
    QImage m_images[2];
    QMap<QString, QString> m_thumbnailScales;
};
