#pragma once

#include <QVariantMap>

class ProjectReader;

// The content of "dmxmacro.json" of a loaded macro file; empty when the entry is missing, does
// not parse or is not version 1 (nothing to replay).
QVariantMap readMacroMap(ProjectReader* reader);
