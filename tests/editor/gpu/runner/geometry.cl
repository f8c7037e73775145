// Test programs of the runner's piece geometry and buffer handling.

// Each row of a piece records where its piece lies: realoffset, offset and band rows.
__kernel void geometry(__global uint* dst, int width, int rows, int realOffset, int offset, int bandRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    dst[(offset + y) * width + x] = ((uint)realOffset << 20) | ((uint)offset << 10) | (uint)bandRows;
}

// Each row takes the row above it (the first keeps its own): needs a top margin of one row.
__kernel void shiftdown(__global const uint* src, __global uint* dst, int width, int rows, int realOffset, int offset)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int row = offset + y;
    const int above = realOffset + row == 0 ? row : row - 1;
    dst[row * width + x] = src[above * width + x];
}

// Reads its buffer and leaves it alone.
__kernel void peek(__global const uint* data, int width, int rows)
{
}

// Numbers the words of its buffer.
__kernel void mark(__global uint* data, int width, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    data[y * width + x] = (uint)(y * width + x + 1);
}

// Writes its rows transposed: the piece becomes width rows of its own row count.
__kernel void transpose(__global const uint* src, __global uint* dst, int width, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    dst[x * rows + y] = src[y * width + x];
}
