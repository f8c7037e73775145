#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "3Dlut" action: maps the picture through a 3D table read from "lutpath" (a
// table file, blended by an optional "strength") or from "lutimage" (a HALD picture or a LUT
// chart); with "hald" set it hands back the identity LUT chart of scale "haldsize" instead.
class Filter3DlutWorker : public FilterWorker {
public:
    Filter3DlutWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
