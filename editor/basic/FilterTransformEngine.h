#pragma once

#include <QRect>

// Base of the transform engines: where each output position comes from in the source. This
// form maps every position onto itself; the geometric engines derive from it.
class FilterTransformEngine {
public:
    FilterTransformEngine() = default;
    FilterTransformEngine(int borderMode, uint backgroundColor, const QRect& rect)
        : m_borderMode(borderMode)
        , m_backgroundColor(backgroundColor)
        , m_rect(rect)
    {
    }
    virtual ~FilterTransformEngine();

    // The output rectangle in engine coordinates.
    virtual QRect boundingRect() const;
    // The source position of an engine position.
    virtual void mapToSource(int x, int y, float out[2]) const;

    int borderMode() const { return m_borderMode; }
    uint backgroundColor() const { return m_backgroundColor; }
    QRect rect() const { return m_rect; }

protected:
    int m_borderMode = 0;
    uint m_backgroundColor = 0; // premultiplied ARGB
    QRect m_rect;               // the source rectangle
};
