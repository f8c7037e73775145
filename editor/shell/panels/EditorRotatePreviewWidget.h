#pragma once

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <memory>

class ScaledImageCache;

// The rotate and straighten panels' preview: the latest rotated picture centred under a
// dashed grid through the widget's centre, turned by dragging around that centre.
class EditorRotatePreviewWidget : public QFrame {
    Q_OBJECT
public:
    EditorRotatePreviewWidget(bool rotateMode, QWidget* parent = nullptr);
    ~EditorRotatePreviewWidget() override;

    void setImageSize(const QSize& size) { m_imageSize = size; }
    QSize imageSize() const { return m_imageSize; }
    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    double angle() const { return m_angle; }
    bool rotateMode() const { return m_rotateMode; }
    // Where the picture is drawn inside the widget.
    QRect targetRect() const;

signals:
    void angleChanged(double angle);

public slots:
    // Only stores the angle: the picture changes with the next result.
    void setAngle(double angle) { m_angle = angle; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double limited(double angle) const;

    std::unique_ptr<ScaledImageCache> m_cache;
    bool m_rotateMode = true;
    QSize m_imageSize;
    QImage m_image;
    double m_angle = 0.0;
    bool m_dragging = false;
    QPoint m_lastPos;
    double m_baseAngle = 0.0;
};
