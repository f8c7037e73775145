#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QWidget>

#include <vector>

namespace CoColorButtonPrivate {

// Vertical bar over 0..maximum (maximum at the top) with a marker; base of the hue and
// value bars.
class ColorBar : public QWidget {
    Q_OBJECT
public:
    int value() const { return m_value; }
    // Stores and repaints; emits nothing.
    void setValue(int value);
    int maximum() const { return m_maximum; }
    void setTracking(bool on) { m_tracking = on; }
    bool hasTracking() const { return m_tracking; }
    // The value under a point in widget coordinates.
    int valueAt(const QPoint& pos) const;

    QSize sizeHint() const override;

protected:
    ColorBar(int maximum, QWidget* parent);
    virtual void emitValue(int value) = 0;
    void setStops(const QGradientStops& stops);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void track(const QPoint& pos);

    QLinearGradient m_colorGradient;
    QLinearGradient m_greyGradient;
    int m_maximum;
    int m_value = 0;
    bool m_pressed = false;
    bool m_changed = false;
    bool m_tracking = false;
};

// Hue 0..360, growing upward.
class HueSlider : public ColorBar {
    Q_OBJECT
public:
    explicit HueSlider(QWidget* parent = nullptr);

signals:
    void hueChanged(int hue);

protected:
    void emitValue(int value) override { emit hueChanged(value); }
};

// HSV value 0..255, growing upward.
class ValSlider : public ColorBar {
    Q_OBJECT
public:
    explicit ValSlider(QWidget* parent = nullptr);

signals:
    void valChanged(int value);

protected:
    void emitValue(int value) override { emit valChanged(value); }
};

// A surface that turns the pointer's place into a colour: a press or drag reports the colour
// under the pointer (once per change), a double click selects the current one.
class ColorPickArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    virtual QColor colorAt(const QPoint& pos) const = 0;

signals:
    void colorChanged(QColor color);
    void colorSelected(QColor color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    QColor m_color = QColor(255, 255, 255);

private:
    void track(const QPoint& pos);

    bool m_pressed = false;
};

// Saturation along x and value along y for one hue.
class SatValWidget : public ColorPickArea {
    Q_OBJECT
public:
    explicit SatValWidget(QWidget* parent = nullptr);

    int hue() const { return m_hue; }
    void setHue(int hue);
    QColor colorAt(const QPoint& pos) const override;

public slots:
    void onHueChanged(int hue) { setHue(hue); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_hue = 0;
    QLinearGradient m_vertical;
    QLinearGradient m_horizontal;
};

// Hue around and saturation outward on a disc, for one value.
class HueSatWidget : public ColorPickArea {
    Q_OBJECT
public:
    explicit HueSatWidget(QWidget* parent = nullptr);

    int value() const { return m_value; }
    // Sets the value and rebuilds the wheel when it changed; emits nothing.
    void setValue(int value);
    QColor colorAt(const QPoint& pos) const override;
    const QImage& wheelImage() const { return m_wheel; }
    void rebuildWheel();

public slots:
    void onValChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 255;
    QImage m_wheel;
    // What depends only on the size, kept between value changes: the antialiased disc and each
    // pixel's hue * 256 + saturation (-1 outside).
    QImage m_disc;
    std::vector<int> m_hueSat;
};

// A page of a picker and a bar that passes on the picker's colour; base of the HSV and wheel pages.
class ColorPage : public QWidget {
    Q_OBJECT
public:
    QColor color() const { return m_color; }

signals:
    void colorChanged(QColor color);
    void colorSelected(QColor color);

public slots:
    void onColorChanged(QColor color);
    void onColorSelected(QColor color);

protected:
    explicit ColorPage(QWidget* parent);

    QColor m_color = QColor(255, 255, 255);
};

// The HSV page: the square with the hue bar at its right.
class SelectionWidget : public ColorPage {
    Q_OBJECT
public:
    explicit SelectionWidget(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    SatValWidget* square() const { return m_square; }
    HueSlider* hueBar() const { return m_bar; }

private:
    SatValWidget* m_square = nullptr;
    HueSlider* m_bar = nullptr;
};

// The wheel page: the wheel with the value bar at its right.
class WheelTabWidget : public ColorPage {
    Q_OBJECT
public:
    explicit WheelTabWidget(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    HueSatWidget* wheel() const { return m_wheel; }
    ValSlider* valueBar() const { return m_bar; }

private:
    HueSatWidget* m_wheel = nullptr;
    ValSlider* m_bar = nullptr;
};

} // namespace CoColorButtonPrivate
