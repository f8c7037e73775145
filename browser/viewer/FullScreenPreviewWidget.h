#pragma once

#include <QImage>
#include <QWidget>

class CoIconButton;
class FullScreenAnimator;
class GraphicsView;
class QFrame;
class GraphicsImageItem;
class ZoomSlider;

// One picture over the whole screen with panning, wheel zoom, a zoom bar that slides in at
// the bottom edge and a close button. It deletes itself when closed.
class FullScreenPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenPreviewWidget(QWidget* parent = nullptr);

    void showImage(const QImage& image);

    GraphicsView* view() const { return m_view; }
    ZoomSlider* zoomSlider() const { return m_slider; }
    FullScreenAnimator* animator() const { return m_animator; }
    QFrame* bottomBar() const { return m_bottom; }
    CoIconButton* closeButton() const { return m_close; }

public slots:
    void onZoomChanged(double zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateZoomRange();
    QRectF itemRect() const;

    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_item = nullptr;
    CoIconButton* m_close = nullptr;
    QFrame* m_bottom = nullptr;
    ZoomSlider* m_slider = nullptr;
    FullScreenAnimator* m_animator = nullptr;
};
