/*
 * Joins a view, an image item and a point item into one widget that has a single signal,
 * changed(), for both a newly shown image and a moved point. A listener can therefore start its
 * first and its later previews from the same slot. Mode and stored map belong before setImage(),
 * because placing the image uses them up.
 */
#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/core/ActionProperty.h"

#include <QFrame>
#include <QImage>
#include <QVariantMap>

class EditorPointSelectItem;
class FilterProcessor;
class FilterScaleWorker;
class GraphicsImageItem;
class GraphicsView;

// A small preview, 150 px high, of a downscaled copy of the image with a point picker over it;
// distortion and line pages put it among their controls.
class EditorPointSelectFrame : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorPointSelectFrame(QWidget* parent = nullptr);
    ~EditorPointSelectFrame() override;

    void setImage(const QImage& image);
    void setPointMode(int mode);
    void setPointMap(const QVariantMap& map);
    QVariantMap pointMap() const;
    void setContinuousUpdate(bool on);
    void reset();

    // False from setImage() until the copy is on display, which may be after setImage() has
    // returned.
    bool isReady() const { return m_ready; }
    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }
    EditorPointSelectItem* item() const { return m_item; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void changed();

public slots:
    void onChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onProgressChanged(int progress);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showImage(const QImage& image);
    // With placePoints the points are set anew; without it they move only if the image rectangle
    // has changed.
    void fit(bool placePoints = false);

    QImage m_image;
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    EditorPointSelectItem* m_item = nullptr;
    FilterProcessor* m_processor = nullptr;
    FilterScaleWorker* m_scaleWorker = nullptr;
    // Runs requested but not yet reported finished; the destructor waits on this count before it
    // deletes the worker.
    int m_runsInFlight = 0;
    bool m_ready = false;
};
