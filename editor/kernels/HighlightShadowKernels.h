#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelHighlightShadowMask(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHighlightShadow(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// The lightness of one pixel after the shadow (dodge) and highlight (burn) steps; ws and wh are
// the pixel's weights 0..255, alpha its alpha.
int highlightShadowLightness(int lightness, int alpha, int ws, int wh, int shadowAlpha, int highlightAlpha);
