#pragma once

struct AVStream;

// The clockwise rotation of a video stream in degrees, from its display matrix; 0 without one.
double streamRotationAngle(const AVStream* stream);

// The angle rounded to whole degrees, or to quarter turns, in 0-359.
int wholeDegrees(double angle, bool quarterTurns);
