/*
 * Runs a bilateral filter by writing the range weight as a sum of cosines, each of which splits
 * into a factor at the centre pixel times a factor at the neighbour. The neighbour factors become
 * complex images that a recursive Gaussian blurs, and the centre factors are multiplied back in
 * afterwards. filterPlane drives it: localExcess sets the range the series must cover,
 * cosineSeries gives the weights, and each term then goes through margin filling and blurring
 * before it is added to a numerator and a denominator. Margins are three sigmas wide because the
 * line filters give usable values only that far from either end.
 */
#include "editor/workers/TrigBilateralFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace TrigBilateral {

namespace {

using Complex = std::complex<double>;

// Symmetric reflection that repeats the edge sample, again and again for short lines.
inline int mirrored(int i, int n)
{
    const int period = 2 * n;
    i %= period;
    if (i < 0)
        i += period;
    // For n = 3, index -1 becomes 5 and gives 0, 3 gives 2, and -4 becomes 2 and stays 2.
    return i < n ? i : period - 1 - i;
}

// Window maxima of a line by van Herk / Gil-Werman: the line, zero-padded by radius on both
// sides and up to whole blocks of the window length, gives every window's maximum from the
// suffix maximum of its first block and the prefix maximum of its second.
void windowMaxima(const double* in, std::ptrdiff_t stride, int count, int radius, std::vector<double>& padded,
                  std::vector<double>& prefix, std::vector<double>& suffix, double* out, std::ptrdiff_t outStride)
{
    const int window = 2 * radius + 1;
    // With count 5 and radius 1 the window is 3, and the 7 padded samples round up to 9, so each
    // block is whole.
    const int length = (count + 2 * radius + window - 1) / window * window;
    padded.assign(size_t(length), 0.0);
    for (int i = 0; i < count; ++i)
        padded[size_t(i + radius)] = in[i * stride];
    prefix.resize(size_t(length));
    suffix.resize(size_t(length));
    for (int start = 0; start < length; start += window) {
        prefix[size_t(start)] = padded[size_t(start)];
        for (int i = start + 1; i < start + window; ++i)
            prefix[size_t(i)] = std::max(prefix[size_t(i - 1)], padded[size_t(i)]);
        const int last = start + window - 1;
        suffix[size_t(last)] = padded[size_t(last)];
        for (int i = last - 1; i >= start; --i)
            suffix[size_t(i)] = std::max(suffix[size_t(i + 1)], padded[size_t(i)]);
    }
    // The window of sample i covers padded indices i to i + window - 1. It touches at most two
    // blocks, split just where the suffix ends and the prefix starts.
    for (int i = 0; i < count; ++i)
        out[i * outStride] = std::max(suffix[size_t(i)], prefix[size_t(i + window - 1)]);
}

// Fills the margin of a padded image from its interior.
void fillMargins(std::vector<Complex>& image, int width, int height, int margin)
{
    const int pw = width + 2 * margin, ph = height + 2 * margin;
    for (int y = margin; y < margin + height; ++y) {
        Complex* row = image.data() + size_t(y) * size_t(pw);
        for (int x = 0; x < margin; ++x)
            row[x] = row[margin + mirrored(x - margin, width)];
        for (int x = margin + width; x < pw; ++x)
            row[x] = row[margin + mirrored(x - margin, width)];
    }
    // Runs after the side margins are filled: whole padded rows are copied, so the corners get
    // their values too.
    for (int y = 0; y < ph; ++y) {
        if (y >= margin && y < margin + height)
            continue;
        const int from = margin + mirrored(y - margin, height);
        std::copy_n(image.data() + size_t(from) * size_t(pw), pw, image.data() + size_t(y) * size_t(pw));
    }
}

// Every row of the padded image, then every interior column over the padded height.
void blur(std::vector<Complex>& image, int width, int height, int margin, int sigma, bool deriche,
          std::vector<Complex>& line)
{
    const int pw = width + 2 * margin, ph = height + 2 * margin;
    auto filter = [&](Complex* samples, int m) {
        if (deriche)
            dericheLine(samples, m, sigma);
        else
            youngVanVlietLine(samples, m, sigma);
    };
    // Margin rows are filtered as well, since the column pass reads them. Margin columns are
    // skipped there because nothing reads them afterwards.
    for (int y = 0; y < ph; ++y)
        filter(image.data() + size_t(y) * size_t(pw), pw);
    line.resize(size_t(ph));
    for (int x = margin; x < margin + width; ++x) {
        for (int y = 0; y < ph; ++y)
            line[size_t(y)] = image[size_t(y) * size_t(pw) + size_t(x)];
        filter(line.data(), ph);
        for (int y = 0; y < ph; ++y)
            image[size_t(y) * size_t(pw) + size_t(x)] = line[size_t(y)];
    }
}

} // namespace

// Takes the square maximum as row maxima followed by column maxima. Windows are symmetric, so for
// a plane without negative values the largest rise is also the largest absolute difference between
// two pixels sharing a window.
double localExcess(const std::vector<double>& plane, int width, int height, int radius)
{
    if (width <= 0 || height <= 0 || plane.size() < size_t(width) * size_t(height))
        return 0;
    std::vector<double> rows(plane.size()), maxima(plane.size());
    std::vector<double> padded, prefix, suffix;
    for (int y = 0; y < height; ++y)
        windowMaxima(plane.data() + size_t(y) * size_t(width), 1, width, radius, padded, prefix, suffix,
                     rows.data() + size_t(y) * size_t(width), 1);
    for (int x = 0; x < width; ++x)
        windowMaxima(rows.data() + x, width, height, radius, padded, prefix, suffix, maxima.data() + x, width);
    double excess = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        excess = std::max(excess, maxima[i] - plane[i]);
    return excess;
}

// Projects the sampled Gaussian onto cosines of period 2L + 1. The samples are even about L, so no
// sine terms are needed. sigmaR must not be 0, as it divides. For sigmaR = 1 and L = 1 the samples
// are 0.607, 1, 0.607, giving c_0 = 0.738 and c_1 = 0.262; a tol of 0.3 would keep only c_0.
std::vector<double> cosineSeries(double sigmaR, int L, double tol)
{
    const int n = 2 * L + 1;
    const double omega = 2 * M_PI / n;
    const size_t samples = static_cast<size_t>(n);
    std::vector<double> g(samples), a(samples);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        g[size_t(i)] = std::exp(-0.5 * double(i - L) * double(i - L) / (sigmaR * sigmaR));
        sum += g[size_t(i)];
    }
    std::vector<double> c{sum / n};
    double error = 0;
    for (int i = 0; i < n; ++i) {
        a[size_t(i)] = c[0];
        error = std::max(error, std::abs(g[size_t(i)] - a[size_t(i)]));
    }
    // a holds the partial sum so far, so each round only adds its own term. At k = L the series
    // meets every sample up to rounding, which bounds the loop even for a tol of 0.
    for (int k = 1; error > tol && k <= L; ++k) {
        double ck = 0;
        for (int i = 0; i < n; ++i)
            ck += g[size_t(i)] * std::cos(k * omega * (i - L));
        ck *= 2.0 / n;
        error = 0;
        for (int i = 0; i < n; ++i) {
            a[size_t(i)] += ck * std::cos(k * omega * (i - L));
            error = std::max(error, std::abs(g[size_t(i)] - a[size_t(i)]));
        }
        c.push_back(ck);
    }
    return c;
}

// Adds a causal pass, which includes the centre sample, to an anticausal pass, which leaves it
// out. Both read the unfiltered line, so x is overwritten only at the end. A line shorter than 6
// sigma + 1 is left unchanged.
void dericheLine(Complex* x, int m, int sigma)
{
    const int r = 3 * sigma;
    if (sigma < 1 || m < 2 * r + 1)
        return;
    const double s = sigma;
    const double a1 = std::exp(-1.512 / s), a2 = std::exp(-1.556 / s), theta = 1.475 / s;
    const double A = -0.8929 * std::cos(theta) - 1.021 * std::sin(theta);
    const double n0 = 1.0051;
    const double n1 = -(a1 * A - 0.8929 * a2 + 3.796 * a1 * std::cos(theta));
    const double n2 = a1 * a2 * A + 1.898 * a1 * a1;
    // The denominator shared by both passes has one real pole, a2, and a complex pair of modulus
    // a1 and angle theta.
    const double d1 = -(2 * a1 * std::cos(theta) + a2);
    const double d2 = a1 * a1 + 2 * a1 * a2 * std::cos(theta);
    const double d3 = -a1 * a1 * a2;
    // The anticausal numerator is the causal one with its centre tap n0 removed, so the centre is
    // not counted twice.
    const double m1 = n1 - d1 * n0, m2 = n2 - d2 * n0, m3 = -d3 * n0;
    // The summed gain of both passes for a constant input; dividing by it lets a flat line through
    // at its own level.
    const double u = (n0 + n1 + n2 + m1 + m2 + m3) / (1 + d1 + d2 + d3);
    std::vector<double> w(static_cast<size_t>(r) + 1);
    for (int i = 0; i <= r; ++i)
        w[size_t(i)] = std::exp(-double(i - r) * double(i - r) / (2 * s * s)) / u;

    const size_t length = static_cast<size_t>(m);
    std::vector<Complex> causal(length), anti(length);
    // The recursion needs three earlier outputs, so the first three come from direct sums over the
    // truncated Gaussian. w[r] is the centre weight.
    for (int j = 0; j < 3; ++j) {
        Complex sum = 0;
        for (int i = 0; i <= r; ++i)
            sum += w[size_t(i)] * x[i + j];
        causal[size_t(r + j)] = sum;
    }
    for (int n = r + 3; n <= m - r - 1; ++n)
        causal[size_t(n)] = (n0 * x[n] + n1 * x[n - 1] + n2 * x[n - 2]) / u - d1 * causal[size_t(n - 1)] -
                            d2 * causal[size_t(n - 2)] - d3 * causal[size_t(n - 3)];
    // The mirrored start, stopping at r - 1 because the causal sums already hold the centre.
    for (int j = 0; j < 3; ++j) {
        Complex sum = 0;
        for (int i = 0; i <= r - 1; ++i)
            sum += w[size_t(i)] * x[m - 1 - i - j];
        anti[size_t(m - r - 1 - j)] = sum;
    }
    for (int n = m - r - 4; n >= r; --n)
        anti[size_t(n)] = (m1 * x[n + 1] + m2 * x[n + 2] + m3 * x[n + 3]) / u - d1 * anti[size_t(n + 1)] -
                          d2 * anti[size_t(n + 2)] - d3 * anti[size_t(n + 3)];
    for (int n = 0; n < m; ++n)
        x[n] = causal[size_t(n)] + anti[size_t(n)];
}

// Runs one recursion forward over the line and the same one backward over its result, which makes
// the response symmetric. Lines under three samples are left unchanged.
void youngVanVlietLine(Complex* x, int m, int sigma)
{
    if (sigma < 1 || m < 3)
        return;
    const double s = sigma;
    // Maps sigma to the recursion's parameter, with a separate fit for small sigmas: 1 gives about
    // 0.427, 3 gives about 1.998.
    const double q = s < 2.5 ? 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * s) : 0.98711 * s - 0.96330;
    const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q;
    const double b1 = 2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q;
    const double b2 = -(1.4281 * q * q + 1.26661 * q * q * q);
    const double b3 = 0.422205 * q * q * q;
    // Gives each pass a gain of 1 for a constant input.
    const double B = 1 - (b1 + b2 + b3) / b0;
    const size_t length = static_cast<size_t>(m);
    std::vector<Complex> w(length), y(length);
    // Samples before the start count as 0, so the first outputs run low; the margin absorbs this,
    // as it does at the far end for the backward pass.
    w[0] = B * x[0];
    w[1] = B * x[1] + (b1 / b0) * w[0];
    w[2] = B * x[2] + (b1 / b0) * w[1] + (b2 / b0) * w[0];
    for (int n = 3; n < m; ++n)
        w[size_t(n)] = B * x[n] + (b1 * w[size_t(n - 1)] + b2 * w[size_t(n - 2)] + b3 * w[size_t(n - 3)]) / b0;
    y[size_t(m - 1)] = B * w[size_t(m - 1)];
    y[size_t(m - 2)] = B * w[size_t(m - 2)] + (b1 / b0) * y[size_t(m - 1)];
    y[size_t(m - 3)] = B * w[size_t(m - 3)] + (b1 / b0) * y[size_t(m - 2)] + (b2 / b0) * y[size_t(m - 1)];
    // Stops at the first usable sample; on longer lines, those before it stay 0.
    for (int n = m - 4; n >= 3 * sigma; --n)
        y[size_t(n)] = B * w[size_t(n)] + (b1 * y[size_t(n + 1)] + b2 * y[size_t(n + 2)] + b3 * y[size_t(n + 3)]) / b0;
    for (int n = 0; n < m; ++n)
        x[n] = y[size_t(n)];
}

// in and out must be different vectors, because out is cleared before in is read. When sigmaS is
// below 1 or in is too short, out keeps those zeros.
void filterPlane(const std::vector<double>& in, int width, int height, int sigmaS, double sigmaR, double tol,
                 std::vector<double>& out)
{
    const size_t count = size_t(width) * size_t(height);
    out.assign(count, 0.0);
    if (width <= 0 || height <= 0 || sigmaS < 1 || in.size() < count)
        return;
    const int margin = 3 * sigmaS;
    const double excess = localExcess(in, width, height, margin);
    // L must reach every difference inside a window, since the series repeats every 2L + 1: with L
    // = 2, a difference of 4 would weigh as much as -1. The second bound keeps the Gaussian's tail
    // inside the range.
    const int L = int(std::max(std::ceil(excess), std::ceil(3.2 * sigmaR)));
    const double omega = 2 * M_PI / (2 * L + 1);
    const std::vector<double> c = cosineSeries(sigmaR, L, tol);
    // L is at least 3.2 sigmaR, so this picks Deriche only for ratios from 3.2 up to 3.5. With
    // excess at most 1, sigmaR = 0.3 gives L = 1 and 3.33, hence Deriche; 0.5 gives L = 2 and 4,
    // hence the other filter.
    const bool deriche = L / sigmaR < 3.5;

    const int pw = width + 2 * margin, ph = height + 2 * margin;
    const size_t padded = size_t(pw) * size_t(ph);
    std::vector<Complex> phase(count), E(count), A(padded), B(padded), line;
    std::vector<double> num(count, 0.0), den(count, 0.0);
    for (size_t i = 0; i < count; ++i)
        phase[i] = Complex(std::cos(omega * in[i]), std::sin(omega * in[i]));
    auto at = [&](int x, int y) { return size_t(y + margin) * size_t(pw) + size_t(x + margin); };
    for (size_t k = 0; k < c.size(); ++k) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                if (k == 0) {
                    E[i] = 1;
                    A[at(x, y)] = 1;
                    B[at(x, y)] = in[i];
                } else {
                    // E becomes the k-th power of phase by one multiplication per term, so the
                    // terms must run in order with none skipped.
                    E[i] *= phase[i];
                    A[at(x, y)] = std::conj(E[i]);
                    B[at(x, y)] = std::conj(E[i]) * in[i];
                }
            }
        // Margins are refilled for every term, because blur works in place and overwrites them.
        fillMargins(B, width, height, margin);
        blur(B, width, height, margin, sigmaS, deriche, line);
        fillMargins(A, width, height, margin);
        blur(A, width, height, margin, sigmaS, deriche, line);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                // The real part of E at the centre times the conjugate at a neighbour is cos(k
                // omega (difference)), which rebuilds the range weight. B carries the neighbour
                // values and A only the weights, so the final division normalises the result.
                num[i] += (c[k] * E[i] * B[at(x, y)]).real();
                den[i] += (c[k] * E[i] * A[at(x, y)]).real();
            }
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = num[i] / den[i];
}

} // namespace TrigBilateral
