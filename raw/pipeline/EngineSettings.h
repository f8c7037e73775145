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

// The process-wide record the colour code reads.
EngineSettings& engineSettings();
