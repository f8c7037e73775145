#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>

class BrushDrawEngine;

// The drawing brush's sample stroke: a gently waving line across the widget drawn with the
// tool's tip, spacing, strength and jitter at a fixed size and in the preview's own colour.
// Its own engine renders synchronously, so the sample is complete when a call returns, once the
// brush's tip files are decoded: those are decoded on a pool thread first (the sample follows
// from the event loop), since a tip of the user's may be a large picture.
class BrushPreviewWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
public:
    explicit BrushPreviewWidget(QWidget* parent = nullptr);
    ~BrushPreviewWidget() override;

    void renderPreview(const QVariantMap& map);
    void updateFromEngine(BrushDrawEngine* toolEngine);
    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor& color);
    // The definition's "preview-scale": radius and margins are 20 x scale pixels.
    void setPreviewScale(double scale);
    double previewScale() const { return m_scale; }

    const QImage& display() const { return m_display; }
    const QVariantMap& previewParameters() const { return m_params; }
    bool isLoading() const { return m_loading; }

signals:
    // True while the tip files are decoded: the page's busy ring.
    void busyChanged(bool busy);

public slots:
    void onRectUpdate(QRectF rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Starts decoding the tip files a sample needs unless they are kept; true when it did.
    bool loadTips(const QVariantMap& map);
    void drawSample(const QVariantMap& map);

    QImage m_background;
    QImage m_display;
    // Unset by the theme, the stroke would have no colour: a middle grey shows on dark and
    // light panels alike.
    QColor m_brushColor = QColor(0x8c, 0x92, 0x98);
    QVariantMap m_params;
    QRect m_contents;
    double m_scale = 1.0;
    BrushDrawEngine* m_engine = nullptr;
    bool m_shown = false;
    bool m_loading = false;
    quint64 m_loadGeneration = 0;
    QVariantMap m_waitingParams;
};
