#pragma once

#include <QVector>

class QPainterPath;
class QPen;
class QString;

// Repetitions of a dash pattern along an outline past which it is stroked solid. Qt's stroker
// cuts a curve into every one of its dashes, however many (a dashed figure a billion wide ran
// out of memory), while an outline inside any picture repeats its pattern fewer times.
constexpr double MaxOutlineDashes = 262144;

// Sets the pen's dashes from a dash-pattern value: whole numbers joined by ":", alternating dash
// and gap lengths in pen widths (empty parts are skipped). An empty value or a single number
// gives a solid line.
void applyDashPattern(QPen& pen, const QString& pattern);

// The times pattern (lengths in units of width, as pens and strokers take them; width 0 draws
// one unit wide) repeats along path: infinite when the pattern has no length.
double dashRepetitions(const QPainterPath& path, const QVector<qreal>& pattern, qreal width);
