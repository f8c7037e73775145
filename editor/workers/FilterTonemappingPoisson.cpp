/*
 * Solves Laplace(U) = F by turning the equation into one division per cosine coefficient.
 * solvePoisson drives the work: toEigenSpace fills the plane B with scaled coefficients of F, the
 * sums of two laplaceEigenvalues entries divide them, and fromEigenSpace turns B into U. Both
 * transforms run the same two-pass kernel through a temporary plane and differ in when they apply
 * the border weights. Cancellation can leave B and U partly computed, so a caller has to test
 * isCanceled before it uses U.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

// The Poisson equation with mirrored borders is diagonal in the basis of the type-I cosine
// transform: transform the right-hand side, divide by the eigenvalues, transform back.

std::vector<double> laplaceEigenvalues(int n)
{
    std::vector<double> values(size_t(std::max(n, 0)), 0.0);
    // One sample has no neighbour: its only eigenvalue is that of the constant, 0.
    if (n < 2)
        return values;
    for (int i = 0; i < n; ++i) {
        // The values fall from 0 at i = 0 to -4 at i = n - 1: for n = 3 the squared sines are 0,
        // 0.5 and 1, which gives 0, -2 and -4. Only index 0 yields 0, and the division in
        // solvePoisson relies on that.
        const double s = std::sin(M_PI * (double(i) / (2.0 * double(n - 1))));
        values[size_t(i)] = -4.0 * s * s;
    }
    return values;
}

// B is a work plane that is reallocated only when its size differs from F. It holds no result
// afterwards, because fromEigenSpace weights it in place.
void FilterTonemappingEngine::solvePoisson(const Array2D<float>& F, Array2D<float>& U, Array2D<float>& B)
{
    const auto range = plan.beginStep("solvepde");
    const quint64 cols = F.cols, rows = F.rows;
    if (U.cols != cols || U.rows != rows)
        U.allocate(cols, rows);
    // The transform of one sample has no length to divide by: such a plane has only the
    // constant solution, taken as 0.
    if (cols < 2 || rows < 2) {
        std::fill_n(U.data, U.elements(), 0.0f);
        return;
    }
    if (B.cols != cols || B.rows != rows)
        B.allocate(cols, rows);
    WeightedStepPlan local(int(range.first), int(range.second));
    local.build({{"normal2ev", 998}, {"eigen", 32}, {"ev2normal", 1039}, {"negative", 20}});

    const auto forward = local.beginStep("normal2ev");
    toEigenSpace(F, B, int(forward.first), int(forward.second));
    if (isCanceled())
        return;
    setProgress(int(forward.second));

    // Both sides are at least 2 here, so each sum lx + ly is negative except the one at (0, 0),
    // which the loop handles apart.
    const std::vector<double> ly = laplaceEigenvalues(int(rows)), lx = laplaceEigenvalues(int(cols));
    const auto eigen = local.beginStep("eigen");
    for (quint64 y = 0; y < rows; ++y) {
        float* row = B.data + y * cols;
        for (quint64 x = 0; x < cols; ++x) {
            // The constant's coefficient has eigenvalue 0: the solution is fixed up to a constant.
            if (x == 0 && y == 0)
                row[x] = 0.0f;
            else
                row[x] = float(double(row[x]) / (lx[size_t(x)] + ly[size_t(y)]));
        }
        if (isCanceled())
            return;
    }
    setProgress(int(eigen.second));

    const auto inverse = local.beginStep("ev2normal");
    fromEigenSpace(B, U, int(inverse.first), int(inverse.second));
    if (isCanceled())
        return;
    setProgress(int(inverse.second));

    const auto negative = local.beginStep("negative");
    const quint64 count = U.elements();
    // Adding a constant to U keeps it a solution, so the plane may be shifted freely. top starts
    // at 0 and the shift therefore never raises a value: samples of -1 and 3 become -4 and 0.
    float top = 0.0f;
    for (quint64 i = 0; i < count; ++i)
        top = std::max(top, U.data[i]);
    if (isCanceled())
        return;
    for (quint64 i = 0; i < count; ++i)
        U.data[i] -= top;
    if (!isCanceled())
        setProgress(int(negative.second));
}

// Leaves the coefficients ready to be summed as plain cosine products, which is the form that
// fromEigenSpace expects. The destination must already have the size of the source, since nothing
// is allocated for it here.
void FilterTonemappingEngine::toEigenSpace(const Array2D<float>& source, Array2D<float>& destination, int from,
                                           int to)
{
    const quint64 cols = source.cols, rows = source.rows;
    if (cols < 2 || rows < 2)
        return;
    WeightedStepPlan local(from, to);
    local.build({{"dcty", 533}, {"dctx", 453}, {"post", 10}});
    Array2D<float> T(cols, rows);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapDct2d");
    QVariantMap map{{"width", int(cols)}, {"height", int(rows)}};

    const auto dcty = local.beginStep("dcty");
    map.insert("src", pointerVariant(source.data));
    map.insert("dst", pointerVariant(T.data));
    map.insert("pass", 0);
    runKernelN(&request, map, int(rows), int(dcty.first), int(dcty.second));
    if (isCanceled())
        return;

    // The second pass is divided by columns, not rows, and reads what the first one wrote to T, so
    // the two cannot be swapped or overlapped.
    const auto dctx = local.beginStep("dctx");
    map.insert("src", pointerVariant(T.data));
    map.insert("dst", pointerVariant(destination.data));
    map.insert("pass", 1);
    runKernelN(&request, map, int(cols), int(dctx.first), int(dctx.second));
    if (isCanceled())
        return;

    const auto post = local.beginStep("post");
    const float scale = 1.0f / float((cols - 1) * (rows - 1));
    float* d = destination.data;
    for (quint64 i = 0; i < cols * rows; ++i)
        d[i] *= scale;
    // The four corners lie on a row border and a column border, so both loops halve them and they
    // end at a quarter. On a 5 x 3 plane the scale is 1 / (4 * 2) = 0.125, an edge gets 0.0625 and
    // a corner 0.03125.
    for (quint64 x = 0; x < cols; ++x) {
        d[x] *= 0.5f;
        d[(rows - 1) * cols + x] *= 0.5f;
    }
    for (quint64 y = 0; y < rows; ++y) {
        d[y * cols] *= 0.5f;
        d[y * cols + cols - 1] *= 0.5f;
    }
    setProgress(int(post.second));
}

// Changes source before transforming it, so the coefficients cannot be used a second time.
void FilterTonemappingEngine::fromEigenSpace(Array2D<float>& source, Array2D<float>& destination, int from, int to)
{
    const quint64 cols = source.cols, rows = source.rows;
    if (cols < 2 || rows < 2)
        return;
    WeightedStepPlan local(from, to);
    local.build({{"prepare", 26}, {"dcty", 545}, {"dctx", 465}});

    // An unnormalised type-I cosine transform counts inner samples twice along each axis and end
    // samples once. The weights cancel this: 0.25 inside, 0.5 on the edges, 1 at the corners.
    const auto prepare = local.beginStep("prepare");
    float* s = source.data;
    for (quint64 y = 1; y + 1 < rows; ++y)
        for (quint64 x = 1; x + 1 < cols; ++x)
            s[y * cols + x] *= 0.25f;
    // These loops skip the first and last index, so the corners keep their value, unlike in
    // toEigenSpace. With a side of 2 there is nothing between the ends and the loop along it does
    // not run.
    for (quint64 x = 1; x + 1 < cols; ++x) {
        s[x] *= 0.5f;
        s[(rows - 1) * cols + x] *= 0.5f;
    }
    for (quint64 y = 1; y + 1 < rows; ++y) {
        s[y * cols] *= 0.5f;
        s[y * cols + cols - 1] *= 0.5f;
    }
    setProgress(int(prepare.second));
    if (isCanceled())
        return;

    Array2D<float> T(cols, rows);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapDct2d");
    QVariantMap map{{"width", int(cols)}, {"height", int(rows)}};
    const auto dcty = local.beginStep("dcty");
    map.insert("src", pointerVariant(source.data));
    map.insert("dst", pointerVariant(T.data));
    map.insert("pass", 0);
    runKernelN(&request, map, int(rows), int(dcty.first), int(dcty.second));
    if (isCanceled())
        return;
    const auto dctx = local.beginStep("dctx");
    map.insert("src", pointerVariant(T.data));
    map.insert("dst", pointerVariant(destination.data));
    map.insert("pass", 1);
    runKernelN(&request, map, int(cols), int(dctx.first), int(dctx.second));
}
