/*
 * Reads and updates a zoom slider on behalf of a view. The slider holds the range, the fit zoom
 * and the current zoom; updateZoomLimits renews its range from the view and scene sizes, and
 * updateViewZoom then carries the result to the view. Null pointers are tolerated: the getters
 * answer 1.0 and the updates do nothing.
 */
#include "tools/batch/ToolTabZoom.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/ZoomSlider.h"

#include <QSignalBlocker>
#include <QtMath>

#include <cmath>

namespace ToolTabZoom {

double fitZoom(const ZoomSlider* slider)
{
    return slider ? slider->fitZoom() : 1.0;
}

double minimumZoom(const ZoomSlider* slider)
{
    return slider ? slider->minimumZoom() : 1.0;
}

double maximumZoom(const ZoomSlider* slider)
{
    return slider ? slider->maximumZoom() : 1.0;
}

double zoom(const ZoomSlider* slider)
{
    return slider ? slider->sliderZoom() : 1.0;
}

bool isAtFitZoom(double viewZoom, double fit)
{
    // The margin grows with the fit: at 2.0 it is 0.2, so 1.9 counts and 2.3 does not. The
    // comparison is strict, so a fit of 0 never matches.
    return fit * 0.1 > std::fabs(viewZoom - fit);
}

bool isViewAtFitZoom(const ZoomSlider* slider, const GraphicsView* view)
{
    return slider && view && isAtFitZoom(view->zoom(), slider->fitZoom());
}

void updateZoomLimits(ZoomSlider* slider, const QSize& viewSize, double devicePixelRatio, const QSize& sceneSize)
{
    if (!slider)
        return;
    slider->updateRange(viewSize, devicePixelRatio < 1.0 ? 1.0 : devicePixelRatio, sceneSize);
}

void updateZoomLimits(ZoomSlider* slider, GraphicsView* view)
{
    if (!slider || !view)
        return;
    const QSizeF scene = view->sceneRect().size();
    updateZoomLimits(slider, view->size(), view->devicePixelRatioF(),
                     QSize(qRound(scene.width()), qRound(scene.height())));
}

void setZoom(ZoomSlider* slider, double zoom)
{
    if (!slider)
        return;
    const double current = slider->sliderZoom();
    if (current == zoom && !std::isnan(zoom) && !std::isnan(current))
        return;
    // The slider still moves, but its valueChanged reaches nobody while the blocker lives.
    const QSignalBlocker blocker(slider);
    slider->setValue(zoom);
}

void updateViewZoom(ZoomSlider* slider, GraphicsView* view)
{
    if (!slider || !view)
        return;
    // Taken before the limits are renewed, since they may move the fit zoom away from the view's
    // present zoom.
    const bool fitted = isViewAtFitZoom(slider, view);
    updateZoomLimits(slider, view);
    // The range goes first, so that the zoom set next meets the new limits and not the old ones.
    view->setZoomRange(slider->minimumZoom(), slider->maximumZoom());
    view->setZoom(fitted ? slider->fitZoom() : slider->sliderZoom());
}

} // namespace ToolTabZoom
