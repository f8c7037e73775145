#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

class GifFrameDecoder;
class QPropertyAnimation;
class QTimer;

// Plays an animated GIF over a page: the picture grows out of a start rectangle into the
// middle of the view over a darkened background, runs, and shrinks back when stopped. Its
// frames come from the picture reader's frame reader, decoded ahead on a thread of their own: a
// file the reader refuses is never decoded, and the rectangle stays white. A frame not ready
// when its time comes is shown as soon as it is.
class GifPlayerWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor)
public:
    explicit GifPlayerWidget(QWidget* parent = nullptr);
    ~GifPlayerWidget() override;

    void setViewRect(const QRect& rect);
    QRect viewRect() const { return m_viewRect; }
    QRect currentRect() const { return m_currentRect; }
    QRect endRect() const { return m_endRect; }
    double factor() const { return m_factor; }
    void setFactor(double f);
    // The frames of the file being played; 0 when none is, or the reader refused it.
    int frameCount() const;
    // Whether the frames run (after the zoom into the view, when there is more than one).
    bool isRunning() const;
    // The frame shown; null when there is none.
    QImage currentFrame() const { return m_frame; }
    bool isZooming() const;

    // The fitted rectangle of an image size in a view: never enlarged, at most 90 % of the view.
    static QRect fitRect(const QRect& view, const QSize& imageSize);

public slots:
    void startPlay(QString path, QSize imageSize, QRect startRect);
    void stopPlay();

signals:
    void started();
    void stopped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void showNextFrame();
    void onFrameReady();
    void onAnimationFinished();

private:
    void closeFrames();
    void runFrames();

    GifFrameDecoder* m_decoder = nullptr;
    QImage m_frame;
    int m_frameIndex = -1;
    int m_frameDelay = 0;
    // The zoom into the view is over: frames run.
    bool m_playing = false;
    // The shown frame's time is up and the next was not ready.
    bool m_waitingForFrame = false;
    QTimer* m_frameTimer = nullptr;
    QRect m_viewRect;
    QRect m_currentRect;
    QSize m_imageSize;
    QPropertyAnimation* m_zoom = nullptr;
    double m_factor = 0.0;
    QRect m_startRect;
    QRect m_endRect;
    QPointer<QWidget> m_previousFocus;
};
