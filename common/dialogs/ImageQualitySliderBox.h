#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;
class QSlider;
class QSpinBox;

// The whole-number slider with spin box of the quality widgets: label, slider and spin box in
// a row. With tracking off, dragging only previews; the value is committed on release, and
// typing commits after a 500 ms pause. valueChanged carries committed values only.
class ImageQualitySliderBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageQualitySliderBox(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setTracking(bool on) { m_tracking = on; }
    void setLabel(const QString& text);
    double value() const;
    int intValue() const;
    QSlider* slider() const { return m_slider; }
    QSpinBox* spinBox() const { return m_spinBox; }

signals:
    void valueChanged(double value);

public slots:
    void setValue(double value);

private slots:
    void onSliderMoved(int value);
    void onSliderReleased();
    void onSpinBoxChanged(int value);
    void commit();

private:
    QLabel* m_label = nullptr;
    QSlider* m_slider = nullptr;
    QSpinBox* m_spinBox = nullptr;
    QTimer m_commitTimer;
    bool m_tracking = true;
    double m_lastEmitted = -1.0;
};
