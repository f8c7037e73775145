#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The luminance the despeckle window sorts by: 0.2126 red, 0.7152 green, 0.0722 blue, truncated
// in doubles (white is 254, so a white level of 255 keeps white among the candidates).
int despeckleLuminance(quint32 pixel);

// The despeckle window's counts: pixels at or below the black level, at or above the white level
// (a pixel that is both counts in both) and the candidates strictly between them.
struct DespeckleHistogram {
    DespeckleHistogram(int blackLevel, int whiteLevel) : black(blackLevel), white(whiteLevel) {}

    // Each row's window starts empty.
    void clearCounts() { belowBlack = aboveWhite = between = 0; }

    int belowBlack = 0;
    int aboveWhite = 0;
    int between = 0;
    int black;
    int white;
};

void kernelDespeckle(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
