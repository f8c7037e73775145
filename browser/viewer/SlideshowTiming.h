#pragma once

#include <QString>

// Slideshow speeds: "normal", "slow", and "fast" for every other value.
namespace SlideshowTiming {

// Length of the transition between two pictures, in ms.
int transitionDuration(const QString& speed);
// How long a picture stays after it appeared, in ms.
int stayTime(const QString& speed);
// The speed name a stored value stands for.
QString normalizedSpeed(const QString& speed);
// Delay of the first step after the slideshow starts, in ms.
constexpr int StartDelay = 500;
// The picture view's own transition length, used outside the slideshow.
constexpr int DefaultTransitionDuration = 350;

// "none", "slide" or "fade"; every other value, the empty one included, is "fade".
QString transitionEffectName(const QString& effect);

} // namespace SlideshowTiming
