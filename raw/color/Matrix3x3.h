#pragma once

#include <array>

// A 3 x 3 colour matrix, row-major.
using Matrix3x3 = std::array<std::array<double, 3>, 3>;
using Matrix3x3f = std::array<std::array<float, 3>, 3>;
