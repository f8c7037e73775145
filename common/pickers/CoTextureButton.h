#pragma once

#include "common/widgets/CoBrushItemButton.h"

#include <QImage>
#include <QPoint>
#include <QString>

// The small square button that chooses a texture photo of the texture collection with its
// scale, offset, rotation, hue rotation and saturation shift; its face shows the texture's
// thumbnail. textureChanged carries the stored path as chosen (empty stays empty); receivers read
// the other values from the button.
class CoTextureButton : public CoBrushItemButton {
    Q_OBJECT
public:
    explicit CoTextureButton(QWidget* parent = nullptr);
    ~CoTextureButton() override;

    QString texture() const { return m_texture; }
    void setTexture(const QString& path);
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    QPoint offset() const { return m_offset; }
    void setOffset(const QPoint& offset) { m_offset = offset; }
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; }
    int hue() const { return m_hue; }
    void setHue(int hue) { m_hue = hue; }
    int saturation() const { return m_saturation; }
    void setSaturation(int saturation) { m_saturation = saturation; }
    bool tracking() const { return m_tracking; }
    void setTracking(bool on) { m_tracking = on; }
    QImage faceImage() const { return m_faceImage; }

signals:
    void textureChanged(QString texture);

public slots:
    void drawContent(QPainter* painter, const QRectF& rect) override;
    void onButtonClicked();
    void onTextureChanged(QString texture, double scale, QPoint offset, int angle, int hue, int saturation);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateImage();

    QString m_texture;
    QImage m_faceImage;
    double m_scale = 1.0;
    QPoint m_offset;
    int m_angle = 0;
    int m_hue = 0;
    int m_saturation = 0;
    bool m_tracking = false;
};
