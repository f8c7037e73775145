#pragma once

#include <QVector>

struct IesPhotometricData;

// The picture a lamp throws on a wall just behind it, as grey bytes: the candela curve averaged
// over the horizontal planes, seen from a light 0.5 in front of the wall at the offset's row.
class IesLightPattern {
public:
    // brightness: percent added to full strength; zoom -100..100 (-100 shows the pattern four
    // times larger); distance moves the light away (positive) or closer (negative).
    void setParameters(int brightness, int zoom, int distance);
    // The light's row as a fraction of the picture height.
    void setOffset(float offset);

    int brightness() const { return m_brightness; }
    int zoom() const { return m_zoom; }
    int distance() const { return m_distance; }
    float offset() const { return m_offset; }

    // Fills width x height pixels, rows from the top, one byte each (channels 1) or the same byte
    // three times (channels 3). False, leaving the buffer as it was, when the data have no angle
    // of either kind or no candela value, or the size or channel count is unusable.
    bool render(const IesPhotometricData& data, unsigned char* buffer, int width, int height, int channels) const;
    // Rows [firstRow, firstRow + rowCount) of the same picture, the buffer holding those rows.
    bool renderRows(const IesPhotometricData& data, unsigned char* buffer, int width, int height, int channels,
                    int firstRow, int rowCount) const;

    // The fractional index of angle in the non-decreasing angles.
    static float verticalIndex(float angle, const QVector<float>& angles);
    // Bilinear candela at fractional indices; the last index wraps to the first.
    static float sampleCandela(const IesPhotometricData& data, float h, float v);

private:
    int m_brightness = 0;
    int m_zoom = 0;
    int m_distance = 0;
    float m_offset = 0;
};
