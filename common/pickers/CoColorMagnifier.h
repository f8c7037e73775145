#pragma once

#include <QImage>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

// Enlarged pixels around a point with the colour of the centre pixel and its "0xrrggbb"
// text. Mouse events pass through it.
class CoColorMagnifier : public QWidget {
    Q_OBJECT
public:
    explicit CoColorMagnifier(QWidget* parent = nullptr);

    int radius() const { return m_radius; }
    int cell() const { return m_cell; }
    double scale() const { return m_scale; }
    const QImage& image() const { return m_image; }
    QString readout() const { return m_readout; }

    // A square of int(2 * radius * scale + 1) pixels, opaque black, to draw the source into.
    QImage& prepareImage(double scale);
    // Takes the centre pixel and moves next to pos (in the parent's coordinates, or global
    // without a parent), kept inside bounds (the parent or the screen when bounds is empty).
    void refresh(const QPoint& pos, const QRect& bounds);
    QColor color() const;
    // Shows the pixels of image around point as a view at zoom shows them; hides itself
    // when point lies outside the image.
    void magnify(const QImage& image, const QPoint& point, double zoom, const QPoint& pos);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius = 5;
    int m_cell = 6;
    double m_scale = 1.0;
    QImage m_image;
    QString m_readout;
    QRgb m_centre = 0xff000000;
};
