#pragma once

#include "editor/filter/FilterBlurWorker.h"

#include <array>
#include <memory>

// The worker of a "Blur" action as the blur page records it: "index" names one of the page's six
// types (0 blur, 1 box blur, 2 lens blur, 3 median, 4 bilateral, 5 fast bilateral), so a macro,
// the batch or a replayed history draws the type the user chose and not always the plain blur.
// Without an index, and for its presets and batch fields, it is the plain blur worker.
class FilterBlurTypesWorker : public FilterBlurWorker {
public:
    static constexpr int TypeCount = 6;

    FilterBlurTypesWorker();
    ~FilterBlurTypesWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // A new worker for one type of the page; null outside the table.
    static FilterWorker* createTypeWorker(int type);
    // The denoise worker's noise type of a type, 0 for the types that are not denoise modes.
    static int denoiseType(int type);

private:
    std::array<std::unique_ptr<FilterWorker>, TypeCount> m_types;
};
