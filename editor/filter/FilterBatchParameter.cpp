/*
 * Keeps the settings of a batch filter as objects of several kinds that share one interface: reset
 * to a default, save to or load from a QVariantMap under their name, and report a difference from
 * the default. Loading a map without the name resets the parameter, so no value from an earlier
 * load survives. Sliders and combos pass loaded values through their setters, which limit or match
 * them. Separators take part in the same calls but hold no value.
 */
#include "editor/filter/FilterBatchParameter.h"

#include <algorithm>

FilterBatchParameter::FilterBatchParameter(const QString& name, const QString& title)
    : m_name(name)
    , m_title(title)
{
}

FilterBatchParameter::~FilterBatchParameter() = default;

int FilterBatchParameter::type() const
{
    return Base;
}

FilterBatchCheckParameter::FilterBatchCheckParameter(const QString& name, const QString& title, bool defaultValue,
                                                     int layout)
    : FilterBatchParameter(name, title)
    , m_default(defaultValue)
    , m_layout(layout)
{
}

int FilterBatchCheckParameter::type() const
{
    return Check;
}

void FilterBatchCheckParameter::reset()
{
    m_value = m_default;
}

// The name is the map key, so two parameters of the same name would overwrite each other.
void FilterBatchCheckParameter::save(QVariantMap& map) const
{
    map.insert(name(), QVariant(m_value));
}

void FilterBatchCheckParameter::load(const QVariantMap& map)
{
    const auto it = map.constFind(name());
    if (it == map.constEnd())
        reset();
    else
        m_value = it.value().toBool();
}

bool FilterBatchCheckParameter::isChanged() const
{
    return m_value != m_default;
}

FilterBatchComboParameter::FilterBatchComboParameter(const QString& name, const QString& title,
                                                     const QList<Item>& items)
    : FilterBatchParameter(name, title)
    , m_items(items)
{
}

int FilterBatchComboParameter::type() const
{
    return Combo;
}

// The first item serves as the default, so the order of the items matters.
void FilterBatchComboParameter::reset()
{
    m_currentIndex = 0;
}

void FilterBatchComboParameter::save(QVariantMap& map) const
{
    const QVariant value = currentData();
    // An item with null data writes nothing, and an entry already in the map under this name
    // stays.
    if (!value.isNull())
        map.insert(name(), value);
}

void FilterBatchComboParameter::load(const QVariantMap& map)
{
    const auto it = map.constFind(name());
    if (it == map.constEnd())
        reset();
    else
        setCurrentData(it.value());
}

bool FilterBatchComboParameter::isChanged() const
{
    return m_currentIndex != 0;
}

QVariant FilterBatchComboParameter::currentData() const
{
    // Also covers an empty list, where even index 0 is out of range.
    if (m_currentIndex < 0 || m_currentIndex >= m_items.size())
        return QVariant();
    return m_items.at(m_currentIndex).second;
}

void FilterBatchComboParameter::setCurrentData(const QVariant& value)
{
    // Item 0 is never matched: it is the fallback anyway.
    m_currentIndex = 0;
    // The first match wins; a value found in no item leaves the choice at item 0.
    for (int i = 1; i < m_items.size(); ++i) {
        if (m_items.at(i).second == value) {
            m_currentIndex = i;
            return;
        }
    }
}

FilterBatchSliderParameter::FilterBatchSliderParameter(const QString& name, const QString& title, int minimum,
                                                       int middle, int maximum, int defaultValue)
    : FilterBatchParameter(name, title)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_default(defaultValue)
    , m_value(defaultValue)
{
    // The middle becomes a stop only strictly inside the range: -100, 0, 100 gives a stop at 0,
    // while 0, 0, 100 gives none.
    if (minimum < middle && middle < maximum)
        m_stops.append(middle);
}

int FilterBatchSliderParameter::type() const
{
    return Slider;
}

void FilterBatchSliderParameter::reset()
{
    m_value = m_default;
}

void FilterBatchSliderParameter::save(QVariantMap& map) const
{
    map.insert(name(), QVariant(m_value));
}

// A stored value that is not a number converts to 0 and is then limited to the range.
void FilterBatchSliderParameter::load(const QVariantMap& map)
{
    const auto it = map.constFind(name());
    if (it == map.constEnd())
        reset();
    else
        setValue(it.value().toInt());
}

bool FilterBatchSliderParameter::isChanged() const
{
    return m_value != m_default;
}

void FilterBatchSliderParameter::setValue(int value)
{
    // In a range of 10 to 50, 70 becomes 50 and 3 becomes 10.
    m_value = std::max(m_minimum, std::min(m_maximum, value));
}

FilterBatchSeparatorParameter::FilterBatchSeparatorParameter()
    : FilterBatchParameter(QString(), QString())
{
}

int FilterBatchSeparatorParameter::type() const
{
    return Separator;
}

void FilterBatchSeparatorParameter::reset()
{
}

// Writes nothing, so separators leave no entry under their empty name.
void FilterBatchSeparatorParameter::save(QVariantMap&) const
{
}

void FilterBatchSeparatorParameter::load(const QVariantMap&)
{
}

bool FilterBatchSeparatorParameter::isChanged() const
{
    return false;
}
