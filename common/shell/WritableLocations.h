#pragma once

#include <QString>

// The user's standard folders, with '/' separators and no trailing '/'. Nothing is created here.
QString appDataPath();
QString desktopPath();
QString documentsPath();
QString downloadsPath();
QString homePath();
QString picturesPath();
// Saved editing macros (".dmxmcr"), shared by the editor and the viewer.
QString macroFolderPath();
