#pragma once

#include "common/pickers/CoGradientPolyEngine.h"

#include <QColor>
#include <QGradient>
#include <QPoint>
#include <QWidget>

namespace CoGradientPolyButtonPrivate {

// One strip of stops of the gradient editor: the stops of one ramp along a 414 pixel track
// (x 8..422 of a 430 pixel wide strip), edited with the mouse. The lists stay sorted by
// location; a stop inserted at an occupied location goes after the stops already there.
// Midpoint i belongs to the segment from stop i - 1 to stop i.
class Gradient_SliderHandle : public QWidget {
    Q_OBJECT
public:
    explicit Gradient_SliderHandle(QWidget* parent = nullptr);

    static constexpr int TrackLeft = 8;
    static constexpr int TrackWidth = 414;

    // Track x of a location in percent, and the reverse.
    static double xOfLocation(double location);
    static double locationOfX(double x);

    const CoGradientPolyEngine::vSliderHandle& stops() const { return m_stops; }
    int selectedIndex() const { return m_selected; }
    // 0 the selected stop, 1 its left midpoint, 2 its right midpoint; -1 after a clearing click.
    int activePart() const { return m_activePart; }
    QColor newStopColor() const { return m_newColor; }
    void setNewStopColor(const QColor& color) { m_newColor = color; }
    int leftMidpointValue() const { return m_leftMidpoint; }
    int rightMidpointValue() const { return m_rightMidpoint; }
    int hoverStop() const { return m_hoverStop; }
    int hoverMidpoint() const { return m_hoverMidpoint; }

    int insertStop(const CoGradientPolyEngine::SliderHandle& stop);
    void setStopPosition(int index, int location);
    // A stop's location, or a midpoint as 50 + offset, from the location control.
    void setSelectedValue(int value);
    void setStops(const QGradient& gradient);
    // Replaces the list as it is, midpoints included.
    void setHandles(const CoGradientPolyEngine::vSliderHandle& stops);
    void removeStop(int index);
    void clearSelection();
    // Colour of the selected stop; also the colour of the stops made next.
    void setSelectedColor(const QColor& color);

signals:
    void valueChanged();
    void commit();
    void handleChanged(int index);

protected:
    virtual int midpointAt(const QPoint& point) const;
    virtual int stopAt(const QPoint& point) const;
    virtual CoGradientPolyEngine::SliderHandle makeStop(const QPoint& point) const;
    virtual void dragStop(const QPoint& point, CoGradientPolyEngine::SliderHandle& stop);

    // Track x of the midpoint of the segment (index - 1, index), from stop index's midpoint.
    double midpointX(int index) const;
    // Whether the left (1) or right (2) marker of the selected stop exists and is hit-tested.
    bool hasMarker(int which) const;
    // The marker (1 or 2) whose 14 x 14 box, from y = top, holds point; 0 for none.
    int markerAt(const QPoint& point, double top) const;
    // A stop of the next colour at point's track location.
    CoGradientPolyEngine::SliderHandle newStopAt(const QPoint& point) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void selectIndex(int index);

    QPoint m_pressPoint;
    int m_dragIndex = -1;
    int m_hoverStop = -1;
    int m_hoverMidpoint = -1;
    int m_selected = -1;
    int m_activePart = 0;
    int m_selectedAtPress = -1;
    int m_partAtPress = 0;
    QColor m_newColor = QColor(255, 0, 0);
    CoGradientPolyEngine::vSliderHandle m_stops;
    int m_leftMidpoint = 0;
    int m_rightMidpoint = 0;
};

// The colour stops, drawn as markers pointing down at the bar.
class GradientPS_SliderHandle : public Gradient_SliderHandle {
    Q_OBJECT
public:
    explicit GradientPS_SliderHandle(QWidget* parent = nullptr);

protected:
    int midpointAt(const QPoint& point) const override;
    int stopAt(const QPoint& point) const override;
    CoGradientPolyEngine::SliderHandle makeStop(const QPoint& point) const override;
    void paintEvent(QPaintEvent* event) override;
};

// The opacity stops, drawn as a graph: opaque at y = 20, transparent at y = 100.
class GradientOpacity_SliderHandle : public Gradient_SliderHandle {
    Q_OBJECT
public:
    explicit GradientOpacity_SliderHandle(QWidget* parent = nullptr);

    static double yOfAlpha(int alpha);

protected:
    int midpointAt(const QPoint& point) const override;
    int stopAt(const QPoint& point) const override;
    CoGradientPolyEngine::SliderHandle makeStop(const QPoint& point) const override;
    void dragStop(const QPoint& point, CoGradientPolyEngine::SliderHandle& stop) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace CoGradientPolyButtonPrivate
