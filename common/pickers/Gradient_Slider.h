#pragma once

#include "common/pickers/CoGradientPolyEngine.h"

#include <QGradient>
#include <QLinearGradient>
#include <QVariantMap>
#include <QWidget>

namespace CoGradientPolyButtonPrivate {

class Gradient_SliderHandle;
class GradientPS_SliderHandle;
class GradientOpacity_SliderHandle;

// The stop editor of the gradient popup: the colour stops above a 414 x 20 bar and the
// opacity graph below it. Edit mode 0 shows both strips, 1 the colour strip only, 2 the
// opacity strip only (the bar is then dark grey shaded by the opacity ramp).
class Gradient_Slider : public QWidget {
    Q_OBJECT
public:
    explicit Gradient_Slider(int editMode = 0, QWidget* parent = nullptr);

    GradientPS_SliderHandle* colorStrip() const { return m_colorStrip; }
    GradientOpacity_SliderHandle* opacityStrip() const { return m_opacityStrip; }
    // -1 none, 0 colour, 1 opacity.
    int activeStrip() const { return m_activeStrip; }
    Gradient_SliderHandle* activeHandle() const;
    int editMode() const { return m_editMode; }

    QGradient colorGradient() const { return m_colorGradient; }
    QGradient opacityGradient() const { return m_opacityGradient; }
    QGradient mergedGradient() const { return m_merged; }
    // Sets both ramps as given (the strips are filled separately) and merges them.
    void setGradients(const QGradient& color, const QGradient& opacity);

    int smoothness() const { return m_smoothness; }
    void setSmoothness(int value);

    void setSelectedColor(const QColor& color);
    // The location control's value for the active part: a stop's whole percent, or 50 plus
    // the midpoint offset; 0 without a selection.
    int currentValue() const;
    // {"color", "opacity"}: vSliderHandle lists, midpoints kept; "smoothNess": 0..100.
    void setPreset(const QVariantMap& map);
    // Rebuilds the ramp of one strip from its stops and the merge.
    void rebuild(Gradient_SliderHandle* strip);

    // The bar the ramp is drawn in, lined up with the tracks.
    QRect barRect() const;

signals:
    void valueChanged(const QGradient& color, const QGradient& opacity);
    void handleChanged(int index);
    void commit();

public slots:
    void onHandleChanged(int index);
    void onValueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GradientPS_SliderHandle* m_colorStrip = nullptr;
    GradientOpacity_SliderHandle* m_opacityStrip = nullptr;
    QGradient m_colorGradient = QLinearGradient();
    QGradient m_opacityGradient = QLinearGradient();
    QGradient m_merged = QLinearGradient();
    int m_activeStrip = -1;
    int m_smoothness = 100;
    int m_editMode = 0;
};

} // namespace CoGradientPolyButtonPrivate
