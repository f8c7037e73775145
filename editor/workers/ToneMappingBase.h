/*
 * Gives tone-mapping filters a shared settings record with range-checked setters, leaving the
 * pixel work and the derived tables to subclasses. A caller hands over a record through
 * setSettings, which ends in rebuildTables, and then runs processBuffer on its pixels.
 */
#pragma once

#include "editor/filter/FilterWorker.h"
#include "editor/workers/ToneMappingSettings.h"

// A filter driven by a ToneMappingSettings record; used directly on pixel buffers, so its
// ordinary process entry yields a null image.
class ToneMappingBase : public FilterWorker {
public:
    ToneMappingBase();
    ~ToneMappingBase() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    // The setters are virtual and setSettings calls them, so an override also sees every value of
    // a full record.
    virtual void setScaleRadius(int index, float radius);
    virtual void setScaleStrength(int index, float strength);
    virtual void setReservedA(int value);
    virtual void setReservedB(int value);
    virtual void setStretchEnabled(bool enabled);
    virtual void setCurveMode(int mode);
    virtual void processBuffer(uchar* pixels, int width, int height, int progressFrom, int progressTo) = 0;
    virtual void rebuildTables() = 0;

    // Reaches the pure virtual rebuildTables, so it must not run from this class's constructor.
    void setSettings(const ToneMappingSettings& settings);
    const ToneMappingSettings& settings() const { return m_settings; }

protected:
    ToneMappingSettings m_settings;
};
