#pragma once

#include <string>

// The raw engine's settings record: one per process, owned by the engine start-up and handed to
// the colour code. Everything starts empty or off, and the program leaves it that way.
struct EngineSettings {
    // The user's ICC profile folder, UTF-8.
    std::string userIccFolder;
    // Diagnostic lines of the colour engine on standard output.
    bool verbose = false;
    // 0: no colour rendering report; 1..20: the report runs and prints that test sample.
    int criSample = 0;
};

// The record the colour code reads: the one the last setEngineSettings gave, until then the
// engine's own (rawEngineSettings).
EngineSettings& engineSettings();
// Points engineSettings at settings, which must outlive every use of the engine.
void setEngineSettings(EngineSettings& settings);
// The record the engine start-up owns and hands to the colour stores.
EngineSettings& rawEngineSettings();
