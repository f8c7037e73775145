/*
 * Keeps one colour in m_color, white until something changes it, and hands out the sliders, spin
 * boxes and hex field that show it so that outside code can reach them directly.
 */
#pragma once

#include <QColor>
#include <QWidget>

class CoSlider;
class QLineEdit;
class QSpinBox;

namespace CoColorButtonPrivate {

// Red, green and blue as sliders and spin boxes, and the colour as six hexadecimal digits.
class RGBTabWidget : public QWidget {
    Q_OBJECT
public:
    explicit RGBTabWidget(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // The channel indexes a three-element array directly, so callers must pass 0, 1 or 2;
    // spinBox() has the same rule.
    CoSlider* slider(int channel) const { return m_sliders[channel]; }
    QSpinBox* spinBox(int channel) const { return m_spins[channel]; }
    QLineEdit* hexEdit() const { return m_hex; }

signals:
    void colorChanged(QColor color);
    void colorSelected(QColor color);

public slots:
    void onValueChanged(int value);
    void onHexEdited(const QString& text);
    void onHexReturnPressed();
    void onColorChanged(QColor color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor m_color = QColor(255, 255, 255);
    CoSlider* m_sliders[3] = {};
    QSpinBox* m_spins[3] = {};
    QLineEdit* m_hex = nullptr;
};

} // namespace CoColorButtonPrivate
