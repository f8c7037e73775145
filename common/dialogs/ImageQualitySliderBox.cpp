/*
 * Keeps a slider and a spin box on the same whole number and decides when a change is final. Each
 * control updates the other with its signals blocked, so a change does not echo back. Every final
 * value goes through commit(), which drops repeats; the spin box holds the value that is read.
 */
#include "ImageQualitySliderBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

ImageQualitySliderBox::ImageQualitySliderBox(QWidget* parent) : QFrame(parent)
{
    m_label = new QLabel(this);
    m_label->hide();
    m_slider = new QSlider(Qt::Horizontal, this);
    m_spinBox = new QSpinBox(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_spinBox);

    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(500);
    connect(&m_commitTimer, &QTimer::timeout, this, &ImageQualitySliderBox::commit);
    connect(m_slider, &QSlider::valueChanged, this, &ImageQualitySliderBox::onSliderMoved);
    connect(m_slider, &QSlider::sliderReleased, this, &ImageQualitySliderBox::onSliderReleased);
    connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ImageQualitySliderBox::onSpinBoxChanged);
}

// A new range can clamp the current value. With both controls blocked this happens silently,
// without a commit.
void ImageQualitySliderBox::setRange(int minimum, int maximum)
{
    const QSignalBlocker a(m_slider);
    const QSignalBlocker b(m_spinBox);
    m_slider->setRange(minimum, maximum);
    m_spinBox->setRange(minimum, maximum);
}

void ImageQualitySliderBox::setLabel(const QString& text)
{
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
}

double ImageQualitySliderBox::value() const
{
    return m_spinBox->value();
}

int ImageQualitySliderBox::intValue() const
{
    return m_spinBox->value();
}

void ImageQualitySliderBox::setValue(double value)
{
    // A pending typed value is superseded, so its timer must not fire later.
    m_commitTimer.stop();
    const int v = int(std::round(value));
    {
        const QSignalBlocker a(m_slider);
        const QSignalBlocker b(m_spinBox);
        m_spinBox->setValue(v);
        // The slider takes the value after the spin box has clamped it: with a range of 1 to 100,
        // setting 250 leaves both at 100.
        m_slider->setValue(m_spinBox->value());
    }
    // While signals are blocked nothing is committed, so m_lastEmitted keeps the value listeners
    // last received.
    if (!signalsBlocked())
        commit();
}

void ImageQualitySliderBox::onSliderMoved(int value)
{
    {
        const QSignalBlocker b(m_spinBox);
        m_spinBox->setValue(value);
    }
    // With tracking off a drag waits for the release, but keyboard steps and groove clicks commit
    // at once.
    if (m_tracking || !m_slider->isSliderDown())
        commit();
}

void ImageQualitySliderBox::onSliderReleased()
{
    commit();
}

void ImageQualitySliderBox::onSpinBoxChanged(int value)
{
    {
        const QSignalBlocker a(m_slider);
        m_slider->setValue(value);
    }
    // Each further change restarts the timer, so a burst of typing ends in one commit.
    if (m_tracking)
        commit();
    else
        m_commitTimer.start();
}

void ImageQualitySliderBox::commit()
{
    m_commitTimer.stop();
    const double v = value();
    if (v == m_lastEmitted)
        return;
    m_lastEmitted = v;
    emit valueChanged(v);
}
