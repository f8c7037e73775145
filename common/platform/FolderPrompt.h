#pragma once

#include <QString>

// Asks whether to choose a folder and, on Yes, lets the user pick one. Empty when the user
// says No (no folder dialog is shown) or cancels the folder dialog.
QString askForFolder(const QString& title, const QString& question, const QString& startFolder);
