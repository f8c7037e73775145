#pragma once

#include <string>

struct EngineSettings;

// The colour side of the raw engine, filled in a fixed order before the first development:
// settings record, colour-appearance defaults, processing profiles, the ICC store from
// dataFolder/"iccprofiles", camera constants from dataFolder and userFolder, colour tables.
// Always 0; nothing of it reports a failure.
int initColourStores(EngineSettings& settings, const std::string& dataFolder, const std::string& userFolder,
                     bool loadAll);

// Called with the name of each step as it starts ("settings", "appearance", "profiles",
// "icc", "camconst", "tables"); null for none. For checking the start-up order.
using ColourStartupTrace = void (*)(const char* step);
void setColourStartupTrace(ColourStartupTrace trace);
