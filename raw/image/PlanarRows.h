#pragma once

// One float plane of an engine image, reached through its table of row pointers.
struct PlanarRows {
    float** rows = nullptr;

    float* operator[](int row) const { return rows[row]; }
    float& operator()(int row, int col) const { return rows[row][col]; }
};
