#pragma once

#include <QString>
#include <QStringList>

// The "type" names of the line effects. A name is matched exactly, in list order; one that
// matches nothing selects the last entry of its list, not the first.
namespace LineEffectTypes {

enum Effect { RadialSpeedLines, Concentric, Lines, GeometricCollage };

const QStringList& names(Effect effect);
int indexOf(Effect effect, const QString& name);
QString nameAt(Effect effect, int index);

// The six fraction presets of the resize filter, in order.
const QStringList& resizeFractions();

} // namespace LineEffectTypes
