#pragma once

#include <QString>

// The in-memory application log: one text for the whole process, only ever appended to.
// Each line is "<ISO date-time> <source> <message>\n".
void appendLog(const QString& source, const QString& message);
QString logText();

// Process-wide developer switch; kept in memory only.
bool isTestingMode();
void setTestingMode(bool on);
