/*
 * Brings up the raw engine's colour stores one after another, announcing each step to an optional
 * trace hook; the settings go first because ICCStore reads engineSettings() while it opens
 * profiles.
 */
#include "raw/color/ColourStores.h"

#include "raw/color/Color.h"
#include "raw/color/ICCStore.h"
#include "raw/decoder/CameraConstantsStore.h"
#include "raw/exif/PathUtils.h"
#include "raw/pipeline/ColorAppearanceDefaults.h"
#include "raw/pipeline/EngineSettings.h"
#include "raw/pipeline/ProfileStore.h"

#include <atomic>

namespace {

std::atomic<ColourStartupTrace> g_trace{nullptr};

void step(const char* name)
{
    // Loaded once into a local, so a hook cleared by another thread cannot turn null between the
    // test and the call.
    if (const ColourStartupTrace trace = g_trace.load())
        trace(name);
}

} // namespace

void setColourStartupTrace(ColourStartupTrace trace)
{
    g_trace.store(trace);
}

int initColourStores(EngineSettings& settings, const std::string& dataFolder, const std::string& userFolder,
                     bool loadAll)
{
    step("settings");
    setEngineSettings(settings);
    step("appearance");
    initColorAppearanceDefaults();
    step("profiles");
    ProfileStore::getInstance()->loadProfiles(loadAll);
    step("icc");
    // An empty dataFolder stays empty here, so the store skips the folder instead of searching a
    // relative "iccprofiles".
    ICCStore::getInstance()->init(settings,
                                  dataFolder.empty() ? std::string() : buildFilename(dataFolder, "iccprofiles"));
    step("camconst");
    CameraConstantsStore::getInstance()->init(dataFolder, userFolder);
    step("tables");
    // Kernels may already have filled the tables on first use; a second fill could race them.
    Color::initOnce();
    return 0;
}
