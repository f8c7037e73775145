#pragma once

#include <QFrame>
#include <QLinearGradient>
#include <QWidget>

// The handle strip of CoHueSlider: four handles in strip units 0..360 (outer low, inner low,
// inner high, outer high). In hue mode the strip is centred on red and the values wrap round
// the colour circle; in grey mode they span black to white and do not wrap.
class HueSlider_Handle : public QWidget {
    Q_OBJECT
public:
    explicit HueSlider_Handle(int mode, QWidget* parent = nullptr);

    int value(int index) const { return m_values[index]; }
    void setValues(int outerLow, int innerLow, int innerHigh, int outerHigh);
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

    // 0..3 a handle, 4 the low fall-off, 5 the inner range, 6 the high fall-off, -1 nothing.
    int hitTest(int x) const;
    int positionOf(int value) const;
    int draggedPart() const { return m_dragged; }

signals:
    void valueChanged();
    void commit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void moveHandle(int n, int a, bool forward);
    int wrap(double x) const;
    void updateCursor(int x);

    int m_pressX = 0;
    int m_pressY = 0;
    int m_dragged = -1;
    int m_values[4] = {135, 165, 195, 225};
    int m_startValues[4] = {135, 165, 195, 225};
    int m_minimumGaps[4] = {6, 6, 6, 6};
    int m_lastX = 0;
    int m_mode = 0;
};

// Chooses a range on the colour circle with soft edges (or, in grey mode, on a black-to-white
// ramp). Owners read the four values with range() after hueChanged(), once per drag.
class CoHueSlider : public QFrame {
    Q_OBJECT
public:
    enum Mode { Hue = 0, Grey = 1 };

    explicit CoHueSlider(QWidget* parent = nullptr, int mode = Hue);

    // In hue degrees in hue mode, strip values in grey mode.
    void range(int& outerLow, int& innerLow, int& innerHigh, int& outerHigh) const;
    void setRange(int outerLow, int innerLow, int innerHigh, int outerHigh);
    void setMode(int mode);
    int mode() const { return m_handle->mode(); }
    // Hue mode with the reds.
    void reset();

    HueSlider_Handle* handle() const { return m_handle; }

signals:
    void hueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onHueCommit();

private:
    QLinearGradient m_gradient;
    HueSlider_Handle* m_handle = nullptr;
};
