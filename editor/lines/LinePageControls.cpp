/*
 * Supplies what pages with line controls share: the remembered fill, a fresh seed, a cleaned
 * centre point and ready-configured widgets. The fill is written and read under one key, so a
 * stored fill is what the next read returns. Type buttons are numbered from 0 as they are made,
 * and selecting by index relies on that, so the row must be built first.
 */
#include "editor/lines/LinePageControls.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/EditorPointSelectFrame.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateTime>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace LinePageControls {

namespace {

const QString FillKey = QStringLiteral("Editor/Filter.LinesBrush");

} // namespace

QString storedFill()
{
    // Until a fill has been stored the result is the empty default, which the caller has to
    // expect.
    return CoConfigStore::stringValue(FillKey, QString());
}

void storeFill(const CoBrush& fill)
{
    CoConfigStore::setValue(FillKey, fill.toString());
}

int newSeed()
{
    // The remainder fits a non-negative int, 0 to 2147483646. Two calls within the same
    // millisecond give the same seed.
    return int(QDateTime::currentMSecsSinceEpoch() % 2147483647LL);
}

QHBoxLayout* makeTypeButtons(QWidget* parent, int count, QButtonGroup* group)
{
    // The row has no parent yet, so the caller must add it to a layout or own it; the buttons
    // belong to the parent widget.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    group->setExclusive(true);
    for (int i = 0; i < count; ++i) {
        auto* button = new CoIconButton(parent);
        button->setCheckable(true);
        // Letters run from A for index 0, so more than 26 buttons would go past Z.
        button->setText(QString(QChar('A' + i)));
        group->addButton(button, i);
        row->addWidget(button);
    }
    return row;
}

void selectType(QButtonGroup* group, int index)
{
    // An index without a button leaves the selection as it is. Checking from code emits the toggle
    // signals but not clicked.
    if (QAbstractButton* button = group->button(index))
        button->setChecked(true);
}

CoSliderBox* addSlider(QBoxLayout* layout, QWidget* parent, const QString& label, double minimum, double centre,
                       double maximum)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(true);
    box->setRange(minimum, centre, maximum);
    layout->addWidget(box);
    return box;
}

CoBrushButton* makeFillButton(QWidget* parent)
{
    auto* button = new CoBrushButton(parent);
    button->setOpacityEnabled(true, 1);
    button->setOpacitySliderType(CoSlider::Bar);
    button->setTransparentEnabled(true);
    button->setTracking(true);
    return button;
}

QVariantMap safePointMap(const QVariant& stored)
{
    const QVariantMap map = stored.toMap();
    const QString key = QStringLiteral("centerpos");
    // An empty map tells the caller that no centre was stored, as distinct from a centre at 0, 0.
    if (!map.contains(key))
        return QVariantMap();
    const QPointF p = map.value(key).toPointF();
    // The finite test comes first because NaN would pass through the clamp. A stored point (1.4,
    // NaN) becomes (1, 0).
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QVariantMap{{key, QPointF(unit(p.x()), unit(p.y()))}};
}

EditorPointSelectFrame* makePointFrame(QWidget* parent)
{
    auto* frame = new EditorPointSelectFrame(parent);
    frame->setPointMode(0);
    frame->setContinuousUpdate(true);
    return frame;
}

} // namespace LinePageControls
