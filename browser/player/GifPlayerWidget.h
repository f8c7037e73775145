#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QMovie;
class QPropertyAnimation;

// Plays an animated GIF over a page: the picture grows out of a start rectangle into the
// middle of the view over a darkened background, runs, and shrinks back when stopped.
class GifPlayerWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor)
public:
    explicit GifPlayerWidget(QWidget* parent = nullptr);

    void setViewRect(const QRect& rect);
    QRect viewRect() const { return m_viewRect; }
    QRect currentRect() const { return m_currentRect; }
    QRect endRect() const { return m_endRect; }
    double factor() const { return m_factor; }
    void setFactor(double f);
    QMovie* movie() const { return m_movie; }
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
    void onMovieResized(QSize size);
    void onMovieUpdated(QRect rect);
    void onAnimationFinished();

private:
    bool movieValid() const;

    QMovie* m_movie = nullptr;
    QRect m_viewRect;
    QRect m_currentRect;
    QSize m_imageSize;
    QPropertyAnimation* m_zoom = nullptr;
    double m_factor = 0.0;
    QRect m_startRect;
    QRect m_endRect;
    QPointer<QWidget> m_previousFocus;
};
