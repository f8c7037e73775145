/*
 * Joins a slider and a spin box into one numeric control and reports its value once it is settled.
 * The spin box holds the real value; the slider holds it as an integer, multiplied by scale(). A
 * change on either side is copied to the other with that side's signals blocked, so it does not
 * bounce back, and is then committed by onTimerTimeout, which drops repeats and emits
 * valueChanged. m_tracking decides whether the commit happens at once or waits for the slider's
 * release or m_commitTimer.
 */
#include "common/widgets/CoSliderBox.h"

#include "common/widgets/CoSlider.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>
#include <cmath>

namespace {

// Nearest integer, halves upward.
int roundHalfUp(double v)
{
    // Adding 0.5 before floor sends negative halves upward too: -2.5 becomes floor(-2.0), or -2,
    // where std::round would give -3.
    return truncatedToInt(std::floor(v + 0.5));
}

} // namespace

CoSliderBox::CoSliderBox(bool decimal, QWidget* parent)
    : QFrame(parent)
    , m_decimal(decimal)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slider = new CoSlider(this);
    QAbstractSpinBox* spin;
    if (m_decimal) {
        m_doubleSpinBox = new QDoubleSpinBox(this);
        spin = m_doubleSpinBox;
    } else {
        m_intSpinBox = new QSpinBox(this);
        spin = m_intSpinBox;
    }
    layout->addWidget(m_slider, 1);
    layout->addWidget(spin, 0);
    spin->setFocusPolicy(Qt::StrongFocus);
    spin->setAttribute(Qt::WA_MacShowFocusRect, false);

    m_slider->setRange(0, 100);
    m_slider->setValue(0);
    if (m_decimal) {
        m_doubleSpinBox->setRange(0, 100);
        m_doubleSpinBox->setValue(0);
        // The slider counts in hundredths from the start, so it spans the spin box's range.
        applyRange();
    } else {
        m_intSpinBox->setRange(0, 100);
        m_intSpinBox->setValue(0);
    }

    m_commitTimer = new QTimer(this);
    m_commitTimer->setSingleShot(true);
    m_commitTimer->setInterval(500);

    // The connections come after the starting ranges and values, so that setup does not run slots
    // that use m_commitTimer or emit signals.
    connect(m_slider, &CoSlider::sliderPressed, this, &CoSliderBox::onSliderPressed);
    connect(m_slider, &CoSlider::sliderReleased, this, &CoSliderBox::onSliderReleased);
    connect(m_slider, &CoSlider::valueChanged, this, &CoSliderBox::onSliderValueChanged);
    if (m_decimal)
        connect(m_doubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &CoSliderBox::onDoubleSpinBoxValueChanged);
    else
        connect(m_intSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &CoSliderBox::onIntSpinBoxValueChanged);
    connect(m_commitTimer, &QTimer::timeout, this, &CoSliderBox::onTimerTimeout);

    m_slider->installEventFilter(this);
    spin->installEventFilter(this);
}

QWidget* CoSliderBox::spinBox() const
{
    if (m_decimal)
        return m_doubleSpinBox;
    return m_intSpinBox;
}

// Slider steps per unit of value: 10^decimals in decimal mode, so 2 decimals give 100 and a value
// of 12.5 sits at slider position 1250. In whole-number mode m_doubleSpinBox is null and the
// factor is 1.
int CoSliderBox::scale() const
{
    return m_decimal ? truncatedToInt(std::pow(10.0, m_doubleSpinBox->decimals())) : 1;
}

void CoSliderBox::setRange(double min, const std::vector<double>& stops, double max)
{
    // The bounds and stops are kept as given, because the spin box rounds its own bounds to its
    // current decimals. A maximum of 0.126 becomes 0.13 at 2 decimals, and a later setDecimals(3)
    // can still bring back 0.126.
    m_minimum = min;
    m_maximum = max;
    m_stops = stops;
    applyRange();
}

void CoSliderBox::setRange(double min, double max)
{
    setRange(min, std::vector<double>(), max);
}

void CoSliderBox::setRange(double min, double mid, double max)
{
    setRange(min, std::vector<double>{mid}, max);
}

void CoSliderBox::applyRange()
{
    std::vector<int> stops;
    stops.reserve(m_stops.size());
    if (m_decimal) {
        const int f = scale();
        // Must precede the slider's setRange, which reads the rounded bounds back from the spin
        // box.
        m_doubleSpinBox->setRange(m_minimum, m_maximum);
        for (double stop : m_stops)
            stops.push_back(truncatedToInt(f * stop));
        m_slider->setRange(truncatedToInt(m_doubleSpinBox->minimum() * f), stops,
                           roundHalfUp(m_doubleSpinBox->maximum() * f));
    } else {
        m_intSpinBox->setRange(truncatedToInt(m_minimum), truncatedToInt(m_maximum));
        for (double stop : m_stops)
            stops.push_back(truncatedToInt(stop));
        m_slider->setRange(truncatedToInt(m_minimum), stops, truncatedToInt(m_maximum));
    }
}

void CoSliderBox::setDecimals(int decimals)
{
    if (!m_decimal)
        return;
    {
        // Changing the decimals can round the value and changes the slider's unit. Both sides stay
        // blocked until they agree, since a slider signal in between would be divided by the new
        // scale. From 2 to 1 decimals, 1.27 becomes 1.3 and the slider goes from 127 to 13.
        const QSignalBlocker spinBlock(m_doubleSpinBox);
        const QSignalBlocker sliderBlock(m_slider);
        m_doubleSpinBox->setDecimals(decimals);
        applyRange();
        // The slider counts in the new units too.
        m_slider->setValue(roundHalfUp(scale() * m_doubleSpinBox->value()));
    }
    onTimerTimeout();
}

double CoSliderBox::value() const
{
    if (m_decimal)
        return m_doubleSpinBox->value();
    return m_intSpinBox->value();
}

int CoSliderBox::intValue() const
{
    if (m_decimal)
        return roundHalfUp(m_doubleSpinBox->value());
    return m_intSpinBox->value();
}

double CoSliderBox::minimum() const
{
    if (m_decimal)
        return m_doubleSpinBox->minimum();
    return m_intSpinBox->minimum();
}

double CoSliderBox::maximum() const
{
    if (m_decimal)
        return m_doubleSpinBox->maximum();
    return m_intSpinBox->maximum();
}

void CoSliderBox::setLabel(const QString& text)
{
    m_slider->setLabel(text);
    if (m_slider->sliderType() != CoSlider::Bar && !text.isEmpty()) {
        if (!m_titleLabel) {
            m_titleLabel = new QLabel(this);
            static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_titleLabel);
        }
        m_titleLabel->setText(text);
        m_titleLabel->show();
    } else if (m_titleLabel) {
        m_titleLabel->hide();
    }
}

void CoSliderBox::setSuffix(const QString& text)
{
    m_slider->setSuffix(text);
    if (m_slider->sliderType() != CoSlider::Bar && !text.isEmpty()) {
        if (!m_unitLabel) {
            m_unitLabel = new QLabel(this);
            // The unit goes right after the slider. A hidden title keeps its place in the layout,
            // so its existence decides the index, not its visibility.
            static_cast<QHBoxLayout*>(layout())->insertWidget(m_titleLabel ? 2 : 1, m_unitLabel);
        }
        m_unitLabel->setText(text);
        m_unitLabel->show();
    } else if (m_unitLabel) {
        m_unitLabel->hide();
    }
}

void CoSliderBox::setSliderType(int type)
{
    m_slider->setSliderType(type);
}

void CoSliderBox::setClippedTextToolTip(bool on)
{
    m_slider->setClippedTextToolTip(on);
}

int CoSliderBox::sliderWidth() const
{
    return m_slider->width();
}

int CoSliderBox::spinBoxWidth() const
{
    return spinBox()->sizeHint().width();
}

int CoSliderBox::spinBoxAreaWidth() const
{
    return sizeHint().width() - m_slider->sizeHint().width();
}

void CoSliderBox::alignSpinBoxWidths(const QList<CoSliderBox*>& boxes)
{
    // Two passes: find the widest hint, then apply it as a minimum width. Size hints ignore that
    // minimum, so calling this again after a range change measures afresh. Null entries are
    // skipped.
    int widest = 0;
    for (const CoSliderBox* box : boxes) {
        if (box)
            widest = qMax(widest, box->spinBoxWidth());
    }
    for (CoSliderBox* box : boxes) {
        if (box)
            box->spinBox()->setMinimumWidth(widest);
    }
}

void CoSliderBox::setValue(double value)
{
    m_commitTimer->stop();
    if (m_decimal) {
        {
            const QSignalBlocker block(m_doubleSpinBox);
            m_doubleSpinBox->setValue(value);
        }
        // The value is read back because the spin box clamps and rounds it: 250 in a range of 0 to
        // 100 goes on as 100. Passing false skips the commit delay meant for user edits.
        _onDoubleSpinBoxValueChanged(m_doubleSpinBox->value(), false);
        return;
    }
    {
        const QSignalBlocker block(m_intSpinBox);
        m_intSpinBox->setValue(roundHalfUp(value));
    }
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(m_intSpinBox->value());
    }
    // A blocked owner takes the value silently, so no stale commit reports it later.
    if (signalsBlocked())
        m_committedValue = m_intSpinBox->value();
    else
        onTimerTimeout();
}

bool CoSliderBox::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel scrolls the enclosing panel instead of changing the value.
    if (event->type() == QEvent::Wheel && (watched == m_slider || watched == spinBox())) {
        // Returning true keeps the event from the watched widget, while ignoring it lets Qt offer
        // it to the parent next.
        event->ignore();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CoSliderBox::onSliderPressed()
{
    emit sliderPressed();
}

void CoSliderBox::onSliderReleased()
{
    // With tracking off the drag has only sent temporary values, so the commit happens here, ahead
    // of sliderReleased.
    if (!m_tracking)
        onTimerTimeout();
    emit sliderReleased();
}

void CoSliderBox::onSliderValueChanged(int value)
{
    // A timer left from a spin box edit would otherwise fire during the drag and commit an
    // unfinished value.
    m_commitTimer->stop();
    if (m_decimal) {
        const QSignalBlocker block(m_doubleSpinBox);
        m_doubleSpinBox->setValue(double(value) / scale());
    } else {
        const QSignalBlocker block(m_intSpinBox);
        m_intSpinBox->setValue(value);
    }
    if (!m_tracking) {
        emit temporaryValueChanged(this->value());
        return;
    }
    onTimerTimeout();
}

void CoSliderBox::onIntSpinBoxValueChanged(int value)
{
    _onIntSpinBoxValueChanged(value, true);
}

void CoSliderBox::_onIntSpinBoxValueChanged(int value, bool fromSpinBox)
{
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(value);
    }
    spinBoxEdited(value, fromSpinBox);
}

void CoSliderBox::onDoubleSpinBoxValueChanged(double value)
{
    _onDoubleSpinBoxValueChanged(value, true);
}

void CoSliderBox::_onDoubleSpinBoxValueChanged(double value, bool fromSpinBox)
{
    {
        const QSignalBlocker block(m_slider);
        // Rounding absorbs binary error: 0.29 * 100 comes out slightly below 29 and must still
        // land on 29.
        m_slider->setValue(roundHalfUp(scale() * value));
    }
    spinBoxEdited(value, fromSpinBox);
}

void CoSliderBox::spinBoxEdited(double value, bool fromSpinBox)
{
    // With signals blocked the value is only recorded, so it is not reported later. A user edit
    // with tracking off restarts the timer, so edits at 0 and 300 ms commit once, at 800 ms. Other
    // changes commit now.
    if (signalsBlocked())
        m_committedValue = value;
    else if (fromSpinBox && !m_tracking)
        m_commitTimer->start();
    else
        onTimerTimeout();
}

void CoSliderBox::onTimerTimeout()
{
    const double v = value();
    if (v == m_committedValue && !std::isnan(v) && !std::isnan(m_committedValue))
        return;
    // Stored before the signal, so a receiver that calls setValue with the same value finds no
    // change and the exchange ends.
    m_committedValue = v;
    emit valueChanged(v);
}
