#pragma once

#include <QFrame>
#include <QList>
#include <QTimer>

#include <vector>

class CoSlider;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// The standard numeric parameter control: a CoSlider and a spin box kept in step, with an
// optional title and unit. Whole numbers use a QSpinBox; decimal mode a QDoubleSpinBox with
// the slider counting in units of 10^-decimals. valueChanged carries committed values only:
// with tracking off, dragging reports temporaryValueChanged and commits on release, and
// spin-box edits commit after 500 ms without a further edit.
class CoSliderBox : public QFrame {
    Q_OBJECT
public:
    explicit CoSliderBox(bool decimal = false, QWidget* parent = nullptr);

    void setRange(double min, const std::vector<double>& stops, double max);
    void setRange(double min, double max);
    // One stop, so mid sits at the slider's centre.
    void setRange(double min, double mid, double max);
    void setDecimals(int decimals);

    double value() const;
    int intValue() const;
    double minimum() const;
    double maximum() const;
    bool isDecimal() const { return m_decimal; }

    // Kept for the owner's reset actions; the box does not use it.
    void setDefaultValue(double value) { m_defaultValue = value; }
    double defaultValue() const { return m_defaultValue; }

    void setLabel(const QString& text);
    void setSuffix(const QString& text);
    // Set the type before the label and suffix: they are placed when those are set.
    void setSliderType(int type);
    void setTracking(bool on) { m_tracking = on; }
    bool hasTracking() const { return m_tracking; }
    void setClippedTextToolTip(bool on);

    CoSlider* slider() const { return m_slider; }
    QSpinBox* intSpinBox() const { return m_intSpinBox; }
    QDoubleSpinBox* doubleSpinBox() const { return m_doubleSpinBox; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* unitLabel() const { return m_unitLabel; }
    bool isCommitPending() const { return m_commitTimer->isActive(); }

    int sliderWidth() const;
    int spinBoxWidth() const;
    int spinBoxAreaWidth() const;
    // Gives every listed box's spin box the widest spin box's width, so a panel's boxes line up.
    static void alignSpinBoxWidths(const QList<CoSliderBox*>& boxes);

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(double value);
    void temporaryValueChanged(double value);

public slots:
    void setValue(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSliderPressed();
    void onSliderReleased();
    void onSliderValueChanged(int value);
    void onIntSpinBoxValueChanged(int value);
    void _onIntSpinBoxValueChanged(int value, bool fromSpinBox);
    void onDoubleSpinBoxValueChanged(double value);
    void _onDoubleSpinBoxValueChanged(double value, bool fromSpinBox);
    void onTimerTimeout();

private:
    QWidget* spinBox() const;
    int scale() const;
    void applyRange();
    void spinBoxEdited(double value, bool fromSpinBox);

    bool m_decimal = false;
    CoSlider* m_slider = nullptr;
    QSpinBox* m_intSpinBox = nullptr;
    QDoubleSpinBox* m_doubleSpinBox = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    double m_committedValue = 0.0;
    double m_defaultValue = 0.0;
    std::vector<double> m_stops;
    bool m_tracking = true;
    QTimer* m_commitTimer = nullptr;
};
