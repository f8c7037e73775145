#pragma once

#include "common/widgets/CoBrushItemButton.h"

#include <QImage>
#include <QPoint>
#include <QString>

// The small square button that chooses an SVG pattern of the pattern collection with its scale,
// offset (percent of the tile, -50..50) and rotation; its face shows the pattern tiled. A click
// opens a popup with the categorised pattern list and four sliders. patternChanged carries the
// pattern file; receivers read scale, offset and angle from the button.
class CoPatternButton : public CoBrushItemButton {
    Q_OBJECT
public:
    explicit CoPatternButton(QWidget* parent = nullptr);
    ~CoPatternButton() override;

    // The stored pattern, or the default pattern when it is empty or missing.
    QString pattern() const;
    QString storedPattern() const { return m_pattern; }
    void setPattern(const QString& path);
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    QPoint offset() const { return m_offset; }
    void setOffset(const QPoint& offset) { m_offset = offset; }
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; }
    bool tracking() const { return m_tracking; }
    void setTracking(bool on) { m_tracking = on; }
    QImage faceTile() const { return m_faceTile; }

signals:
    void patternChanged(QString pattern);

public slots:
    void drawContent(QPainter* painter, const QRectF& rect) override;
    void onButtonClicked();
    void onPatternChanged(QString pattern, double scale, QPoint offset, int angle);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateImage();

    QString m_pattern;
    QImage m_faceTile;
    double m_scale = 1.0;
    QPoint m_offset;
    int m_angle = 0;
    bool m_tracking = false;
};
