/*
 * Finds the sign of a determinant in two stages: a plain double evaluation that is accepted when
 * it exceeds its rounding error bound, and an exact one for the close cases. The exact stage works
 * on expansions, lists of doubles whose unrounded sum is the value. twoSum, twoDiff and twoProduct
 * each return a rounded result with its rounding error, and add, scale and multiply build longer
 * expansions from those pairs. sign then needs only the largest nonzero component.
 */
#include "editor/artistic/RobustPredicates.h"

#include <cmath>
#include <vector>

namespace OGF {

namespace {

using Expansion = std::vector<double>;

struct Constants {
    double epsilon = 1.0;
    double splitter = 1.0;
    double orientBound = 0;
    double circleBound = 0;

    // Halves epsilon until 1 + epsilon rounds back to 1, and doubles splitter on every other pass.
    // With 53-bit doubles that takes 53 passes, so epsilon ends at 2^-53 and splitter, doubled 27
    // times, at 2^27 + 1.
    Constants()
    {
        // Half an ulp of 1 and the Dekker splitter, found rather than assumed.
        bool every = true;
        double check = 1.0, last;
        do {
            last = check;
            epsilon *= 0.5;
            if (every)
                splitter *= 2.0;
            every = !every;
            check = 1.0 + epsilon;
        } while (check != 1.0 && check != last);
        splitter += 1.0;
        orientBound = (3.0 + 16.0 * epsilon) * epsilon;
        circleBound = (10.0 + 96.0 * epsilon) * epsilon;
    }
};

const Constants& constants()
{
    // Built on the first call and shared afterwards; C++ runs the initialisation of a local static
    // once even when several threads arrive together.
    static const Constants c;
    return c;
}

// x is the rounded sum and y what rounding lost, whichever operand is larger. For a = 1 and b =
// 2^-60, x is 1 and y is 2^-60. The steps must run as written: algebraic simplification by the
// compiler would reduce y to 0.
inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

// Cuts a into two halves with few enough bits that products of halves are exact, which twoProduct
// needs to recover its error term.
inline void split(double a, double& hi, double& lo)
{
    const double c = constants().splitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

inline void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    double ahi, alo, bhi, blo;
    split(a, ahi, alo);
    split(b, bhi, blo);
    const double e1 = x - ahi * bhi;
    const double e2 = e1 - alo * bhi;
    const double e3 = e2 - ahi * blo;
    y = alo * blo - e3;
}

// Sum of two nonoverlapping expansions (components by increasing magnitude), zeros dropped.
Expansion add(const Expansion& e, const Expansion& f)
{
    Expansion h;
    h.reserve(e.size() + f.size());
    double q = 0;
    bool started = false;
    size_t i = 0, j = 0;
    // Merges both lists by increasing magnitude, taking from f on a tie. The loop condition
    // guarantees that one list still has an element when j has run out.
    auto next = [&]() {
        if (j >= f.size() || (i < e.size() && std::fabs(e[i]) < std::fabs(f[j])))
            return e[i++];
        return f[j++];
    };
    while (i < e.size() || j < f.size()) {
        const double v = next();
        if (!started) {
            q = v;
            started = true;
            continue;
        }
        double sum, err;
        twoSum(q, v, sum, err);
        // Error terms come out smallest first, which keeps the result ordered. An exact zero sum
        // still yields one component, 0, through the h.empty() test below.
        if (err != 0)
            h.push_back(err);
        q = sum;
    }
    if (started && (q != 0 || h.empty()))
        h.push_back(q);
    return h;
}

Expansion negate(Expansion e)
{
    for (double& v : e)
        v = -v;
    return e;
}

Expansion scale(const Expansion& e, double b)
{
    Expansion h;
    if (e.empty() || b == 0)
        return {0.0};
    h.reserve(2 * e.size());
    double q, hh;
    twoProduct(e[0], b, q, hh);
    if (hh != 0)
        h.push_back(hh);
    // Each component gives a high and a low product; the low one joins the running sum before the
    // high one, so that errors are again emitted in increasing order. At most two components
    // result per input component.
    for (size_t i = 1; i < e.size(); ++i) {
        double p1, p0, sum;
        twoProduct(e[i], b, p1, p0);
        twoSum(q, p0, sum, hh);
        if (hh != 0)
            h.push_back(hh);
        twoSum(p1, sum, q, hh);
        if (hh != 0)
            h.push_back(hh);
    }
    if (q != 0 || h.empty())
        h.push_back(q);
    return h;
}

Expansion multiply(const Expansion& e, const Expansion& f)
{
    Expansion total{0.0};
    for (double v : f)
        if (v != 0)
            total = add(total, scale(e, v));
    return total;
}

Expansion difference(double a, double b)
{
    double x, y;
    twoDiff(a, b, x, y);
    // The error goes first because expansions run from small to large.
    return y != 0 ? Expansion{y, x} : Expansion{x};
}

int sign(const Expansion& e)
{
    // Components do not overlap, so the largest nonzero one outweighs all smaller ones together
    // and decides the sign.
    for (auto it = e.rbegin(); it != e.rend(); ++it)
        if (*it != 0)
            return *it > 0 ? 1 : -1;
    return 0;
}

} // namespace

int orientationExact(double px, double py, double qx, double qy, double rx, double ry)
{
    const Expansion a = multiply(difference(px, rx), difference(qy, ry));
    const Expansion b = multiply(difference(py, ry), difference(qx, rx));
    return sign(add(a, negate(b)));
}

// For p = (0, 0), q = (1, 0), r = (0, 1), left is 0 and right is -1, so det is 1 and the turn is
// counter-clockwise.
int orientation(double px, double py, double qx, double qy, double rx, double ry)
{
    const double left = (px - rx) * (qy - ry);
    const double right = (py - ry) * (qx - rx);
    const double det = left - right;
    const double bound = constants().orientBound * (std::fabs(left) + std::fabs(right));
    // When both products are 0 the bound is 0 as well, and without the test on det a collinear
    // case would pass as a turn.
    if (det >= bound && det != 0)
        return 1;
    if (-det >= bound && det != 0)
        return -1;
    if (left == 0 && right == 0)
        return 0;
    return orientationExact(px, py, qx, qy, rx, ry);
}

// For a = (1, 0), b = (0, 1), c = (-1, 0) and d at the origin, det is 1 + 0 + 1 = 2, so d is
// inside. Giving a, b, c clockwise flips the sign.
int inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, ady = ay - dy;
    const double bdx = bx - dx, bdy = by - dy;
    const double cdx = cx - dx, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = constants().circleBound * permanent;
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;

    // Exact: the differences are two-term expansions, everything after them is exact.
    const Expansion eax = difference(ax, dx), eay = difference(ay, dy);
    const Expansion ebx = difference(bx, dx), eby = difference(by, dy);
    const Expansion ecx = difference(cx, dx), ecy = difference(cy, dy);
    const Expansion la = add(multiply(eax, eax), multiply(eay, eay));
    const Expansion lb = add(multiply(ebx, ebx), multiply(eby, eby));
    const Expansion lc = add(multiply(ecx, ecx), multiply(ecy, ecy));
    const Expansion bc = add(multiply(ebx, ecy), negate(multiply(ecx, eby)));
    const Expansion ca = add(multiply(ecx, eay), negate(multiply(eax, ecy)));
    const Expansion ab = add(multiply(eax, eby), negate(multiply(ebx, eay)));
    const Expansion total = add(add(multiply(la, bc), multiply(lb, ca)), multiply(lc, ab));
    return sign(total);
}

} // namespace OGF
