#pragma once

#include "image/Exif.h"

#include <QString>

class QRegExp;

// Reads a location typed or copied as text: two degrees-minutes-seconds coordinates with
// hemisphere letters in either order ("37°33′35.9″N, 126°58′40.7″E", "37d33m35,9sS/126g58m40.7sW"),
// or two decimal numbers, latitude first ("37.5665, 126.978"). No location: valid false, 0, 0.
IMG::ExifGpsTag parseGpsText();
// The same for a given text (the clipboard's text/plain data).
IMG::ExifGpsTag parseGpsText(const QString& text);

// One coordinate from the groups of a matched expression; O counts as east.
bool parseDmsCoordinate(const QRegExp& expression, int degreeGroup, int minuteGroup, int secondGroup,
                        const QString& letter, double* value);
bool parseDecimalCoordinates(const QString& text, double* latitude, double* longitude);
bool isValidLatLon(double latitude, double longitude);
