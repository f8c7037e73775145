/*
 * Holds the data of one action, chiefly a map of named parameters, and a second name and map for
 * its base action. The accessors work on the first map alone. Before an action is kept beyond its
 * run, storable makes a copy and passes both maps through storableParameters, which calls itself
 * for nested maps.
 */
#include "editor/core/ActionProperty.h"

#include <QDateTime>
#include <QList>

ActionProperty::ActionProperty() = default;

ActionProperty::ActionProperty(const QString& name, const QVariantMap& parameters)
    : m_name(name), m_parameters(parameters)
{
}

ActionProperty::~ActionProperty() = default;

void ActionProperty::registerMetaType()
{
    qRegisterMetaType<ActionProperty>("ActionProperty");
    qRegisterMetaType<QList<ActionProperty>>("QList<ActionProperty>");
}

QVariant& ActionProperty::operator[](const QString& key)
{
    // A missing key is inserted with an invalid value, so reading through this operator can change
    // the map.
    return m_parameters[key];
}

QVariant ActionProperty::value(const QString& key) const
{
    return m_parameters.value(key);
}

QVariant ActionProperty::valueOr(const QString& key, const QVariant& fallback) const
{
    auto it = m_parameters.constFind(key);
    // The fallback is for missing keys only; a key stored with an invalid value returns that
    // value.
    return it == m_parameters.constEnd() ? fallback : it.value();
}

bool ActionProperty::contains(const QString& key) const
{
    return m_parameters.contains(key);
}

void ActionProperty::remove(const QString& key)
{
    m_parameters.remove(key);
}

void ActionProperty::insert(const QVariantMap& values)
{
    // Existing keys are overwritten and the others stay.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_parameters.insert(it.key(), it.value());
}

QVariantMap ActionProperty::parameters() const
{
    return m_parameters;
}

void ActionProperty::setParameters(const QVariantMap& values)
{
    m_parameters = values;
}

void ActionProperty::stamp()
{
    m_timeStamp = QDateTime::currentMSecsSinceEpoch();
}

qint64 ActionProperty::elapsed() const
{
    const qint64 diff = QDateTime::currentMSecsSinceEpoch() - m_timeStamp;
    // The system clock can be set back, which would make the difference negative.
    return diff < 0 ? 0 : diff;
}

void ActionProperty::setBase(const ActionProperty& other)
{
    m_baseName = other.m_name;
    m_baseParameters = other.m_parameters;
}

ActionProperty ActionProperty::base() const
{
    // Only name and parameters were kept; the other fields have their defaults.
    return ActionProperty(m_baseName, m_baseParameters);
}

bool ActionProperty::isAddressKey(const QString& key)
{
    return key.endsWith(QLatin1String("Ptr")) || key == QLatin1String("engine") ||
           key.endsWith(QLatin1String("Engine"));
}

QVariantMap ActionProperty::storableParameters(const QVariantMap& parameters)
{
    QVariantMap out;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        // A raw pointer is left out whatever its key is called.
        if (isAddressKey(it.key()) || it.value().userType() == QMetaType::VoidStar)
            continue;
        if (it.value().type() == QVariant::Map)
            out.insert(it.key(), storableParameters(it.value().toMap()));
        else
            out.insert(it.key(), it.value());
    }
    return out;
}

ActionProperty ActionProperty::storable() const
{
    ActionProperty out(*this);
    out.m_parameters = storableParameters(m_parameters);
    out.m_baseParameters = storableParameters(m_baseParameters);
    return out;
}
