#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "common/widgets/CoDialog.h"

#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QVariantMap>

class CoSliderBox;
class EditorObjectDistortionItem;
class EditorObjectItem;
class GraphicsView;
class QComboBox;
class QFrame;

// Distorts one editor object: a copy of it in a view of its own under the quad handles, the
// perspective presets with a strength popup, the rotation angle and, for text, the warp. Every
// change reaches the object and the copy at once; Cancel loads the properties saved at opening.
class EditorObjectDistortionDialog : public CoDialog, public GraphicsEvent {
    Q_OBJECT
public:
    EditorObjectDistortionDialog(EditorObjectItem* object, QWidget* parent);
    ~EditorObjectDistortionDialog() override;

    // The unit square plus strength times the offsets, and the offsets of a quad from it.
    static QPolygonF quadFromDiff(const QPolygonF& diff, double strength);
    static QPolygonF quadDiff(const QPolygonF& quad);
    // How strongly offsets show the first preset whose zero coordinates they share; 0.2 for
    // none or no offsets.
    static double presetStrength(const QPolygonF& diff);
    // A quad drawn in grey at the logical size for the given pixel ratio.
    static QPixmap presetIcon(const QPolygonF& quad, const QSize& size, double pixelRatio);

    GraphicsView* view() const { return m_view; }
    EditorObjectItem* copy() const { return m_copy; }
    EditorObjectDistortionItem* handles() const { return m_handles; }
    CoSliderBox* angleSlider() const { return m_angleSlider; }
    QFrame* warpFrame() const { return m_warpFrame; }
    QComboBox* warpList() const { return m_warpList; }
    QComboBox* orientationList() const { return m_orientationList; }
    CoSliderBox* amountSlider() const { return m_amountSlider; }
    CoSliderBox* optionSlider() const { return m_optionSlider; }

    void onViewZoomChanged(double zoom) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestChangeAngle(double angle);

public slots:
    int exec() override;
    void onRubberBandChanged();
    void onRubberBandItemRectChanged(QRectF rect);
    void onComboBoxChanged();
    void onPresetButtonClicked();
    void onSliderBoxChanged(double value);
    void onHelpButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeFilteredArea(int angle);
    void applyQuad(const QPolygonF& quad);
    void showWarpControls();

    GraphicsView* m_view = nullptr;
    EditorObjectItem* m_object = nullptr;
    EditorObjectItem* m_copy = nullptr;
    EditorObjectDistortionItem* m_handles = nullptr;
    CoSliderBox* m_angleSlider = nullptr;
    QFrame* m_warpFrame = nullptr;
    QComboBox* m_warpList = nullptr;
    QComboBox* m_orientationList = nullptr;
    CoSliderBox* m_amountSlider = nullptr;
    CoSliderBox* m_optionSlider = nullptr;
    QVariantMap m_savedProperties;
    int m_savedShadowMode = 0;
};
