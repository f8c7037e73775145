/*
 * Builds and collapses the image pyramids behind both merges, in two separate families. The focus
 * merge uses gaussianPyramids, laplacianPyramids and collapsePyramid, which keep whole stacks per
 * level in a map and rest on reduceLevel and expandLevel. The HDR merge uses buildPyramid,
 * pyramidDown and pyramidUp on single matrices. Halving rounds up in both, so an enlarged level
 * can be a row or column too large and has to be brought to the finer level's size before the two
 * are combined.
 */
#include "tools/stack/FilterImageStacksWorker.h"

#include "editor/filter/WeightedStepPlan.h"

#include <QByteArray>

#include <vector>

namespace {

std::pair<int, int> range(WeightedStepPlan& plan, const char* name, int index = -1)
{
    const auto r = plan.beginStep(QByteArray(name), index);
    return {int(r.first), int(r.second)};
}

// Keys are plain decimal numbers, and fusePyramids writes its keys in the same form, so the two
// must change together.
QString levelKey(int level)
{
    return QString::asprintf("%d", level);
}

// An absent level reads as an empty vector.
QVector<cv::Mat> levelOf(const FilterImageStacksWorker::LevelMap& map, int level)
{
    return map.value(levelKey(level)).value<QVector<cv::Mat>>();
}

} // namespace

// The five weights add up to 1 for any a, so blurring keeps the brightness. With a = 0.4 the edges
// are 0.25 - 0.2 = 0.05, and the kernel is 0.05, 0.25, 0.4, 0.25, 0.05.
cv::Mat FilterImageStacksWorker::pyramidKernel(float a)
{
    cv::Mat kernel(5, 1, CV_32F);
    const float edge = float(0.25 - double(a) * 0.5);
    kernel.at<float>(0) = edge;
    kernel.at<float>(1) = 0.25f;
    kernel.at<float>(2) = a;
    kernel.at<float>(3) = 0.25f;
    kernel.at<float>(4) = edge;
    return kernel;
}

// Applies the same kernel in one direction and then in the other, which costs 10 products per
// value where a full 5 by 5 kernel costs 25. src must be CV_32FC1 or CV_32FC3, as other types are
// not filtered.
cv::Mat FilterImageStacksWorker::convolveSeparable(const cv::Mat& src, const cv::Mat* kernel, int from, int to)
{
    WeightedStepPlan plan(from, to);
    plan.build({{"conv1", 10}, {"conv2", 10}});
    cv::Mat result(src.rows, src.cols, src.type());
    if (src.type() != CV_32FC1 && src.type() != CV_32FC3)
        return result;
    cv::Mat temp(src.rows, src.cols, src.type());
    const auto first = range(plan, "conv1");
    runKernel("ImageStacksConv",
              {{"src", pointerValue(&src)}, {"dst", pointerValue(&temp)}, {"kernel", pointerValue(kernel)},
               {"direction", 0}},
              src.rows, first.first, first.second);
    // Reads what the first pass wrote, so temp must be complete by now.
    const auto second = range(plan, "conv2");
    runKernel("ImageStacksConv",
              {{"src", pointerValue(&temp)}, {"dst", pointerValue(&result)}, {"kernel", pointerValue(kernel)},
               {"direction", 1}},
              src.rows, second.first, second.second);
    return result;
}

// Doubles both sides, so the result is always even in size and callers with an odd target must
// resize it.
cv::Mat FilterImageStacksWorker::expandLevel(cv::Mat src, int from, int to)
{
    WeightedStepPlan plan(from, to);
    plan.build({{"expand", 10}, {"conv", 10}});
    cv::Mat up = cv::Mat::zeros(2 * src.rows, 2 * src.cols, src.type());
    const auto expand = range(plan, "expand");
    runKernel("ImageStacksExpand", {{"src", pointerValue(&src)}, {"dst", pointerValue(&up)}}, src.rows, expand.first,
              expand.second);
    const cv::Mat k = pyramidKernel(0.4f);
    const auto conv = range(plan, "conv");
    cv::Mat blurred = convolveSeparable(up, &k, conv.first, conv.second);
    // up has four pixels for each one of src and starts out as zeros. If one in four carries a
    // value of 80, the blur spreads it to an average of 20, and the factor 4 restores the 80.
    return blurred * 4.0f;
}

// Blurs first, so that detail too fine for the smaller size is smoothed away and does not turn
// into false patterns. Sizes round up, 135 becoming 68, and the result is always CV_32FC3, so src
// has to have three float channels.
cv::Mat FilterImageStacksWorker::reduceLevel(cv::Mat src, int from, int to)
{
    WeightedStepPlan plan(from, to);
    plan.build({{"conv", 740}, {"reduce", 22}});
    const cv::Mat k = pyramidKernel(0.4f);
    const auto conv = range(plan, "conv");
    cv::Mat blurred = convolveSeparable(src, &k, conv.first, conv.second);
    cv::Mat result = cv::Mat::zeros((blurred.rows + 1) / 2, (blurred.cols + 1) / 2, CV_32FC3);
    const auto reduce = range(plan, "reduce");
    runKernel("ImageStacksReduce", {{"src", pointerValue(&blurred)}, {"dst", pointerValue(&result)}}, result.rows,
              reduce.first, reduce.second);
    return result;
}

// Fills dst with levels + 1 matrices, each made from the one before it.
void FilterImageStacksWorker::buildPyramid(cv::InputArray src, cv::OutputArrayOfArrays dst, int levels, int from,
                                           int to)
{
    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("down", levels, 100);
    plan.update();
    std::vector<cv::Mat> pyramid(size_t(std::max(levels, 0)) + 1);
    pyramid[0] = src.getMat();
    for (int i = 1; i <= levels; ++i) {
        const auto r = range(plan, "down", i - 1);
        pyramidDown(pyramid[size_t(i - 1)], pyramid[size_t(i)], cv::Size(), r.first, r.second);
    }
    // Only matrix headers are handed over, not pixels. Level 0 therefore still shares its data
    // with src, and writing to it changes the source.
    dst.create(int(pyramid.size()), 1, 0, -1);
    for (size_t i = 0; i < pyramid.size(); ++i)
        dst.getMatRef(int(i)) = pyramid[i];
}

// An empty dstSize means half of src, rounded up. Only float data is filtered; for other depths
// dst is created but not filled.
void FilterImageStacksWorker::pyramidDown(cv::InputArray src, cv::OutputArray dst, const cv::Size& dstSize, int from,
                                          int to)
{
    const cv::Mat s = src.getMat();
    cv::Size size = dstSize;
    if (size.width * size.height == 0)
        size = cv::Size((s.cols + 1) / 2, (s.rows + 1) / 2);
    dst.create(size, s.type());
    cv::Mat d = dst.getMat();
    if (s.empty() || d.empty() || s.depth() != CV_32F)
        return;
    const int cn = s.channels();
    const int sw = s.cols;
    const int dw = d.cols;
    // Counts the leading output columns whose five source columns, 2x - 2 to 2x + 2, do not run
    // past the right edge. With sw = 10 that is 7 / 2 + 1 = 4, since column 4 would need source
    // column 10. tabR begins at column width0 and mirrors what lies outside: 10 becomes 8 and 11
    // becomes 7. tabL does the same at the left, where -2 becomes 2.
    const int width0 = std::min((sw - 3) / 2 + 1, dw);
    std::vector<int> tabL(size_t(7 * cn)), tabR(size_t(7 * cn)), tabM(size_t(dw * cn));
    for (int x = 0; x < 7; ++x) {
        const int left = cv::borderInterpolate(x - 2, sw, cv::BORDER_REFLECT_101) * cn;
        const int right = cv::borderInterpolate(x + 2 * width0 - 2, sw, cv::BORDER_REFLECT_101) * cn;
        for (int k = 0; k < cn; ++k) {
            tabL[size_t(x * cn + k)] = left + k;
            tabR[size_t(x * cn + k)] = right + k;
        }
    }
    // Maps an output element to the same channel of the source pixel at twice the column. With
    // three channels, element 4 is pixel 1, channel 1, and 2 * 4 - 1 = 7 is pixel 2, channel 1.
    for (int x = 0; x < dw * cn; ++x)
        tabM[size_t(x)] = 2 * x - x % cn;
    runKernel("HDRPyramidDown",
              {{"src", pointerValue(&s)}, {"dst", pointerValue(&d)}, {"tabL", pointerValue(tabL.data())},
               {"tabM", pointerValue(tabM.data())}, {"tabR", pointerValue(tabR.data())}},
              d.rows, from, to);
}

// An empty dstSize means exactly double. Callers that rebuild a pyramid pass the finer level's
// size, because that may be odd.
void FilterImageStacksWorker::pyramidUp(cv::InputArray src, cv::OutputArray dst, const cv::Size& dstSize, int from,
                                        int to)
{
    const cv::Mat s = src.getMat();
    cv::Size size = dstSize;
    if (size.width * size.height == 0)
        size = cv::Size(2 * s.cols, 2 * s.rows);
    dst.create(size, s.type());
    cv::Mat d = dst.getMat();
    if (s.empty() || d.empty() || s.depth() != CV_32F)
        return;
    const int cn = s.channels();
    std::vector<int> dtab(size_t(s.cols * cn));
    // Here the table leads from a source element to its place in the enlarged row, again keeping
    // the channel.
    for (int x = 0; x < s.cols * cn; ++x)
        dtab[size_t(x)] = 2 * x - x % cn;
    runKernel("HDRPyramidUp",
              {{"src", pointerValue(&s)}, {"dst", pointerValue(&d)}, {"dtab", pointerValue(dtab.data())}}, s.rows,
              from, to);
    // The kernel is run over the source rows, which account for two output rows each. If one more
    // is asked for, it is copied from two rows above: with 5 source rows and 11 output rows, row 8
    // goes to row 10.
    if (d.rows > 2 * s.rows)
        d.row(2 * s.rows - 2).copyTo(d.row(2 * s.rows));
}

// Level 0 is the frames themselves, sharing their pixels, and each further level is half the size
// of the one before. A cancel gives an empty map, never one with some of its levels.
FilterImageStacksWorker::LevelMap FilterImageStacksWorker::gaussianPyramids(const std::vector<cv::Mat>& frames,
                                                                             int levels, int from, int to)
{
    // Comes first because the vectors of matrices are stored in QVariant from here on.
    registerMetaTypes();
    WeightedStepPlan plan(from, to);
    plan.addDoublingSteps("level", levels, -10);
    plan.update();
    LevelMap map;
    map.insert(levelKey(0), QVariant::fromValue(QVector<cv::Mat>(frames.begin(), frames.end())));
    if (isCanceled())
        return LevelMap();
    if (levels < 1)
        return map;
    for (int d = 1; d <= levels; ++d) {
        if (isCanceled())
            return LevelMap();
        const auto r = range(plan, "level", d - 1);
        const QVector<cv::Mat> previous = levelOf(map, d - 1);
        WeightedStepPlan sub(r.first, r.second);
        sub.addNumberedSteps("reduce", previous.size(), 10);
        sub.update();
        QVector<cv::Mat> next;
        for (int i = 0; i < previous.size(); ++i) {
            const auto step = range(sub, "reduce", i);
            next.append(reduceLevel(previous.at(i), step.first, step.second));
            if (isCanceled())
                return LevelMap();
        }
        map.insert(levelKey(d), QVariant::fromValue(next));
    }
    return map;
}

// Each level below the coarsest holds what is lost by halving: the blurred level minus its
// enlarged coarser neighbour. As in gaussianPyramids, an empty map signals a cancel.
FilterImageStacksWorker::LevelMap FilterImageStacksWorker::laplacianPyramids(const std::vector<cv::Mat>& frames,
                                                                              int levels, int from, int to)
{
    levels = std::max(levels, 0);
    WeightedStepPlan plan(from, to);
    plan.addStep("gaussian", 1000);
    if (levels > 0)
        plan.addDoublingSteps("pyramid", levels, 1000.0 / std::pow(2.0, levels - 1));
    plan.update();
    const auto gaussian = range(plan, "gaussian");
    const LevelMap g = gaussianPyramids(frames, levels, gaussian.first, gaussian.second);
    if (isCanceled() || g.isEmpty())
        return LevelMap();
    LevelMap l;
    // The coarsest level has nothing to be compared with and is taken over whole. With levels = 0
    // it is the input frames, so the map then holds just those.
    l.insert(levelKey(levels), g.value(levelKey(levels)));
    for (int level = levels; level >= 1; --level) {
        const auto r = range(plan, "pyramid", levels - level);
        if (isCanceled())
            return LevelMap();
        const QVector<cv::Mat> finer = levelOf(g, level - 1);
        const QVector<cv::Mat> coarse = levelOf(g, level);
        WeightedStepPlan sub(r.first, r.second);
        sub.addNumberedSteps("operate", coarse.size(), 10);
        sub.update();
        QVector<cv::Mat> out;
        for (int i = 0; i < coarse.size() && i < finer.size(); ++i) {
            const auto o = range(sub, "operate", i);
            WeightedStepPlan operate(o.first, o.second);
            operate.build({{"expand", 10}, {"resize", 10}});
            if (isCanceled())
                return LevelMap();
            const auto e = range(operate, "expand");
            cv::Mat expanded = expandLevel(coarse.at(i), e.first, e.second);
            if (isCanceled())
                return LevelMap();
            const cv::Mat& target = finer.at(i);
            if (expanded.size() != target.size()) {
                const auto s = range(operate, "resize");
                cv::Mat resized;
                resizeArray(expanded, resized, QSize(target.cols, target.rows), 0, s.first, s.second);
                expanded = resized;
            }
            // The difference goes into a new matrix. Level 0 of g shares pixels with the caller's
            // frames, which mergeFocus still needs for its output images.
            out.append(cv::Mat(target - expanded));
        }
        l.insert(levelKey(level - 1), QVariant::fromValue(out));
    }
    return l;
}

// Expects the coarsest level first, then ever finer ones. A single entry is returned as it is.
cv::Mat FilterImageStacksWorker::collapsePyramid(const QVector<cv::Mat>& fused, int from, int to)
{
    if (fused.isEmpty())
        return cv::Mat();
    const int m = fused.size();
    WeightedStepPlan plan(from, to);
    plan.addDoublingSteps("expand", m - 1, -10);
    plan.update();
    cv::Mat result = fused.first();
    for (int i = 1; i < m; ++i) {
        const auto r = range(plan, "expand", i - 1);
        WeightedStepPlan sub(r.first, r.second);
        sub.build({{"expand", 100}, {"resize", 100}});
        const auto e = range(sub, "expand");
        cv::Mat expanded = expandLevel(result, e.first, e.second);
        const cv::Mat& target = fused.at(i);
        if (expanded.size() != target.size()) {
            const auto s = range(sub, "resize");
            cv::Mat resized;
            resizeArray(expanded, resized, QSize(target.cols, target.rows), 0, s.first, s.second);
            expanded = resized;
        }
        // Undoes the subtraction in laplacianPyramids, so the enlarging and resizing must be the
        // same in both: a pixel of 120 against an enlarged 110 was stored as 10, and 110 + 10
        // gives 120 again.
        result = expanded + target;
    }
    return result;
}

// Squares the values and blurs them, so each pixel gets a weighted sum over its 5 by 5
// surroundings in which -0.2 and 0.2 both count as 0.04. matrix is passed by value, but its pixels
// are shared, so the caller's data is squared too. It should be continuous float data, since the
// squaring is skipped otherwise.
cv::Mat FilterImageStacksWorker::localEnergy(cv::Mat matrix, int from, int to)
{
    WeightedStepPlan plan(from, to);
    plan.build({{"square", 10}, {"conv", 500}});
    const auto square = range(plan, "square");
    if (matrix.depth() == CV_32F && matrix.isContinuous())
        runKernel("HDRArrayOperator",
                  {{"type", QStringLiteral("square")}, {"dst", pointerValue(matrix.data)},
                   {"src", pointerValue(matrix.data)}, {"width", matrix.cols}, {"channels", matrix.channels()}},
                  matrix.rows, square.first, square.second);
    const cv::Mat k = pyramidKernel(0.4f);
    const auto conv = range(plan, "conv");
    return convolveSeparable(matrix, &k, conv.first, conv.second);
}
