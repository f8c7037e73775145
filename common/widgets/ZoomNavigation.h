/*
 * Splits the overlay in two: ZoomNavigation keeps the image, the scale and the clip and handles
 * the mouse, while ZoomNavigation_Widget just paints pixmaps and a clip already converted to its
 * own pixels. An owner supplies content through setImage or renderScene, listens to clipChanged
 * and answers with setClipRect.
 */
#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QRectF>

class CoIconButton;
class QGraphicsScene;
class QPropertyAnimation;

// Paints the navigator's miniature, dimmed outside the visible part.
class ZoomNavigation_Widget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity)
public:
    explicit ZoomNavigation_Widget(QWidget* parent = nullptr);

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);
    void setPixmaps(const QPixmap& pixmap, const QPixmap& dimmed, const QSizeF& contentSize);
    void setClip(const QRectF& clip);
    QRectF clip() const { return m_clip; }
    void setHoverFrame(bool on);
    bool hoverFrame() const { return m_hoverFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QPixmap m_dimmedPixmap;
    // Size of the miniature in widget pixels; it may be fractional.
    QSizeF m_contentSize;
    // In widget pixels, at least 1 x 1 after setClip.
    QRectF m_clip;
    // Matches the value the fade ends on when the mouse leaves.
    float m_opacity = 0.5f;
    bool m_hoverFrame = false;
};

// Small overlay in a corner of a zoomable view: the whole content in miniature, the visible part
// marked, and that mark dragged to scroll. The owner wires it to its view.
class ZoomNavigation : public QFrame {
    Q_OBJECT
public:
    explicit ZoomNavigation(QWidget* parent = nullptr);

    void moveTo(int x, int y);
    void setAlignment(int alignment);
    int alignment() const { return m_alignment; }
    void setNavigatorSize(const QSize& size);
    QSize navigatorSize() const { return m_navigatorSize; }
    QSize sizeHint() const override { return m_navigatorSize; }
    QSize thumbnailPixelSize() const;
    // Both rectangles use the same content coordinates; the clip is then stored relative to
    // contentRect's corner.
    void setImage(const QRectF& contentRect, const QRectF& clip, const QImage& image);
    void renderScene(QGraphicsScene* scene, const QRectF& clip, bool smooth);

    QImage image() const { return m_image; }
    double scale() const { return m_scale; }
    // Relative to the content's top-left corner, unlike the rectangle clipChanged sends.
    QRectF clip() const { return m_clip; }
    QSizeF contentSize() const { return m_contentSize; }
    ZoomNavigation_Widget* pictureWidget() const { return m_pictureWidget; }
    CoIconButton* toggleButton() const { return m_toggleButton; }

signals:
    void dragStarted();
    void dragFinished();
    // Sent during a drag in full content coordinates, without limiting the rectangle to the
    // content.
    void clipChanged(QRectF clipRect);

public slots:
    // Emits nothing, so connecting it to the view's scrolling makes no loop.
    void setClipRect(QRectF clipRect);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void onButtonClicked();

private:
    void relayout();
    QRectF widgetClip() const;
    QRectF hitRect() const;
    void animateOpacity(float from, float to);

    QImage m_image;
    // Navigator pixels per content unit, taken from the widths; 1.0 when the content has no width.
    double m_scale = 1.0;
    QRectF m_contentRect;
    QSizeF m_contentSize;
    QRectF m_clip;
    bool m_dragging = false;
    // m_clip as it was at the press; meaningful while m_dragging is true.
    QRectF m_dragStartClip;
    QPoint m_pressPos;
    bool m_hovering = false;
    ZoomNavigation_Widget* m_pictureWidget = nullptr;
    QWidget* m_buttonHolder = nullptr;
    CoIconButton* m_toggleButton = nullptr;
    // Includes the one-pixel border on each side.
    QSize m_navigatorSize = QSize(102, 102);
    // Where the aligned corner of the frame goes, in parent coordinates.
    QPoint m_anchor;
    int m_alignment = Qt::AlignRight | Qt::AlignBottom;
    bool m_anchored = false;
    QPropertyAnimation* m_opacityAnimation = nullptr;
};
