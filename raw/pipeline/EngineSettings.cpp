/*
 * Holds an atomic pointer to the current record and falls back to a function-static one while it
 * is null. The release store pairs with the acquire load, so fields written before the switch are
 * visible to readers.
 */
#include "raw/pipeline/EngineSettings.h"

#include <atomic>

namespace {

std::atomic<EngineSettings*> g_settings{nullptr};

} // namespace

EngineSettings& rawEngineSettings()
{
    static EngineSettings settings;
    return settings;
}

EngineSettings& engineSettings()
{
    EngineSettings* settings = g_settings.load(std::memory_order_acquire);
    return settings ? *settings : rawEngineSettings();
}

void setEngineSettings(EngineSettings& settings)
{
    g_settings.store(&settings, std::memory_order_release);
}
