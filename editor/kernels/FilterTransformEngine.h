#pragma once

#include <QRect>
#include <QtGlobal>

// Base of the transform engines that the kernel "Transform" samples through: for each
// destination pixel, the point of the source to read. This form maps every position onto
// itself; the geometric engines derive from it.
class FilterTransformEngine {
public:
    FilterTransformEngine() = default;
    FilterTransformEngine(int borderMode, uint fillColor, const QRect& rect)
        : m_borderMode(borderMode)
        , m_fillColor(fillColor)
        , m_rect(rect)
    {
    }
    virtual ~FilterTransformEngine();

    // The destination box; the kernel takes its truncated position as the origin.
    virtual QRect boundingRect() const;
    // The source position of a destination position.
    virtual void mapToSource(int x, int y, float out[2]) const;

    void setBorderMode(int mode) { m_borderMode = mode; }
    void setFillColor(uint color) { m_fillColor = color; }
    void setRect(const QRect& rect) { m_rect = rect; }

    int borderMode() const { return m_borderMode; }
    // Premultiplied ARGB laid under samples that are not opaque.
    uint fillColor() const { return m_fillColor; }
    uint backgroundColor() const { return m_fillColor; }
    QRect rect() const { return m_rect; }

protected:
    int m_borderMode = 0;
    uint m_fillColor = 0;
    QRect m_rect;
};
