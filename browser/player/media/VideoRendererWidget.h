#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class VideoFilter;
struct MediaStatistics;

// The player's video output: paints the last frame the player rendered, turned by the
// orientation and fitted by the aspect-ratio mode, then the installed filters over it.
class VideoRendererWidget : public QWidget {
    Q_OBJECT
public:
    enum AspectRatioMode { RendererAspectRatio = 0, VideoAspectRatio = 1 };

    explicit VideoRendererWidget(QWidget* parent = nullptr);

    void setFrame(const QImage& frame);
    QImage frame() const { return m_frame; }
    QSize videoFrameSize() const { return m_frame.size(); }
    double sourceAspectRatio() const;
    QSize rendererSize() const { return size(); }
    void resizeRenderer(const QSize& s) { resize(s); }

    int orientation() const { return m_orientation; }
    void setOrientation(int degrees);
    int outAspectRatioMode() const { return m_aspectMode; }
    void setOutAspectRatioMode(int mode);
    void setRegionOfInterest(const QRectF& roi) { m_roi = roi; }
    QRectF regionOfInterest() const { return m_roi; }

    // Renderer-side colour adjustment: this output paints with QPainter and cannot apply it.
    bool setBrightness(qreal) { return false; }
    bool setContrast(qreal) { return false; }
    bool setHue(qreal) { return false; }
    bool setSaturation(qreal) { return false; }

    void addFilter(VideoFilter* filter);
    void setStatistics(const MediaStatistics* statistics) { m_statistics = statistics; }
    // Where the frame is painted within the widget.
    QRect videoRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    int m_orientation = 0;
    int m_aspectMode = VideoAspectRatio;
    QRectF m_roi;
    QList<QPointer<VideoFilter>> m_filters;
    const MediaStatistics* m_statistics = nullptr;
};
