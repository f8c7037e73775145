#pragma once

#include <QVector>
#include <QtGlobal>

// A 3D colour table of N points per axis (N at most 68), RGB floats in 0..1 per grid point,
// addressed red-major with a stride of 68.
class Lut3D {
public:
    static constexpr int MaxSize = 68;

    Lut3D();
    virtual ~Lut3D();

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    // Starts a table of n points per axis holding the identity; false for n outside 2..68.
    bool resize(int n);
    void setPoint(int r, int g, int b, float red, float green, float blue);
    quint32 mapPixel(quint32 pixel) const;

private:
    const float* point(int r, int g, int b) const
    {
        return m_data.constData() + 3 * ((r * MaxSize + g) * MaxSize + b);
    }

    int m_size = 0;
    float m_scale = 0;
    QVector<float> m_data;
};
