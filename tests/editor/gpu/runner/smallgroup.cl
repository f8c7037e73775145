// A kernel that runs only in work groups of 8 items.
__kernel __attribute__((reqd_work_group_size(8, 1, 1))) void small(__global uint* dst, int width, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < width && y < rows)
        dst[y * width + x] = 1u;
}
