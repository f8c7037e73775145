#pragma once

#include <QtGlobal>

// Clipped cumulative histogram of a square window of lightness values, slid down one column.
class FilterHistogramEqualizationEngine {
public:
    FilterHistogramEqualizationEngine();
    ~FilterHistogramEqualizationEngine();
    FilterHistogramEqualizationEngine(const FilterHistogramEqualizationEngine&) = delete;
    FilterHistogramEqualizationEngine& operator=(const FilterHistogramEqualizationEngine&) = delete;

    void init(int bins, float clipLimit, int windowSize);
    // out gets one running fraction per bin for the window whose top-left corner is
    // (x - e/2, y - e/2). A call for (x, y - 1) before it lets the window slide by one row.
    void windowCdf(const qint16* lightness, float* out, int x, int y, int width, int height);
    // windowCdf in two steps: the window moves (false when there is nothing to count),
    // then its mapping is written.
    bool moveWindow(const qint16* lightness, int x, int y, int width, int height);
    void mapping(float* out) const;
    // mapping() of four engines at once, the same values for each.
    static void mappings4(const FilterHistogramEqualizationEngine* const* engines, float* const* outs);

    // The window's coordinate rule: mirrored at both ends, again and again, until inside 0..size-1.
    static int reflect(int c, int size);

    int bins() const { return m_bins; }
    float binWidth() const { return m_binWidth; }
    int windowSize() const { return m_window; }
    int pixelCount() const { return m_pixels; }

private:
    int binOf(int v) const;
    void addRow(const qint16* lightness, int row, int x, int width, int height, int sign);

    int m_bins = 0;
    float m_binWidth = 0;
    float m_clipLimit = 0;
    int m_window = 1;
    int* m_counts = nullptr;
    int m_pixels = 0;
    int m_lastX = -1;
    int m_lastY = -1;
    int m_levelBins[256] = {}; // binOf of the lightness levels 0..255, made by init
};
