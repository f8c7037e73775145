#pragma once

class QPen;
class QString;

// Sets the pen's dashes from a dash-pattern value: whole numbers joined by ":", alternating dash
// and gap lengths in pen widths (empty parts are skipped). An empty value or a single number
// gives a solid line.
void applyDashPattern(QPen& pen, const QString& pattern);
