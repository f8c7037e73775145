/*
 * Keeps a tone-mapping settings record within range and supplies inert defaults for the filter
 * interface. The setters only clamp and store one value; setSettings takes a whole record, passes
 * it through those setters and then has the subclass rebuild its tables once.
 */
#include "editor/workers/ToneMappingBase.h"

#include <algorithm>

ToneMappingBase::ToneMappingBase() = default;

ToneMappingBase::~ToneMappingBase() = default;

QImage ToneMappingBase::process(const QImage&, const QVariantMap&, int, int)
{
    return QImage();
}

void ToneMappingBase::resetCache(const QVariant&)
{
}

ActionProperty ToneMappingBase::presetProperty()
{
    return ActionProperty();
}

QList<FilterBatchParameter*> ToneMappingBase::batchParameters()
{
    return {};
}

ActionProperty ToneMappingBase::propertyFromBatchParameters(const QList<FilterBatchParameter*>&)
{
    return ActionProperty();
}

void ToneMappingBase::setScaleRadius(int index, float radius)
{
    // An index outside the four scales is ignored, so the array is not written past its end.
    if (index < 0 || index > 3)
        return;
    m_settings.scales[index].radius = std::clamp(radius, 0.0f, 10000.0f);
}

void ToneMappingBase::setScaleStrength(int index, float strength)
{
    if (index < 0 || index > 3)
        return;
    m_settings.scales[index].strength = std::clamp(strength, 0.0f, 100.0f);
}

void ToneMappingBase::setReservedA(int value)
{
    m_settings.reservedA = std::clamp(value, 0, 100);
}

void ToneMappingBase::setReservedB(int value)
{
    m_settings.reservedB = std::clamp(value, 0, 100);
}

void ToneMappingBase::setStretchEnabled(bool enabled)
{
    m_settings.stretch = enabled;
}

void ToneMappingBase::setCurveMode(int mode)
{
    // Only 0 and 1 are ever stored: 5 becomes 1 and -3 becomes 0.
    m_settings.curveMode = mode >= 2 ? 1 : (mode < 0 ? 0 : mode);
}

void ToneMappingBase::setSettings(const ToneMappingSettings& settings)
{
    // The whole copy comes first because bytesPerPixel and each scale's enabled flag have no
    // setter; the calls below then replace the ranged fields with clamped values.
    m_settings = settings;
    setReservedA(settings.reservedA);
    setReservedB(settings.reservedB);
    setStretchEnabled(settings.stretch);
    setCurveMode(settings.curveMode);
    for (int i = 0; i < 4; ++i) {
        setScaleStrength(i, settings.scales[i].strength);
        setScaleRadius(i, settings.scales[i].radius);
    }
    // Last, so the tables are built from the clamped values.
    rebuildTables();
}
