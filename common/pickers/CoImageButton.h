#pragma once

#include "common/pickers/CoImageStringKey.h"
#include "common/widgets/CoBrushItemButton.h"

#include <QPoint>

// Picker of a user's own image and how it is drawn (stretch or fill, scale, offset, rotation,
// hue and saturation). The image is a shared handle, decoded once for every holder.
class CoImageButton : public CoBrushItemButton {
    Q_OBJECT
public:
    enum DrawType { Stretch = 1, Fill = 2 };

    explicit CoImageButton(QWidget* parent = nullptr);

    CoReference<CoImageStringKey> image() const { return m_image; }
    int drawType() const { return m_drawType; }
    double scale() const { return m_scale; }
    QPoint offset() const { return m_offset; }
    int angle() const { return m_angle; }
    int hue() const { return m_hue; }
    int saturation() const { return m_saturation; }
    void setTracking(bool on) { m_tracking = on; }
    bool isTracking() const { return m_tracking; }

signals:
    void imageChanged();

public slots:
    void onButtonClicked();
    void onImageChanged(CoReference<CoImageStringKey> image, int drawType, double scale, QPoint offset, int angle,
                        int hue, int saturation);
    void drawContent(QPainter* painter, const QRectF& rect) override;

private:
    CoReference<CoImageStringKey> m_image;
    double m_scale = 1.0;
    QPoint m_offset;
    int m_angle = 0;
    int m_hue = 0;
    int m_saturation = 0;
    int m_drawType = Stretch;
    bool m_tracking = false;
};
