#pragma once

#include <complex>
#include <vector>

// A bilateral filter whose Gaussian range kernel is a short cosine series, so the filter is a
// sum of plain spatial Gaussian blurs of complex images. The blurs are recursive: their cost per
// pixel does not depend on the spatial sigma.
namespace TrigBilateral {

// The largest rise from a pixel to the highest value of the (2 radius + 1)-square window around
// it, values outside the plane counting as 0.
double localExcess(const std::vector<double>& plane, int width, int height, int radius);

// Coefficients c_0..c_K of the cosine series of exp(-x^2 / (2 sigmaR^2)) on -L..L, stopping as
// soon as no sample is off by more than tol.
std::vector<double> cosineSeries(double sigmaR, int L, double tol);

// One line of length m filtered in place by a recursive Gaussian of sigma (at least 1); only the
// samples from 3 sigma to m - 3 sigma - 1 are meaningful afterwards.
void dericheLine(std::complex<double>* line, int m, int sigma);
void youngVanVlietLine(std::complex<double>* line, int m, int sigma);

// Filters a width x height plane (values nominally 0..1) with spatial sigma sigmaS >= 1 into out.
void filterPlane(const std::vector<double>& in, int width, int height, int sigmaS, double sigmaR, double tol,
                 std::vector<double>& out);

} // namespace TrigBilateral
