#include "raw/pipeline/EngineSettings.h"

EngineSettings& engineSettings()
{
    static EngineSettings settings;
    return settings;
}
