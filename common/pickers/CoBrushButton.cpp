/*
 * Builds a row of fill pickers around one shared brush, m_brush, and keeps both sides in step. A
 * change in a picker enters through its slot, which sets the brush's type, copies the picker's
 * values and emits brushChanged with the whole brush; setBrush() runs the other way, from brush to
 * pickers. Opacity is 0 to 255 in the brush but a percentage in the slider and spin box. Call
 * setOpacityEnabled() and setTransparentEnabled() before setBrush(), which drops an opacity or a
 * transparent type that is not enabled.
 */
#include "common/pickers/CoBrushButton.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientButton.h"
#include "common/pickers/CoPatternButton.h"
#include "common/pickers/CoTextureButton.h"
#include "common/pickers/CoTransparentButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

CoBrushButton::CoBrushButton(QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);

    m_colorButton = new CoColorButton(this);
    m_patternButton = new CoPatternButton(this);
    m_textureButton = new CoTextureButton(this);
    m_gradientButton = new CoGradientButton(this);
    m_transparentButton = new CoTransparentButton(this);
    row->addWidget(m_colorButton, 1);
    row->addWidget(m_patternButton, 1);
    row->addWidget(m_textureButton, 1);
    row->addWidget(m_gradientButton, 1);
    row->addWidget(m_transparentButton, 0);
    m_colorButton->setCompact();
    m_patternButton->setCompact();
    m_textureButton->setCompact();
    m_gradientButton->setCompact();
    m_transparentButton->setCompact();
    m_colorButton->setToolTip(tr("color/solidcolor"));
    m_patternButton->setToolTip(tr("color/pattern"));
    m_textureButton->setToolTip(tr("filter/blurredtexture"));
    m_gradientButton->setToolTip(tr("object/gradient"));
    m_transparentButton->setToolTip(tr("color/transparent"));
    m_transparentButton->hide();
    // The pickers stay in row 1, which leaves row 0 or row 2 for the opacity controls, as
    // setOpacityEnabled() chooses.
    m_layout->addLayout(row, 1, 0);

    m_opacitySlider = new CoSlider(this);
    m_opacitySlider->setRange(0, 100);
    m_opacitySlider->setValue(100);
    m_opacitySlider->setLabel(tr("opacity"));
    m_opacitySlider->hide();
    m_opacitySpinBox = new QSpinBox(this);
    m_opacitySpinBox->setRange(0, 100);
    m_opacitySpinBox->setValue(100);
    m_opacitySpinBox->hide();
    m_layout->addWidget(m_opacitySlider, 2, 0);
    m_layout->addWidget(m_opacitySpinBox, 2, 1);
    WheelEventEater::instance()->attachWidget(m_opacitySpinBox);

    for (QAbstractButton* picker : std::initializer_list<QAbstractButton*>{
             m_colorButton, m_patternButton, m_textureButton, m_gradientButton, m_transparentButton})
        connect(picker, &QAbstractButton::clicked, this, &CoBrushButton::onClicked);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &CoBrushButton::onColorChanged);
    connect(m_colorButton, &CoColorButton::pickerStarted, this, &CoBrushButton::colorPickerStarted);
    connect(m_colorButton, &CoColorButton::pickerFinished, this, &CoBrushButton::colorPickerFinished);
    connect(m_patternButton, &CoPatternButton::patternChanged, this, &CoBrushButton::onPatternChanged);
    connect(m_textureButton, &CoTextureButton::textureChanged, this, &CoBrushButton::onTextureChanged);
    connect(m_gradientButton, &CoGradientButton::gradientChanged, this, &CoBrushButton::onGradientChanged);
    connect(m_opacitySlider, &CoSlider::sliderPressed, this, &CoBrushButton::opacitySliderPressed);
    connect(m_opacitySlider, &CoSlider::sliderReleased, this, &CoBrushButton::opacitySliderReleased);
    // Only the slider feeds the brush. A number typed in the spin box sets the slider, whose
    // valueChanged then reaches onOpacityChanged(); the echo to the spin box ends there, as
    // QSpinBox emits nothing for a value it already has.
    connect(m_opacitySlider, &CoSlider::valueChanged, this, &CoBrushButton::onOpacityChanged);
    connect(m_opacitySlider, &CoSlider::valueChanged, m_opacitySpinBox, &QSpinBox::setValue);
    connect(m_opacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), m_opacitySlider, &CoSlider::setValue);

    updateSelectedButton(m_brush.type());
}

void CoBrushButton::setBrush(const CoBrush& brush)
{
    m_brush = brush;
    if (!m_opacityEnabled)
        m_brush.setOpacity(255);
    m_brush.setColor(brush.color());
    // Without the transparent picker on show there would be no visible picker to mark, so the fill
    // falls back to its colour.
    if (!m_transparentEnabled && m_brush.type() == CoBrush::Transparent)
        m_brush.setType(CoBrush::Color);

    m_colorButton->setColor(m_brush.color());
    m_patternButton->setPattern(m_brush.pattern());
    m_patternButton->setScale(m_brush.patternScale());
    m_patternButton->setOffset(m_brush.patternOffset());
    m_patternButton->setAngle(m_brush.patternAngle());
    m_textureButton->setTexture(m_brush.texture());
    m_textureButton->setScale(m_brush.textureScale());
    m_textureButton->setOffset(m_brush.textureOffset());
    m_textureButton->setAngle(m_brush.textureAngle());
    m_textureButton->setHue(m_brush.textureHue());
    m_textureButton->setSaturation(m_brush.textureSaturation());
    m_gradientButton->setGradient(m_brush.gradient());

    setOpacityControls(qRound(m_brush.opacity() * 100 / 255.0));
    updateSelectedButton(m_brush.type());
}

// Shows a percentage without touching the brush. Unblocked, the slider would run
// onOpacityChanged(), which emits brushChanged and rounds the stored value: an opacity of 100
// shows as 39 percent, which would come back as 99. Blocked controls no longer update each other,
// so both are set here.
void CoBrushButton::setOpacityControls(int percent)
{
    const QSignalBlocker sliderBlocker(m_opacitySlider);
    const QSignalBlocker spinBlocker(m_opacitySpinBox);
    m_opacitySlider->setValue(percent);
    m_opacitySpinBox->setValue(percent);
}

void CoBrushButton::setOpacityEnabled(bool enabled, int mode)
{
    m_opacityEnabled = enabled;
    m_spinBoxShown = mode == 1 || mode == 3;
    if (!enabled)
        m_brush.setOpacity(255);
    m_opacitySlider->setVisible(enabled);
    m_opacitySpinBox->setVisible(enabled && m_spinBoxShown);
    if (!enabled)
        return;
    // Both leave their old cells first, so a later call with another mode moves them.
    m_layout->removeWidget(m_opacitySlider);
    m_layout->removeWidget(m_opacitySpinBox);
    const int row = (mode == 0 || mode == 1) ? 0 : 2;
    m_layout->addWidget(m_opacitySlider, row, 0);
    m_layout->addWidget(m_opacitySpinBox, row, 1);
}

void CoBrushButton::setOpacityControlsEnabled(bool enabled)
{
    m_opacitySlider->setEnabled(enabled);
    m_opacitySpinBox->setEnabled(enabled);
}

void CoBrushButton::setOpacitySliderType(int type)
{
    m_opacitySlider->setSliderType(type);
}

void CoBrushButton::setTransparentEnabled(bool enabled)
{
    m_transparentEnabled = enabled;
    m_transparentButton->setVisible(enabled);
}

void CoBrushButton::setTracking(bool on)
{
    // onClicked() reads this too: with tracking on, a click on the picker already chosen reports
    // the brush again.
    m_tracking = on;
    m_colorButton->setTracking(on);
    m_patternButton->setTracking(on);
    m_textureButton->setTracking(on);
    m_gradientButton->setTracking(on);
    m_opacitySlider->setTracking(on);
}

void CoBrushButton::addPopupToHide(CoPopup* popup)
{
    m_colorButton->addPopupToHide(popup);
    m_gradientButton->addPopupToHide(popup);
}

QWidget* CoBrushButton::pickerOf(int type) const
{
    switch (type) {
    case CoBrush::Pattern:
        return m_patternButton;
    case CoBrush::Texture:
        return m_textureButton;
    case CoBrush::Gradient:
        return m_gradientButton;
    case CoBrush::Transparent:
        return m_transparentButton;
    // CoBrush::setType() takes any int, so an unknown type ends at the colour picker rather than
    // at null.
    default:
        return m_colorButton;
    }
}

// Marks the picker for the type passed in without reading m_brush, so callers may run it before
// they set the brush's type.
void CoBrushButton::updateSelectedButton(int type)
{
    QWidget* chosen = pickerOf(type);
    for (QWidget* picker : std::initializer_list<QWidget*>{m_colorButton, m_patternButton, m_textureButton,
                                                          m_gradientButton, m_transparentButton}) {
        picker->setProperty("_selected", picker == chosen);
        // A style sheet rule on a dynamic property is not evaluated again when the property
        // changes; unpolish and polish make the style look at it anew.
        picker->style()->unpolish(picker);
        picker->style()->polish(picker);
        picker->update();
    }
    // This also overrides an earlier setOpacityControlsEnabled() call from outside.
    setOpacityControlsEnabled(type != CoBrush::Transparent);
}

// Makes the fill visible again when the user picks one while opacity is 0; any other value, even
// 1, is left alone.
void CoBrushButton::restoreOpacity()
{
    if (m_brush.opacity() != 0)
        return;
    m_brush.setOpacity(255);
    setOpacityControls(100);
}

// Depends on sender() to tell the five pickers apart, so it must be run by a signal; from an
// unknown sender it changes nothing.
void CoBrushButton::onClicked()
{
    QObject* source = sender();
    int type = -1;
    if (source == m_colorButton)
        type = CoBrush::Color;
    else if (source == m_patternButton)
        type = CoBrush::Pattern;
    else if (source == m_textureButton)
        type = CoBrush::Texture;
    else if (source == m_gradientButton)
        type = CoBrush::Gradient;
    else if (source == m_transparentButton)
        type = CoBrush::Transparent;
    else
        return;
    const bool changed = m_brush.type() != type;
    m_brush.setType(type);
    if (type != CoBrush::Transparent)
        restoreOpacity();
    updateSelectedButton(type);
    // The brush is complete by now, so a handler of clicked() that asks for brush() gets the new
    // type and opacity.
    emit clicked();
    if (changed || m_tracking)
        emit brushChanged(m_brush);
}

// A colour can arrive while another type is active, and the fill then switches to Color. The test
// must come before setType(), or it would never see a difference and the mark would stay on the
// old picker.
void CoBrushButton::onColorChanged(QColor color)
{
    if (m_brush.type() != CoBrush::Color)
        updateSelectedButton(CoBrush::Color);
    m_brush.setType(CoBrush::Color);
    m_brush.setColor(color);
    emit brushChanged(m_brush);
}

// The signal carries the path alone; scale, offset and angle are read back from the picker, so one
// brushChanged covers all four.
void CoBrushButton::onPatternChanged(QString pattern)
{
    if (m_brush.type() != CoBrush::Pattern)
        updateSelectedButton(CoBrush::Pattern);
    m_brush.setType(CoBrush::Pattern);
    m_brush.setPattern(pattern);
    m_brush.setPatternScale(m_patternButton->scale());
    m_brush.setPatternOffset(m_patternButton->offset());
    m_brush.setPatternAngle(m_patternButton->angle());
    emit brushChanged(m_brush);
}

// Same course as onPatternChanged(), with hue and saturation read back as well.
void CoBrushButton::onTextureChanged(QString texture)
{
    if (m_brush.type() != CoBrush::Texture)
        updateSelectedButton(CoBrush::Texture);
    m_brush.setType(CoBrush::Texture);
    m_brush.setTexture(texture);
    m_brush.setTextureScale(m_textureButton->scale());
    m_brush.setTextureOffset(m_textureButton->offset());
    m_brush.setTextureAngle(m_textureButton->angle());
    m_brush.setTextureHue(m_textureButton->hue());
    m_brush.setTextureSaturation(m_textureButton->saturation());
    emit brushChanged(m_brush);
}

void CoBrushButton::onGradientChanged(CoGradientData gradient)
{
    if (m_brush.type() != CoBrush::Gradient)
        updateSelectedButton(CoBrush::Gradient);
    m_brush.setType(CoBrush::Gradient);
    m_brush.setGradient(gradient);
    emit brushChanged(m_brush);
}

// Turns a percentage into the brush's range: 50 gives 127.5, rounded to 128, which setBrush()
// shows as 50 again. While opacity is not enabled the brush keeps its 255.
void CoBrushButton::onOpacityChanged(int opacity)
{
    if (!m_opacityEnabled)
        return;
    m_brush.setOpacity(qRound(opacity * 255 / 100.0));
    emit brushChanged(m_brush);
}
