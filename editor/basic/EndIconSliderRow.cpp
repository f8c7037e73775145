/*
 * Small factories from which a page puts together one slider row; no signals are connected here,
 * so that is left to the caller.
 */
#include "editor/basic/EndIconSliderRow.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QHBoxLayout>

namespace EndIconSliderRow {

CoIconButton* endIcon(const QString& name, QWidget* parent)
{
    auto* icon = new CoIconButton(name, parent);
    icon->setProperty("_style", QStringLiteral("minIcon"));
    return icon;
}

CoSliderBox* centredSlider(const QString& label, int limit, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(-limit, 0, limit);
    box->setValue(0);
    box->setTracking(false);
    return box;
}

QHBoxLayout* row(CoIconButton* low, CoSliderBox* box, CoIconButton* high)
{
    // The layout is created without a parent, so the caller has to install it. Only the slider has
    // a stretch factor, so it takes the spare width.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(low);
    row->addWidget(box, 1);
    row->addWidget(high);
    return row;
}

} // namespace EndIconSliderRow
