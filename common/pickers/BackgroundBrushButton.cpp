/*
 * Stacks a title label over a brush button and presents the pair as one widget. Brushes go in and
 * out either as objects or in the text form of CoBrush, with the button holding the one current
 * value. The button's change and slider signals are passed on as this widget's own.
 */
#include "common/pickers/BackgroundBrushButton.h"

#include "common/pickers/CoBrushButton.h"

#include <QGridLayout>
#include <QLabel>

BackgroundBrushButton::BackgroundBrushButton(QWidget* parent, bool opacityEnabled, bool transparentEnabled)
    : QWidget(parent)
{
    m_titleLabel = new QLabel(tr("background"), this);
    m_brushButton = new CoBrushButton(this);
    m_brushButton->setTracking(true);
    m_brushButton->setOpacityEnabled(opacityEnabled, 2);
    m_brushButton->setTransparentEnabled(transparentEnabled);
    // The starting brush is set before the signals are connected, so nothing the button emits
    // during construction is passed on.
    CoBrush initial;
    initial.setType(CoBrush::Color);
    m_brushButton->setBrush(initial);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_titleLabel, 0, 0, Qt::AlignVCenter);
    grid->addWidget(m_brushButton, 1, 0, 2, 1, Qt::AlignTop);

    connect(m_brushButton, &CoBrushButton::brushChanged, this, &BackgroundBrushButton::brushChanged);
    connect(m_brushButton, &CoBrushButton::opacitySliderPressed, this, &BackgroundBrushButton::opacitySliderPressed);
    connect(m_brushButton, &CoBrushButton::opacitySliderReleased, this, &BackgroundBrushButton::opacitySliderReleased);
    connect(m_brushButton, &CoBrushButton::clicked, this, &BackgroundBrushButton::onButtonClicked);
}

void BackgroundBrushButton::setBrush(const QString& text)
{
    // Parsing into a fresh brush means that keys absent from the text take CoBrush's defaults
    // rather than values from the brush shown before. With the transparent choice offered,
    // "type=color&opacity=0" is handed to the button as Transparent; without it, the type stays
    // Color.
    CoBrush read;
    read.fromString(text);
    if (m_brushButton->isTransparentEnabled() && read.type() != CoBrush::Transparent && read.opacity() == 0)
        read.setType(CoBrush::Transparent);
    m_brushButton->setBrush(read);
}

QString BackgroundBrushButton::brush() const
{
    return m_brushButton->brush().toString();
}

void BackgroundBrushButton::setCoBrush(const CoBrush& brush)
{
    // Unlike setBrush, this hands the brush over as it is: an opacity of 0 does not change the
    // type.
    m_brushButton->setBrush(brush);
}

CoBrush BackgroundBrushButton::coBrush() const
{
    return m_brushButton->brush();
}

void BackgroundBrushButton::setOpacityEnabled(bool enabled, int layoutMode)
{
    m_brushButton->setOpacityEnabled(enabled, layoutMode);
}

void BackgroundBrushButton::setOpacityControlsEnabled(bool enabled)
{
    m_brushButton->setOpacityControlsEnabled(enabled);
}

void BackgroundBrushButton::setOpacitySliderType(int type)
{
    m_brushButton->setOpacitySliderType(type);
}

void BackgroundBrushButton::setLabelVisible(bool visible)
{
    m_titleLabel->setVisible(visible);
}

void BackgroundBrushButton::onButtonClicked()
{
    // A click reports the current brush even if it has not changed, so listeners must accept a
    // brushChanged that carries the value they already have.
    emit brushChanged(m_brushButton->brush());
}
