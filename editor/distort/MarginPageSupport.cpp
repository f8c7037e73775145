/*
 * Brings margin settings into range, turns them into a shift of the photo's centre, and moves the
 * area's objects by whatever that shift differs from the one they already carry.
 */
#include "editor/distort/MarginPageSupport.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/area/EditorArea.h"

#include <algorithm>
#include <cmath>

namespace MarginPage {

CoIconButton* rowIcon(QWidget* parent, const QString& name)
{
    auto* button = new CoIconButton(name, parent);
    button->setStateOption(2);
    button->setProperty("_style", QStringLiteral("minIcon"));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void setClamped(CoSliderBox* box, int limit)
{
    // Read before setRange can alter it: 80 under a limit of 50 becomes 50. The limit must not be
    // negative, as std::clamp needs ordered bounds.
    const double value = std::clamp(box->value(), 0.0, double(limit));
    box->setRange(0, limit);
    box->setValue(value);
}

int storedInt(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? qRound(std::clamp(v, -1.0e9, 1.0e9)) : 0;
}

QPoint objectShift(const QVariantMap& parameters, const QSize& size)
{
    if (parameters.value(QStringLiteral("inside")).toBool())
        return QPoint();
    return marginCentreShift(parameters, size.width(), size.height());
}

} // namespace MarginPage

void MarginObjectShift::moveTo(EditorArea* area, const QPoint& offset)
{
    // Going from (10, 0) to (25, 5) translates the objects by (15, 5), so repeated previews don't
    // add up.
    if (area && offset != m_offset) {
        if (EditorObjectControlItem* objects = area->objectItem())
            objects->translateObjects(offset - m_offset);
    }
    m_offset = offset;
}
