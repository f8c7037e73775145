#pragma once

// A cell of the bilateral grid: the intensities splatted into it and how many there were.
struct BilateralCell {
    double sum = 0;
    double weight = 0;
};

// The coarse x, y, intensity grid of the "Bilateral" kernel, owned by its worker.
// Cell (x, y, z) is cells[(x * sizeY + y) * sizeZ + z].
struct BilateralGrid {
    int sizeX = 0;
    int sizeY = 0;
    int sizeZ = 0;
    BilateralCell* cells = nullptr;
};
