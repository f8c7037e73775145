#pragma once

#include "common/pickers/CoBrush.h"

#include <QFrame>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

class CoBrushButton;
class CoIconButton;
class CoSliderBox;
class CollageGraphicsItem;
class CollageWidget;
class EditorObjectControlItem;
class GraphicsView;

// The top block of the Collage control frame: canvas size, spacing and margin in pixels or
// percent, corner roundness and background of the collage item.
class CollagePropFrame : public QFrame {
    Q_OBJECT
public:
    CollagePropFrame(CollageWidget* page, GraphicsView* view, CollageGraphicsItem* item, QWidget* parent = nullptr);
    ~CollagePropFrame() override;

    // The page's object layer: its objects follow a change of canvas size.
    void setObjectLayer(EditorObjectControlItem* layer) { m_objectLayer = layer; }

    bool loadProject(const QVariantMap& project, QVariant& objects);
    // What loadProject reads back: the template with its photos and the canvas settings.
    QVariantMap projectMap() const;
    void applyCanvasSize(const QSize& size);
    void updateSizeButton();
    void applyUnit();
    // The resolution given to a saved collage image, both axes.
    QSize lastUsedDpi() const { return QSize(m_lastUsedDpi, m_lastUsedDpi); }
    int lastUsedType() const { return m_lastUsedType; }

    CoIconButton* sizeButton() const { return m_sizeButton; }
    // Why a canvas of this size cannot be saved: a saved collage is a picture the program opens
    // again, so it holds at most the decode limit's pixels.
    static QString canvasLimitText(const QSize& size);
    CoIconButton* swapButton() const { return m_swapButton; }
    CoSliderBox* roundSlider() const { return m_roundSlider; }
    CoIconButton* unitSwitch() const { return m_unitSwitch; }
    CoSliderBox* spacingSlider() const { return m_spacingSlider; }
    CoSliderBox* marginSlider() const { return m_marginSlider; }
    CoBrushButton* brushButton() const { return m_brushButton; }

private slots:
    void onButtonClicked();
    void onSizeAccepted();
    void onSliderBoxChanged(double value);
    void onBrushChanged(CoBrush brush);
    void onSwapSize();
    void onToggleBreakSpacing();
    void onToggleNoisyPath();

private:
    QString unit() const;
    void showSizePopup();

    CollageWidget* m_page = nullptr;
    GraphicsView* m_view = nullptr;
    CollageGraphicsItem* m_item = nullptr;
    EditorObjectControlItem* m_objectLayer = nullptr;
    CoIconButton* m_sizeButton = nullptr;
    CoIconButton* m_swapButton = nullptr;
    CoSliderBox* m_roundSlider = nullptr;
    CoIconButton* m_unitSwitch = nullptr;
    CoSliderBox* m_spacingSlider = nullptr;
    CoSliderBox* m_marginSlider = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    int m_lastUsedType = 0;
    int m_lastUsedDpi = 300;
};
