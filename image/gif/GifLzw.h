#pragma once

#include <QtGlobal>

#include <array>

namespace IMG {

// The LZW decoder of a GIF frame's image data, fed byte by byte, reading codes as Qt's GIF
// handler does: a minimum code size up to 12 (a table of literals alone), and a full table kept
// until a clear code. Each code is handed on as a string of the table, its length known at once:
// a reader that has no use for the indices (rows or columns outside the screen) skips the string
// without walking it, so what it costs is its codes, not the pixels they stand for.
class GifLzw {
public:
    static constexpr int MaxCodes = 4096;

    explicit GifLzw(int minimum)
        : m_minimum(minimum), m_clear(minimum >= 1 && minimum <= 12 ? 1 << minimum : 0), m_end(m_clear + 1)
    {
        reset();
        for (int i = 0; i < m_clear && i < MaxCodes; ++i) {
            m_prefix[size_t(i)] = -1;
            m_suffix[size_t(i)] = quint16(i);
            m_firstOf[size_t(i)] = quint16(i);
            m_length[size_t(i)] = 1;
        }
    }

    bool valid() const { return m_minimum >= 1 && m_minimum <= 12; }

    enum Step { Going, Ended, Broken };

    // Takes one byte of image data and hands each string it completes to out(string, length),
    // whose indices copy() writes: Ended at the end code, Broken at a code whose string the table
    // cannot make.
    template <typename Out>
    Step feed(uchar byte, Out&& out)
    {
        m_bits |= quint32(byte) << m_bitCount;
        m_bitCount += 8;
        while (m_bitCount >= m_size) {
            const int code = int(m_bits & ((1u << m_size) - 1));
            m_bits >>= m_size;
            m_bitCount -= m_size;
            if (code == m_clear) {
                reset();
                continue;
            }
            if (code == m_end)
                return Ended;
            if (m_old < 0) {
                if (code >= m_clear)
                    return Broken;
                out(code, 1);
                m_old = code;
                continue;
            }
            if (code < m_next) {
                if (code >= m_clear && !resolve(code))
                    return Broken;
                out(code, int(m_length[size_t(code)]));
                if (m_next < MaxCodes)
                    add(m_next, m_old, m_firstOf[size_t(code)]);
            } else {
                // A code past the table stands for the last string and its own first index, as
                // Qt's handler reads it (the string just being made, when it is the next code).
                if (m_old >= m_next || (m_old >= m_clear && !resolve(m_old)))
                    return Broken;
                const int slot = m_next < MaxCodes ? m_next : MaxCodes;
                add(slot, m_old, m_firstOf[size_t(m_old)]);
                out(slot, int(m_length[size_t(slot)]));
            }
            // As Qt's handler does, the next string grows from the code as read, even one past
            // the table, which no later code can then grow.
            m_old = code;
        }
        return Going;
    }

    // Writes count indices of the string from its from-th on to out.
    template <typename T>
    void copy(int string, int from, int count, T* out) const
    {
        int at = int(m_length[size_t(string)]) - 1;
        const int end = from + count;
        while (at >= end) {
            string = m_prefix[size_t(string)];
            --at;
        }
        while (at >= from) {
            out[at - from] = T(m_suffix[size_t(string)]);
            string = m_prefix[size_t(string)];
            --at;
        }
    }

private:
    void reset()
    {
        m_size = m_minimum + 1;
        m_next = m_end + 1;
        m_old = -1;
    }

    // Puts the string of prefix followed by index in slot (the table's next code, or the slot
    // past the table that holds the one string being handed on). A prefix the table did not hold
    // when it was added (a code read past the table) makes a string whose length is known only
    // once it is handed on: resolve() walks it then, as Qt's handler walks every string.
    void add(int slot, int prefix, int index)
    {
        const bool known = prefix < m_next && m_length[size_t(prefix)] > 0;
        m_prefix[size_t(slot)] = qint16(prefix);
        m_suffix[size_t(slot)] = quint16(index);
        m_firstOf[size_t(slot)] = known ? m_firstOf[size_t(prefix)] : 0;
        m_length[size_t(slot)] = known ? quint16(m_length[size_t(prefix)] + 1) : 0;
        if (slot == m_next && m_next < MaxCodes) {
            ++m_next;
            if (m_next == (1 << m_size) && m_size < 12)
                ++m_size;
        }
    }

    // Makes the length and first index of a string whose prefix was not in the table when it was
    // added; false where the walk meets a code the table does not hold or a loop.
    bool resolve(int code)
    {
        if (m_length[size_t(code)] > 0)
            return true;
        int depth = 0;
        int walk = code;
        while (walk >= m_clear) {
            if (walk <= m_end || walk >= m_next || depth >= MaxCodes)
                return false;
            if (m_length[size_t(walk)] > 0)
                break;
            m_chain[size_t(depth++)] = walk;
            walk = m_prefix[size_t(walk)];
        }
        while (depth > 0) {
            const int node = m_chain[size_t(--depth)];
            const int prefix = m_prefix[size_t(node)];
            m_firstOf[size_t(node)] = m_firstOf[size_t(prefix)];
            m_length[size_t(node)] = quint16(m_length[size_t(prefix)] + 1);
        }
        return true;
    }

    int m_minimum;
    int m_clear;
    int m_end;
    int m_size = 0;
    int m_next = 0;
    int m_old = -1;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    std::array<qint16, MaxCodes + 1> m_prefix{};
    std::array<quint16, MaxCodes + 1> m_suffix{};
    std::array<quint16, MaxCodes + 1> m_firstOf{};
    std::array<quint16, MaxCodes + 1> m_length{};
    std::array<int, MaxCodes + 1> m_chain{};
};

} // namespace IMG
