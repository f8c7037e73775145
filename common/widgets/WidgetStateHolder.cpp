/*
 * Pairs object pointers with QVariant values and picks the accessor by testing the object's class
 * at run time. The add methods record a control's present value, capture overwrites it and restore
 * writes it back. valueOf and setValueOf have to cover the same classes with matching types,
 * because one reads what the other writes.
 */
#include "common/widgets/WidgetStateHolder.h"

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The first matching class decides; other widgets have no value.
QVariant valueOf(QObject* w)
{
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        return s->value();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked();
    if (auto* b = qobject_cast<QRadioButton*>(w))
        return b->isChecked();
    if (auto* s = qobject_cast<CoSlider*>(w))
        return s->value();
    if (auto* s = qobject_cast<CoSliderBox*>(w))
        return s->value();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    // An invalid variant tells capture to keep the value it already has.
    return QVariant();
}

void setValueOf(QObject* w, const QVariant& v)
{
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(v.toInt());
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        s->setValue(v.toDouble());
    else if (auto* b = qobject_cast<QCheckBox*>(w))
        b->setChecked(v.toBool());
    else if (auto* b = qobject_cast<QRadioButton*>(w))
        b->setChecked(v.toBool());
    else if (auto* s = qobject_cast<CoSlider*>(w))
        s->setValue(v.toInt());
    else if (auto* s = qobject_cast<CoSliderBox*>(w))
        s->setValue(v.toDouble());
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(v.toInt());
}

} // namespace

WidgetStateHolder::WidgetStateHolder(QObject* parent)
    : QObject(parent)
{
}

void WidgetStateHolder::add(QObject* widget, const QVariant& value)
{
    // The pointer is stored without ownership, so the control must stay alive as long as capture
    // or restore may run.
    if (widget)
        m_entries.append(Entry{widget, value});
}

void WidgetStateHolder::addButton(QAbstractButton* button)
{
    // The null test is needed here too, since isChecked() would run before add could reject the
    // pointer.
    add(button, button ? QVariant(button->isChecked()) : QVariant());
}

void WidgetStateHolder::addComboBox(QComboBox* comboBox)
{
    add(comboBox, comboBox ? QVariant(comboBox->currentIndex()) : QVariant());
}

void WidgetStateHolder::addSliderBox(CoSliderBox* sliderBox)
{
    add(sliderBox, sliderBox ? QVariant(sliderBox->value()) : QVariant());
}

void WidgetStateHolder::capture()
{
    for (Entry& entry : m_entries) {
        const QVariant value = valueOf(entry.widget);
        if (value.isValid())
            entry.value = value;
    }
    ++m_captureCount;
}

void WidgetStateHolder::commit()
{
    capture();
    // From here captureCount() tells how many captures followed the last commit.
    m_captureCount = 0;
}

void WidgetStateHolder::restore()
{
    for (const Entry& entry : m_entries) {
        if (!entry.value.isValid())
            continue;
        // The earlier blocking state is put back afterwards, so a control its owner had already
        // silenced stays silent.
        const bool wasBlocked = entry.widget->blockSignals(true);
        setValueOf(entry.widget, entry.value);
        entry.widget->blockSignals(wasBlocked);
    }
}
