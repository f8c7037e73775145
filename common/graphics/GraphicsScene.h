#pragma once

#include <QGraphicsScene>
#include <QImage>

class GraphicsEvent;

// The scene of every canvas: hands key and mouse input to the owner's hooks first, and lends its
// items one shared off-screen image for buffered painting.
class GraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit GraphicsScene(QObject* parent = nullptr);

    void setGraphicsEvent(GraphicsEvent* handler) { m_handler = handler; }
    GraphicsEvent* graphicsEvent() const { return m_handler; }

    // At least minimumSize; it only grows, and its contents are left over from earlier use.
    QImage& offScreenBuffer(const QSize& minimumSize);
    void releaseOffScreenBuffer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool hookKey(QKeyEvent* event);
    bool hookMouse(QGraphicsSceneMouseEvent* event);

    GraphicsEvent* m_handler = nullptr;
    QImage m_offScreenBuffer;
};
