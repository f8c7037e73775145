#pragma once

#include <QVariantMap>
#include <QtGlobal>

class FilterThreadWorker;
struct FilterThreadWorkerReq;
class Lut;

// A plain colour table widened once, so a pixel costs three loads and an OR; each channel is
// limited to the pixel's alpha. The table road of "Lut", which "ColorBalance" takes too.
struct LutRowTables {
    explicit LutRowTables(const Lut& lut);
    void mapRow(const quint32* in, quint32* out, int width) const;
    void mapPixels(const quint32* in, quint32* out, int n) const;
    quint32 red[256];
    quint32 green[256];
    quint32 blue[256];
};

void kernelLut(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLutY(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLut3D(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
