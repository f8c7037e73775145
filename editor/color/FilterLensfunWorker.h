#pragma once

#include "editor/filter/FilterWorker.h"

// Lens profile correction through lensfun: the camera and lens of "lensinfo" are looked up in
// the application's lens database, then vignetting is corrected in place and, in one more
// pass, lateral colour, distortion, geometry (non-rectilinear lenses to rectilinear) and scale.
// A camera or lens the database does not know leaves the picture as it is.
class FilterLensfunWorker : public FilterWorker {
public:
    FilterLensfunWorker();
    ~FilterLensfunWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    QImage correct(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);

    // Which of "lensinfo"'s names the lens database does not hold: "make" for a maker it has no
    // camera of, "model" for a camera it lacks, "lensmodel" for a lens; empty when it holds
    // both the camera and the lens, which the correction then uses.
    static QString unknownName(const QVariantMap& lensinfo);
};
