#pragma once

#include "common/pickers/GradientPreset.h"

#include <QEvent>
#include <QFont>
#include <QWidget>

namespace CoGradientPolyButtonPrivate {

// The grid of preset swatches at the top of the gradient popup: 47 x 47 swatches, eight a
// row, a dashed separator after the last gradient of each file. Every choice, and with
// tracking every hover, is reported with gradientSelected; press and double-click are
// choices, other event types previews.
class ListWidget : public QWidget {
    Q_OBJECT
public:
    // An empty source lists copies of presets; otherwise the gradients of that ".grd" file.
    ListWidget(const QString& source, const CoGradientPolyEngine::GradientPresetList& presets, int editMode,
               QWidget* parent = nullptr);

    const QList<CoGradientPolyEngine::GradientItem>& items() const { return m_items; }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    int hoverIndex() const { return m_hover; }
    bool hasTracking() const { return m_tracking; }
    void setTracking(bool on) { m_tracking = on; }
    // The gradient being edited: what a press on the current preset or leaving the grid sends.
    void setCurrentStops(const CoGradientPolyEngine::vSliderHandle& color,
                         const CoGradientPolyEngine::vSliderHandle& opacity);
    CoGradientPolyEngine::vSliderHandle currentColorStops() const { return m_currentColor; }
    CoGradientPolyEngine::vSliderHandle currentOpacityStops() const { return m_currentOpacity; }
    QRect contentRect() const { return m_contentRect; }
    // Index of the first item whose cell holds the point, or -1.
    int itemAt(const QPoint& point) const;

    QSize sizeHint() const override;

signals:
    void gradientSelected(const CoGradientPolyEngine::vSliderHandle& color,
                          const CoGradientPolyEngine::vSliderHandle& opacity, QEvent::Type type);

public slots:
    void moveNext();
    void movePrevious();
    void removeCurrent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void renumber();
    void choose(const QPoint& point, QEvent::Type type, QMouseEvent* event);
    void emitItem(int index, QEvent::Type type);
    void emitCurrent(QEvent::Type type);
    QImage renderSwatch(const CoGradientPolyEngine::GradientItem& item) const;

    QFont m_font;
    QRect m_contentRect;
    int m_hover = -1;
    int m_current = -1;
    QList<CoGradientPolyEngine::GradientItem> m_items;
    bool m_tracking = false;
    CoGradientPolyEngine::vSliderHandle m_currentColor;
    CoGradientPolyEngine::vSliderHandle m_currentOpacity;
    int m_editMode = 0;
};

} // namespace CoGradientPolyButtonPrivate
