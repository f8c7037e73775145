#pragma once

#include <QVariant>
#include <QVariantMap>

// Readers of the values a page takes back from a stored action (history, macro, preset): they
// come from outside and are held inside what the page's controls can show.

// A slider's value: the whole number nearest to it, held inside the slider's range; a value
// that is no finite number reads as 0 before the clamp.
int storedSliderValue(const QVariant& value, int minimum, int maximum);

// A point frame's map ("centerpos", relative to the image): the centre held inside the image;
// a map without a usable centre gives an empty map, so the frame keeps its default.
QVariantMap storedCentreMap(const QVariant& value);
