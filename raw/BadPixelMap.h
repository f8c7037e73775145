#pragma once

#include <QtGlobal>

#include <vector>

// One bit a pixel of a raw frame, each row padded to whole 32-bit words: pixel (row, col) is bit
// col % 32 of word row * wordsPerRow() + col / 32. Made cleared.
class BadPixelMap {
public:
    BadPixelMap(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int wordsPerRow() const { return m_wordsPerRow; }
    quint32* words() { return m_words.data(); }
    const quint32* words() const { return m_words.data(); }

    bool isSet(int row, int col) const
    {
        return (m_words[size_t(row) * size_t(m_wordsPerRow) + size_t(col / 32)] >> (col % 32)) & 1u;
    }
    void set(int row, int col)
    {
        m_words[size_t(row) * size_t(m_wordsPerRow) + size_t(col / 32)] |= 1u << (col % 32);
    }
    int count() const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_wordsPerRow = 0;
    std::vector<quint32> m_words;
};
