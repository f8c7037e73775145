/*
 * Maps speed and effect names to fixed values. Both time functions go through normalizedSpeed, so
 * they agree on what an unknown name means.
 */
#include "browser/viewer/SlideshowTiming.h"

namespace SlideshowTiming {

QString normalizedSpeed(const QString& speed)
{
    // The comparison is case-sensitive: "slow" gives 3000 ms and 8000 ms, while "Slow" counts as
    // "fast" and gives 1500 ms and 3300 ms.
    if (speed == QLatin1String("normal") || speed == QLatin1String("slow"))
        return speed;
    return QStringLiteral("fast");
}

int transitionDuration(const QString& speed)
{
    const QString s = normalizedSpeed(speed);
    if (s == QLatin1String("normal"))
        return 2200;
    if (s == QLatin1String("slow"))
        return 3000;
    return 1500;
}

int stayTime(const QString& speed)
{
    const QString s = normalizedSpeed(speed);
    if (s == QLatin1String("normal"))
        return 5000;
    if (s == QLatin1String("slow"))
        return 8000;
    return 3300;
}

QString transitionEffectName(const QString& effect)
{
    if (effect == QLatin1String("none") || effect == QLatin1String("slide") || effect == QLatin1String("fade"))
        return effect;
    return QStringLiteral("fade");
}

} // namespace SlideshowTiming
