#pragma once

#include "tools/tabs/CutoutViewInput.h"

#include "common/graphics/GraphicsEvent.h"
#include "editor/core/ActionProperty.h"
#include "common/graphics/GraphicsObject.h"
#include "tools/tabs/CutoutMaskPair.h"

#include <QCursor>
#include <QImage>
#include <QPointer>

class FilterCutoutFloodfillWorker;
class FilterProcessor;
class GraphicsView;
class QGraphicsSceneMouseEvent;
class QWidget;

// The cut-out flood fill (magic eraser): a left click on the picture cuts away the pixels whose
// colour is close to the clicked one, from the click outwards or over the whole picture, on the
// filter controller's thread. The picture lies centred on the item's origin, one scene unit a
// pixel; the item tints what is cut. While entered it takes the view's input.
class CutoutFloodFillItem : public GraphicsObject, public GraphicsEvent {
    Q_OBJECT
public:
    explicit CutoutFloodFillItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~CutoutFloodFillItem() override;

    // A new picture starts a fresh mask pair and forgets the colours of the previous one.
    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    QRectF imageRect() const { return m_imageRect; }
    // The pair another cut-out tool hands over: Alpha8 masks of the picture's size.
    bool setMaskPair(const QImage& mask, const QImage& maskBlur);
    QImage mask() const { return m_masks.mask; }
    QImage maskBlur() const { return m_masks.maskBlur; }

    // 1 CIE 1976, 2 CIE 1994, 3 CIEDE2000, 4 CMC.
    void setType(int type);
    int type() const { return m_type; }
    void setTolerance(int tolerance);
    int tolerance() const { return m_tolerance; }
    void setFeathering(int feathering);
    int feathering() const { return m_feathering; }
    void setContiguous(bool on) { m_contiguous = on; }
    bool contiguous() const { return m_contiguous; }
    // The formula buttons, the tolerance and feathering sliders and the contiguous switch.
    QWidget* createOptionWidget(QWidget* parent);

    void enter();
    void leave();
    bool isEntered() const { return m_input.isTaken(); }
    bool isBusy() const { return m_pendingRequests > 0; }
    FilterProcessor* processor() const { return m_processor; }

    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;
    QRectF boundingRect() const override { return m_imageRect; }
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    void maskChanged();

private slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    // The view while it is whole; null once it is gone or being destroyed.
    GraphicsView* view() const;
    void click(const QPoint& point);

    // A guard, not a typed pointer: the scene may delete the item from inside the view's destructor.
    QPointer<QObject> m_viewGuard;
    FilterProcessor* m_processor = nullptr;
    FilterCutoutFloodfillWorker* m_worker = nullptr;
    int m_pendingRequests = 0;
    QImage m_image;
    QRectF m_imageRect;
    CutoutMaskPair m_masks;
    // Where the worker puts the blurred copy: the controller thread writes it while a run is out.
    QImage m_blurResult;
    int m_type = 1;
    int m_tolerance = 50;
    int m_feathering = 0;
    bool m_contiguous = true;
    CutoutViewInput m_input;
};
