#pragma once

#include <QString>

// Families a document may name that the machine lacks (the text object's default "Impact"
// among them) keep their name and draw with an installed family of the same kind. Qt's
// substitution table is filled once at start, before any font is resolved on another thread.
namespace FontSubstitutes {

// Fills the table for every listed family that is not installed; later calls do nothing.
void install();

// The family a font of this name is drawn with: the name itself when it is installed.
QString drawnFamily(const QString& family);

} // namespace FontSubstitutes
