#pragma once

#include <QSize>

class GraphicsView;
class ZoomSlider;

// The zoom operations every tool-tab bottom bar offers over its zoom slider, so a page keeps its
// view and the slider in step without the slider feeding the view's own changes back.
namespace ToolTabZoom {

double fitZoom(const ZoomSlider* slider);
double minimumZoom(const ZoomSlider* slider);
double maximumZoom(const ZoomSlider* slider);
double zoom(const ZoomSlider* slider);
// Within a tenth of the fit zoom counts as fitted.
bool isViewAtFitZoom(const ZoomSlider* slider, const GraphicsView* view);
bool isAtFitZoom(double viewZoom, double fit);
void updateZoomLimits(ZoomSlider* slider, GraphicsView* view);
// A ratio below 1 counts as 1.
void updateZoomLimits(ZoomSlider* slider, const QSize& viewSize, double devicePixelRatio, const QSize& sceneSize);
// Moves the slider with its signals blocked; the same value changes nothing.
void setZoom(ZoomSlider* slider, double zoom);
// The pages' pattern after a change of view or content size: a fitted view stays fitted, any
// other keeps the slider's zoom, within the new limits.
void updateViewZoom(ZoomSlider* slider, GraphicsView* view);

} // namespace ToolTabZoom
