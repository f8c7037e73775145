/*
 * Merges a stack of equally sized frames into one picture by choosing, pixel by pixel and pyramid
 * level by pyramid level, which frame to take. mergeFocus builds the Laplacian pyramids,
 * fusePyramids reduces each level to a single matrix, and collapsePyramid adds those matrices up
 * again. The coarsest level is chosen by entropy and deviation, the finer ones by local energy;
 * both ways go through argmaxIndex, which yields a map of frame numbers. Every stage works in its
 * own slice of the progress range, and a cancel seen between stages ends the run with an empty
 * result.
 */
#include "tools/stack/FilterImageStacksWorker.h"

#include "editor/filter/WeightedStepPlan.h"

#include <cmath>

namespace {

// index picks one of a numbered group of steps and stays -1 for a step added on its own. The pair
// holds the from and to between which that step reports progress.
std::pair<int, int> range(WeightedStepPlan& plan, const char* name, int index = -1)
{
    const auto r = plan.beginStep(QByteArray(name), index);
    return {int(r.first), int(r.second)};
}

} // namespace

// Returns n + 1 images: the input frames in their order, then the merged picture in last place. An
// empty stack or an empty first frame gives an empty vector.
QVector<QImage> FilterImageStacksWorker::mergeFocus(const std::vector<cv::Mat>& matrices, int from, int to)
{
    if (matrices.empty() || matrices.front().empty())
        return {};
    const int n = int(matrices.size());
    WeightedStepPlan plan(from, to);
    plan.addStep("laplacian", 770);
    plan.addStep("fuse", 172);
    plan.addStep("collapse", 98);
    plan.addNumberedSteps("result", n + 1, 11.0 / (n + 1));
    plan.update();

    // The first frame sets the level count for the whole stack. For a shorter side of 1080, 1080 /
    // 32 = 33.75 and log2 of that is 5.08, so there are five levels.
    const cv::Mat& first = matrices.front();
    // Stacks whose shorter side is 16 pixels or fewer get no pyramid levels at all: the base
    // rule then works on the frames themselves.
    const int levels = std::max(0, int(std::log2(double(std::min(first.rows, first.cols)) * 0.03125)));

    const auto lap = range(plan, "laplacian");
    LevelMap pyramids = laplacianPyramids(matrices, levels, lap.first, lap.second);
    if (isCanceled() || pyramids.isEmpty())
        return {};

    const auto fuse = range(plan, "fuse");
    const QVector<cv::Mat> fused = fusePyramids(pyramids, 5, levels, fuse.first, fuse.second);
    if (isCanceled())
        return {};

    const auto collapse = range(plan, "collapse");
    const cv::Mat merged = collapsePyramid(fused, collapse.first, collapse.second);
    if (isCanceled() || merged.empty())
        return {};

    QVector<QImage> result;
    for (int i = 0; i < n; ++i) {
        const auto r = range(plan, "result", i);
        result.append(toImage(matrices[size_t(i)], r.first, r.second));
    }
    const auto last = range(plan, "result", n);
    result.append(toImage(merged, last.first, last.second));
    return result;
}

// The result runs from coarse to fine, the order collapsePyramid depends on: with levels = 3 its
// entries come from pyramid levels 3, 2, 1 and 0.
QVector<cv::Mat> FilterImageStacksWorker::fusePyramids(LevelMap& pyramids, int window, int levels, int from, int to)
{
    levels = std::max(levels, 0);
    WeightedStepPlan plan(from, to);
    plan.addStep("base", 50);
    plan.addDoublingSteps("laplacian", levels, 10);
    plan.update();
    // A level absent from the map is entered there as a null value, which changes the caller's
    // map, and is read as an empty vector. The fuse methods answer that with an empty matrix.
    auto level = [&](int index) {
        const QString key = QString::asprintf("%d", index);
        if (!pyramids.contains(key))
            pyramids.insert(key, QVariant());
        return pyramids.value(key).value<QVector<cv::Mat>>();
    };
    QVector<cv::Mat> fused;
    const auto base = range(plan, "base");
    fused.append(fuseBaseLevel(level(levels), window, base.first, base.second));
    for (int i = 0; i < levels; ++i) {
        const auto r = range(plan, "laplacian", i);
        fused.append(fuseDetailLevel(level(levels - 1 - i), r.first, r.second));
    }
    return fused;
}

cv::Mat FilterImageStacksWorker::fuseBaseLevel(const QVector<cv::Mat>& level, int window, int from, int to)
{
    if (level.isEmpty() || level.first().empty())
        return cv::Mat();
    const int n = level.size();
    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("layer", n, 10);
    plan.addStep("max1", 10);
    plan.addStep("max2", 10);
    plan.addStep("result", 20);
    plan.update();

    QVector<cv::Mat> entropies, deviations;
    for (int i = 0; i < n; ++i) {
        const auto r = range(plan, "layer", i);
        WeightedStepPlan sub(r.first, r.second);
        sub.build({{"gray", 10}, {"entropy", 20}, {"deviation", 20}});
        const auto g = range(sub, "gray");
        // toGray keeps a destination that already has data, so allocating here fixes the 8-bit
        // type. entropyMap and deviationMap return plain zeros for any other type.
        cv::Mat gray = cv::Mat::zeros(level.at(i).rows, level.at(i).cols, CV_8UC1);
        toGray(level.at(i), gray, g.first, g.second);
        range(sub, "entropy");
        entropies.append(entropyMap(gray, window));
        const auto d = range(sub, "deviation");
        deviations.append(deviationMap(gray, window));
        setProgress(d.second);
    }

    const auto max1 = range(plan, "max1");
    const cv::Mat e = argmaxIndex(entropies, max1.first, max1.second);
    setProgress(max1.second);
    const auto max2 = range(plan, "max2");
    const cv::Mat d = argmaxIndex(deviations, max2.first, max2.second);
    setProgress(max2.second);

    const auto res = range(plan, "result");
    const cv::Mat& reference = level.first();
    cv::Mat fused = cv::Mat::zeros(reference.rows, reference.cols, CV_32FC3);
    for (int y = 0; y < fused.rows; ++y) {
        const quint16* byEntropy = e.ptr<quint16>(y);
        const quint16* byDeviation = d.ptr<quint16>(y);
        float* out = fused.ptr<float>(y);
        for (int x = 0; x < fused.cols; ++x) {
            // The two measures may name different frames, and their pixels are averaged: 100 from
            // the deviation's frame and 140 from the entropy's give 120. The clamp keeps each
            // index inside the stack.
            const int a = std::min<int>(byDeviation[x], n - 1);
            const int b = std::min<int>(byEntropy[x], n - 1);
            const float* p = level.at(a).ptr<float>(y) + x * 3;
            const float* q = level.at(b).ptr<float>(y) + x * 3;
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = (p[c] + q[c]) * 0.5f;
        }
    }
    setProgress(res.second);
    return fused;
}

cv::Mat FilterImageStacksWorker::fuseDetailLevel(const QVector<cv::Mat>& level, int from, int to)
{
    if (level.isEmpty() || level.first().empty())
        return cv::Mat();
    const int n = level.size();
    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("energy", n, 10);
    plan.addStep("argmax", 10);
    plan.addStep("result", 20);
    plan.update();

    QVector<cv::Mat> energies;
    for (int i = 0; i < n; ++i) {
        const auto r = range(plan, "energy", i);
        WeightedStepPlan sub(r.first, r.second);
        sub.build({{"gray", 10}, {"energy", 20}});
        const auto g = range(sub, "gray");
        cv::Mat gray;
        toUnitGray(level.at(i), gray, g.first, g.second);
        const auto en = range(sub, "energy");
        // localEnergy overwrites gray with its squares, so gray must not be used after this call.
        energies.append(localEnergy(gray, en.first, en.second));
    }

    const auto am = range(plan, "argmax");
    const cv::Mat index = argmaxIndex(energies, am.first, am.second);

    const auto res = range(plan, "result");
    const cv::Mat& reference = level.first();
    cv::Mat fused = cv::Mat::zeros(reference.rows, reference.cols, CV_32FC3);
    // The kernel gets bare addresses of level, index and fused, so all three must stay alive and
    // unmoved until the call is done.
    runKernel("ISLaplacianResult",
              {{"dst", pointerValue(fused.ptr<float>())}, {"laplacians", pointerValue(&level)},
               {"best_re", pointerValue(index.ptr<quint16>())}, {"width", fused.cols}},
              fused.rows, res.first, res.second);
    return fused;
}

// The map starts at zero, so a pixel the kernel does not reach points to the first frame. Without
// maps the result is an empty matrix.
cv::Mat FilterImageStacksWorker::argmaxIndex(const QVector<cv::Mat>& maps, int from, int to)
{
    if (maps.isEmpty())
        return cv::Mat();
    cv::Mat index = cv::Mat::zeros(maps.first().rows, maps.first().cols, CV_16UC1);
    runKernel("FocusStacksArgmax", {{"src", pointerValue(&maps)}, {"dst", pointerValue(&index)}}, index.rows, from,
              to);
    return index;
}
