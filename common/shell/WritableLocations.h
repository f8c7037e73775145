#pragma once

#include <QString>

// The user's standard folders, with '/' separators and no trailing '/'. Nothing is created here.
QString appDataPath();
QString desktopPath();
QString documentsPath();
QString downloadsPath();
QString homePath();
QString picturesPath();
// The product's own folder in Pictures, "Duskmeadow X".
QString userFolderPath();
// Saved editing macros (".dmxmcr") in the product folder, shared by the editor and the viewer.
QString macroFolderPath();
