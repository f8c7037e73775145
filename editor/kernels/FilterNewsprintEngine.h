#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

// The dot screen of the newsprint filter: one threshold table per colour, turned by the colour's
// screen angle. Read-only once built, so every band thread may screen rows with one engine.
class FilterNewsprintEngine {
public:
    // The angles are added to a polar angle in radians, as the stored newsprint screens expect.
    FilterNewsprintEngine(int cellWidth, int oversampling = 2,
                          const std::array<double, 3>& angles = {15.0, 75.0, 0.0});
    virtual ~FilterNewsprintEngine();

    // Screens count pixels of row y (counted from the image's top) from src into dst.
    void processRow(int y, const quint32* src, quint32* dst, int count) const;

    int oversampling() const { return m_oversampling; }
    int sideLength() const { return m_side; }
    int divisor() const { return m_divisor; }
    double angle(int channel) const { return m_angles[channel]; }
    // Channel 0 red, 1 green, 2 blue; side x side bytes, row after row.
    const std::vector<uchar>& table(int channel) const { return m_tables[channel]; }

private:
    int m_oversampling;
    int m_side;
    int m_divisor;
    std::array<double, 3> m_angles;
    std::array<std::vector<uchar>, 3> m_tables;
};
