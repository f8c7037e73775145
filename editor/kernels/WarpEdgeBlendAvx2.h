#pragma once

// The warp field's blend of its edge tables, four columns at a time: the field writer, the table
// rows and the position rows all take it from here so their sums stay the plain loops' sums.
// Include only where AVX2 intrinsics are available (x86-64 with GCC or Clang).

#include <immintrin.h>

struct WarpEdgeBlend4 {
    __m256d lx, ly0, rx, ry, ty, oneMinusTy;
};

// Row is any row description with lx, ly0, rx, ry and ty.
template <class Row>
__attribute__((target("avx2"))) inline WarpEdgeBlend4 warpEdgeBlend4(const Row& f)
{
    return {_mm256_set1_pd(f.lx), _mm256_set1_pd(f.ly0), _mm256_set1_pd(f.rx),
            _mm256_set1_pd(f.ry), _mm256_set1_pd(f.ty), _mm256_set1_pd(1 - f.ty)};
}

// Displacements of columns x .. x + 3: zero, plus the left/right blend at fractions t (read only
// when the row blends them), plus the top/bottom blend.
template <class Row>
__attribute__((target("avx2"))) inline void warpBlendColumns4(const Row& f, const WarpEdgeBlend4& v, int x, __m256d t,
                                                              __m256d& ddx, __m256d& ddy)
{
    const __m256d zero = _mm256_setzero_pd();
    ddx = zero;
    ddy = zero;
    if (f.rows) {
        const __m256d u = _mm256_sub_pd(_mm256_set1_pd(1.0), t);
        ddx = _mm256_add_pd(ddx, _mm256_add_pd(_mm256_mul_pd(v.rx, t), _mm256_mul_pd(u, v.lx)));
        ddy = _mm256_add_pd(ddy, _mm256_add_pd(_mm256_mul_pd(u, v.ly0), _mm256_mul_pd(v.ry, t)));
    }
    if (f.cols) {
        // Four points (x, y) of each table as their x and their y.
        const double* b = reinterpret_cast<const double*>(f.bottom + x);
        const double* tp = reinterpret_cast<const double*>(f.top + x);
        const __m256d b01 = _mm256_loadu_pd(b), b23 = _mm256_loadu_pd(b + 4);
        const __m256d t01 = _mm256_loadu_pd(tp), t23 = _mm256_loadu_pd(tp + 4);
        const __m256d bx = _mm256_permute4x64_pd(_mm256_unpacklo_pd(b01, b23), 0xd8);
        const __m256d by = _mm256_permute4x64_pd(_mm256_unpackhi_pd(b01, b23), 0xd8);
        const __m256d tx = _mm256_permute4x64_pd(_mm256_unpacklo_pd(t01, t23), 0xd8);
        const __m256d tyv = _mm256_permute4x64_pd(_mm256_unpackhi_pd(t01, t23), 0xd8);
        ddx = _mm256_add_pd(ddx, _mm256_add_pd(_mm256_mul_pd(bx, v.ty), _mm256_mul_pd(v.oneMinusTy, tx)));
        ddy = _mm256_add_pd(ddy, _mm256_add_pd(_mm256_mul_pd(by, v.ty), _mm256_mul_pd(v.oneMinusTy, tyv)));
    }
}
