#pragma once

#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The raw engine's lookup table: values over 0..size - 1, looked up with interpolation between
// neighbouring entries and, per clip flag, held or extrapolated beyond the ends. The count form
// (LookupTableCounts) serves as a histogram.
template <typename T>
class LookupTableOf {
public:
    enum ClipFlag { ClipBelow = 1, ClipAbove = 2 };

    LookupTableOf() = default;
    LookupTableOf(int size, int clipFlags, bool zeroFill = true) { allocate(size, clipFlags, zeroFill); }
    ~LookupTableOf() { freeValues(); }
    LookupTableOf(const LookupTableOf&) = delete;
    LookupTableOf& operator=(const LookupTableOf&) = delete;

    // Gives the table its own block of size + 3 entries; the first size are cleared when asked.
    // A size of 0 still owns the three spare entries. A negative size, or one whose byte count
    // does not fit, throws std::bad_alloc and leaves the table empty, owning nothing.
    void allocate(int size, int clipFlags, bool zeroFill = true)
    {
        freeValues();
        clearFields();
        allocatedMark = 1;
        this->clipFlags = clipFlags;
        // A negative size would wrap the unsigned size and let fill() run past the block.
        if (size < 0 || std::size_t(size) + 3 > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        values = static_cast<T*>(std::malloc((std::size_t(size) + 3) * sizeof(T)));
        if (!values)
            throw std::bad_alloc();
        ownsValues = 1;
        this->size = quint32(size);
        lastIndex = size - 1;
        lastStart = size - 2;
        lastStartF = float(size - 2);
        if (zeroFill && size != 0)
            std::memset(values, 0, std::size_t(size) * sizeof(T));
    }

    // A view of the other table's entries, which must outlive it.
    void share(const LookupTableOf& source, int clipFlags)
    {
        freeValues();
        values = source.values;
        size = source.size;
        lastIndex = int(size) - 1;
        lastStart = int(size) - 2;
        lastStartF = float(lastStart);
        this->clipFlags = clipFlags;
        ownsValues = 0;
        allocatedMark = 0;
    }

    // The entry at the index clamped into 0..lastIndex.
    T& operator[](int index) const
    {
        if (index > lastIndex)
            index = lastIndex;
        if (index < 0)
            index = 0;
        return values[index];
    }

    // The entry interpolated at x; beyond the ends held or extrapolated along the end interval.
    // The range tests come before any conversion to int, so a NaN, an infinity or a value past
    // the int range never reaches an undefined conversion: NaN gives entry 0, the infinities and
    // huge values take the end rules.
    T operator()(float x) const
    {
        // Interpolation needs two entries; a shorter table has at most one value to give.
        if (size < 2)
            return size == 1 ? values[0] : T(0);
        int i;
        if (!(x >= 0.0f)) {
            if ((clipFlags & ClipBelow) || std::isnan(x))
                return values[0];
            i = 0;
        } else if (x > lastStartF) {
            if (clipFlags & ClipAbove)
                return values[lastIndex];
            i = lastStart;
        } else {
            i = int(x);
        }
        return values[i] + (values[i + 1] - values[i]) * (x - float(i));
    }

    void fill(T value, quint32 count = 0)
    {
        quint32 n = count == 0 ? size : count;
        n = n < size ? n : size;
        for (quint32 i = 0; i < n; ++i)
            values[i] = value;
    }

    void makeIdentity(float divisor = 1.0f)
    {
        for (quint32 i = 0; i < size; ++i)
            values[i] = divisor == 1.0f ? T(i) : T(float(i) / divisor);
    }

    quint32 getSize() const { return size; }
    int getUpperBound() const { return size > 0 ? lastIndex : 0; }
    bool isEmpty() const { return size == 0; }
    T* data() const { return values; }

    int lastStart = 0;
    float lastStartF = 0.0f;
    T* values = nullptr;
    int clipFlags = 0;
    quint32 size = 0;
    int lastIndex = 0;
    int ownsValues = 1;
    quint8 allocatedMark = 1;

private:
    void freeValues()
    {
        if (ownsValues && values)
            std::free(values);
        values = nullptr;
    }

    void clearFields()
    {
        values = nullptr;
        size = 0;
        lastIndex = 0;
        lastStart = 0;
        lastStartF = 0.0f;
        ownsValues = 1;
    }
};

using LookupTable = LookupTableOf<float>;
using LookupTableCounts = LookupTableOf<quint32>;
