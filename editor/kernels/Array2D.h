#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

// The element blocks of the planes: large ones lie on huge pages (imageworker/LargeBlock.h).
// Release takes the size obtain was given.
void* array2DObtain(size_t bytes, bool zeroed);
void array2DRelease(void* block, size_t bytes);

// One gradient sample: along x, then along y.
struct XYGradient {
    float gx = 0;
    float gy = 0;
};

// A plane of cols x rows elements with no gap between rows, so a kernel reaches (x, y) as
// y * cols + x and steps a row as cols elements.
template <class T>
class Array2D {
public:
    Array2D() = default;
    Array2D(quint64 columns, quint64 rowCount) { allocate(columns, rowCount); }
    Array2D(const Array2D& other)
        : cols(other.cols)
        , rows(other.rows)
    {
        if (other.data && other.elements() > 0) {
            data = obtain(elements(), false);
            std::copy_n(other.data, elements(), data);
        }
    }
    Array2D(Array2D&& other) noexcept
        : data(other.data)
        , cols(other.cols)
        , rows(other.rows)
    {
        other.data = nullptr;
        other.cols = other.rows = 0;
    }
    Array2D& operator=(const Array2D& other)
    {
        if (this != &other) {
            Array2D copy(other);
            std::swap(data, copy.data);
            std::swap(cols, copy.cols);
            std::swap(rows, copy.rows);
        }
        return *this;
    }
    Array2D& operator=(Array2D&& other) noexcept
    {
        std::swap(data, other.data);
        std::swap(cols, other.cols);
        std::swap(rows, other.rows);
        return *this;
    }
    virtual ~Array2D() { release(); }

    // Frees the old elements first; the new ones are undefined, except that elements with
    // initialisers (gradients) start at zero. Throws std::bad_alloc when the
    // byte count does not fit in 64 bits or the memory is not there.
    void allocate(quint64 columns, quint64 rowCount)
    {
        release();
        cols = columns;
        rows = rowCount;
        if (columns == 0 || rowCount == 0)
            return;
        const quint64 limit = std::numeric_limits<quint64>::max() / sizeof(T);
        if (rowCount > limit / columns || columns * rowCount > quint64(std::numeric_limits<size_t>::max() / sizeof(T))) {
            cols = rows = 0;
            throw std::bad_alloc();
        }
        data = obtain(size_t(columns * rowCount), !std::is_trivially_default_constructible<T>::value);
    }
    void release()
    {
        array2DRelease(data, size_t(elements()) * sizeof(T));
        data = nullptr;
    }
    quint64 elements() const { return cols * rows; }
    // Maps the 0.1 % sample of a float plane to -2.3 and the 99.9 % sample to 0, in place; a
    // plane whose two samples coincide has no range to map and is left as it is (false).
    bool cutToDisplayRange();
    T& at(quint64 x, quint64 y) { return data[y * cols + x]; }
    const T& at(quint64 x, quint64 y) const { return data[y * cols + x]; }

    T* data = nullptr;
    quint64 cols = 0;
    quint64 rows = 0;

private:
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "elements are plain values");
    // Large zeroed blocks come as fresh pages from calloc, so they cost nothing until the kernel
    // bands first write them, each band its own rows.
    static T* obtain(size_t count, bool zeroed)
    {
        void* block = array2DObtain(count * sizeof(T), zeroed);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
};

template <>
bool Array2D<float>::cutToDisplayRange();
