#pragma once

#include <vector>

// The smallest (first occurrence) and largest value of a non-empty vector, and their distance.
// An empty vector leaves the outputs as they were.
void minMaxElement(const std::vector<double>& values, double* min, double* max, double* range);
