#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGradient>
#include <QString>

#include <vector>

class QPainter;

// The program's own horizontal slider, painted by itself and styled through properties.
// Optional intermediate stops make the scale piecewise linear: every pair of neighbouring
// stops gets an equal share of the groove, and dragging snaps to a stop it passes.
// Two looks: normal (thin groove, round handle) and bar (full-height bar with a narrow
// handle, title and unit drawn inside).
// Truncates toward zero like a C cast, but never outside int (NaN gives 0); slider positions and
// their spin boxes use it for values read from settings and scales.
int truncatedToInt(double v);

class CoSlider : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int handleWidth READ handleWidth WRITE setHandleWidth)
    Q_PROPERTY(QColor handleColor READ handleColor WRITE setHandleColor)
    Q_PROPERTY(QColor handleHoverColor READ handleHoverColor WRITE setHandleHoverColor)
    Q_PROPERTY(QColor handlePressedColor READ handlePressedColor WRITE setHandlePressedColor)
    Q_PROPERTY(QColor handleDisabledColor READ handleDisabledColor WRITE setHandleDisabledColor)
    Q_PROPERTY(int grooveHeight READ grooveHeight WRITE setGrooveHeight)
    Q_PROPERTY(QBrush grooveBackground READ grooveBackground WRITE setGrooveBackground)
    Q_PROPERTY(QBrush grooveBackgroundDisabled READ grooveBackgroundDisabled WRITE setGrooveBackgroundDisabled)
    Q_PROPERTY(QBrush grooveLowBackground READ grooveLowBackground WRITE setGrooveLowBackground)
    Q_PROPERTY(QBrush grooveHighBackground READ grooveHighBackground WRITE setGrooveHighBackground)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize)
    Q_PROPERTY(int textSpacing READ textSpacing WRITE setTextSpacing)
    Q_PROPERTY(QColor textLowColor READ textLowColor WRITE setTextLowColor)
    Q_PROPERTY(QColor textHighColor READ textHighColor WRITE setTextHighColor)
    Q_PROPERTY(QColor textDisabledColor READ textDisabledColor WRITE setTextDisabledColor)
public:
    enum SliderType { Normal = 0, Bar = 1 };
    Q_ENUM(SliderType)

    explicit CoSlider(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(100, 24); }

    // stops: the intermediate stops in ascending order, strictly between min and max.
    void setRange(int min, const std::vector<int>& stops, int max);
    void setRange(int min, int max);
    void setRange(int min, int stop, int max);

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // The value mapped to the linear groove scale.
    int position() const { return m_position; }
    const std::vector<int>& stops() const { return m_stops; }

    void setTracking(bool on) { m_tracking = on; }
    bool hasTracking() const { return m_tracking; }
    void setSliderType(int type);
    int sliderType() const { return m_sliderType; }
    void setLabel(const QString& text);
    QString label() const { return m_label; }
    void setSuffix(const QString& text);
    QString suffix() const { return m_suffix; }
    void setClippedTextToolTip(bool on) { m_clippedTextToolTip = on; }
    // Fraction of the range within which dragging snaps to a stop; 0 switches snapping off.
    void setSnapTolerance(double tolerance) { m_snapTolerance = tolerance; }
    double snapTolerance() const { return m_snapTolerance; }
    // The gradient is given in the unit square and stretched over the groove; the colours are
    // the label and suffix colours over it (transparent: the usual text colours).
    void setGrooveGradient(const QGradient& gradient, const QColor& labelColor, const QColor& suffixColor);
    // The label or suffix that did not fit at the last paint.
    QString clippedText() const { return m_clippedText; }
    bool isPressed() const { return m_pressed; }
    bool isHandleHovered() const { return m_handleHovered; }

    int valueToPosition(int value) const;
    int positionToValue(int position) const;
    // Horizontal centre of the handle for a groove position.
    double handleCenter(int position) const;

    int handleWidth() const { return m_handleWidth; }
    void setHandleWidth(int width);
    QColor handleColor() const { return m_handleColor; }
    void setHandleColor(const QColor& color);
    QColor handleHoverColor() const { return m_handleHoverColor; }
    void setHandleHoverColor(const QColor& color);
    QColor handlePressedColor() const { return m_handlePressedColor; }
    void setHandlePressedColor(const QColor& color);
    QColor handleDisabledColor() const { return m_handleDisabledColor; }
    void setHandleDisabledColor(const QColor& color);
    int grooveHeight() const { return m_grooveHeight; }
    void setGrooveHeight(int height);
    QBrush grooveBackground() const { return m_grooveBackground; }
    void setGrooveBackground(const QBrush& brush);
    QBrush grooveBackgroundDisabled() const { return m_grooveBackgroundDisabled; }
    void setGrooveBackgroundDisabled(const QBrush& brush);
    QBrush grooveLowBackground() const { return m_grooveLowBackground; }
    void setGrooveLowBackground(const QBrush& brush);
    QBrush grooveHighBackground() const { return m_grooveHighBackground; }
    void setGrooveHighBackground(const QBrush& brush);
    int textSize() const { return m_textSize; }
    void setTextSize(int size);
    int textSpacing() const { return m_textSpacing; }
    void setTextSpacing(int spacing);
    QColor textLowColor() const { return m_textLowColor; }
    void setTextLowColor(const QColor& color);
    QColor textHighColor() const { return m_textHighColor; }
    void setTextHighColor(const QColor& color);
    QColor textDisabledColor() const { return m_textDisabledColor; }
    void setTextDisabledColor(const QColor& color);

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(int value);

public slots:
    void setValue(int value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF grooveRect() const;
    double span() const;
    int origin() const;
    // Groove units per segment (integer division, as the stops are laid out); 0 when linear.
    int segmentSpan() const;
    int firstStopNear(int position, double tolerance) const;
    // Groove position of a pointer t pixels right of the origin, clamped to the bounds.
    int pointerToPosition(double t) const;
    bool onHandle(const QPointF& pos) const;
    void updateHandleHover(const QPointF& pos);
    void drawTexts(QPainter* painter);

    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    int m_position = 0;
    std::vector<int> m_stops = {0, 100};
    std::vector<double> m_ratios = {1.0};
    double m_snapTolerance = 0.05;
    int m_snappedStop = -1;
    int m_lastFreePosition = 0;
    QString m_label;
    QString m_suffix;
    bool m_tracking = true;
    bool m_clippedTextToolTip = false;
    QString m_clippedText;
    int m_sliderType = Normal;
    int m_handleWidth = 8;
    QColor m_handleColor = Qt::white;
    QColor m_handleHoverColor = Qt::red;
    QColor m_handlePressedColor = Qt::blue;
    QColor m_handleDisabledColor = Qt::gray;
    int m_grooveHeight = 2;
    QBrush m_grooveBackground = QBrush(Qt::red);
    QBrush m_grooveBackgroundDisabled = QBrush(Qt::gray);
    QBrush m_grooveLowBackground = QBrush(Qt::transparent);
    QBrush m_grooveHighBackground = QBrush(Qt::transparent);
    int m_textSize = 11;
    int m_textSpacing = 2;
    QColor m_textLowColor = Qt::black;
    QColor m_textHighColor = Qt::black;
    QColor m_textDisabledColor = Qt::black;
    QFont m_textFont;
    bool m_gradientGroove = false;
    QGradient m_grooveGradient;
    QColor m_gradientLabelColor;
    QColor m_gradientSuffixColor;
    bool m_pointerInside = false;
    bool m_pressed = false;
    bool m_handleHovered = false;
    double m_pressOffset = 0.0;
    int m_valueAtPress = 0;
    int m_pendingPosition = 0;
};
