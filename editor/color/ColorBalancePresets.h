#pragma once

#include "common/pickers/Lut.h"

#include <QPoint>
#include <QVariantMap>
#include <QVector>

// The colour balance filter's preset curves: per tonal range (0 shadows, 1 midtones,
// 2 highlights) and sign of the amount, eleven curves from level 0 to 10.
namespace ColorBalancePresets {

// The listed control points (input, output) of one preset, without the (0, 0) and (255, 255)
// ends; amountAbove = true picks the table for amounts above 0.
QVector<QPoint> points(int range, bool amountAbove, int level);

// The table of one channel (0 red, 1 green, 2 blue) for an amount in one range; the other two
// channels stay the identity, as does everything for amount 0 or a range outside 0..2.
Lut channelTable(int range, int amount, int channel);

// Every non-zero amount of "red%d", "green%d", "blue%d" (range 0..2) composed in that order.
Lut tableFromParameters(const QVariantMap& parameters);

} // namespace ColorBalancePresets
