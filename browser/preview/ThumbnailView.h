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
// successive requests settle before anything loads. A picture no longer asked for stops decoding
// at once, and none decodes while the pane is hidden: it loads when the pane shows again.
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
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onTimeout();
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onAnimationFinished();

private:
    void startLoad();
    void startFade();
    void dropPendingLoad();

    QString m_path;
    // The picture asked of the loader and not yet answered; empty when none is.
    QString m_pendingPath;
    // The picture m_image answers (empty when the pane was emptied or nothing came yet).
    QString m_shownPath;
    // Whether m_path is wanted: clear() keeps the path but empties the pane.
    bool m_wanted = false;
    // Hidden after being shown: requests wait for the pane to show again.
    bool m_hidden = false;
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
