#pragma once

#include <QtGlobal>

// Three 256-entry tables (red, green, blue); entry i is the output level for input level i.
// The same type carries hue, saturation and lightness tables for the HSL stage of "Lut".
class Lut {
public:
    Lut();
    Lut(const uchar* red, const uchar* green, const uchar* blue);
    virtual ~Lut();

    bool isIdentity() const;
    uchar* table(int channel) { return m_tables[channel]; }
    const uchar* table(int channel) const { return m_tables[channel]; }
    const uchar* red() const { return m_tables[0]; }
    const uchar* green() const { return m_tables[1]; }
    const uchar* blue() const { return m_tables[2]; }

private:
    uchar m_tables[3][256];
};
