#pragma once

#include <QString>

// Opens the help page for an id in the desktop browser. The address is the setting
// "System/HelpUrl" followed by the id; an empty address (the default) opens nothing.
bool openHelpPage(const QString& helpId);
