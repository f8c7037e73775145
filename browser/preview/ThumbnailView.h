#pragma once

#include "image/Image.h"

#include <QSize>
#include <QWidget>

class CoWaitingWidget;
class QPropertyAnimation;
class QTimer;
class ThumbnailHandler;
namespace IMG {
class Loader;
}

// The preview pane: one picture scaled down to fit, cross-fading from the previous one; quick
// successive requests settle before anything loads.
class ThumbnailView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity)
public:
    explicit ThumbnailView(QWidget* parent = nullptr);
    ~ThumbnailView() override;

    void setPath(const QString& path);
    QString path() const { return m_path; }
    float opacity() const { return float(m_opacity); }
    void setOpacity(float opacity);
    IMG::Image image() const { return m_image; }
    // Where a picture of imageSize is drawn in the pane; empty when nothing is drawn.
    QRect targetRect(const QSize& imageSize) const;
    void setRequestInterval(int ms);

public slots:
    void clear();

signals:
    void loaded(QString path, IMG::Image image);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onTimeout();
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onAnimationFinished();

private:
    void startLoad();
    void startFade();

    QString m_path;
    IMG::Image m_image;
    IMG::Image m_previousImage;
    QSize m_imageSize;
    double m_opacity = 0.0;
    double m_previousOpacity = 1.0;
    int m_requestInterval = 500;
    qint64 m_lastRequestTime = 0;
    QSize m_requestSize = QSize(512, 512);
    QTimer* m_requestTimer;
    IMG::Loader* m_loader;
    ThumbnailHandler* m_handler;
    CoWaitingWidget* m_waitingWidget;
    QPropertyAnimation* m_animation;
};
