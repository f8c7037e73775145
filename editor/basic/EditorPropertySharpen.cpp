/*
 * Turns three sliders into a sharpening action and previews it through a filter worker. Loading,
 * choosing a preset and moving a slider all end in refreshPreview(); the sliders are read back by
 * buildActionProperty() and the run is started by startProcessing(). Bulk changes block the slider
 * signals first, so one change of level asks for one preview. The page owns the worker, and runs
 * must be stopped before it is deleted.
 */
#include "editor/basic/EditorPropertySharpen.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Radii compare in whole tenths, truncated: 2.96 shows the level of 2.9. The levels carry
// their radius as a float (3.3 is 3.2999999...), so a hair more than that is let through.
int tenths(double radius)
{
    // 2.96 gives 29.6 and so 29, equal to 2.9. A float 3.3 widens to about 3.29999995, gives
    // 32.9999995, and the added 0.001 lifts it over 33 before floor; without it the result would
    // be 32 and the level would not match a slider at 3.3.
    return int(std::floor(radius * 10 + 1e-3));
}

} // namespace

EditorPropertySharpen::EditorPropertySharpen(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_worker(new FilterSharpenWorker)
{
    setActionName(QStringLiteral("Sharpen"));
    m_radius = makeBox(true, tr("radius") + QStringLiteral(" (px)"), contentFrame());
    m_radius->setDecimals(1);
    // The three arguments are minimum, a stop in between and maximum, so 8 is not the upper limit:
    // radii run up to 100.
    m_radius->setRange(0.1, 8, 100);
    m_threshold = makeBox(false, tr("threshold"), contentFrame());
    m_threshold->setRange(0, 128);
    m_amount = makeBox(false, tr("amount") + QStringLiteral(" (%)"), contentFrame());
    m_amount->setRange(10, 200);
    for (CoSliderBox* box : {m_radius, m_threshold, m_amount}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertySharpen::onSliderBoxValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_radius, m_threshold, m_amount});

    addPageButtons();
    setMaskEnabled(true, 0);
}

EditorPropertySharpen::~EditorPropertySharpen()
{
    // The processor was handed the bare worker pointer, so runs have to end before the worker is
    // deleted.
    stopRuns();
    delete m_worker;
}

void EditorPropertySharpen::activate()
{
    EditorPropertyWidget::activate();
    // False asks for no screen-sized copy. The radius is in pixels, and on a reduced picture the
    // same number would cover a larger part of the photo.
    preparePreviewSource(false);
}

void EditorPropertySharpen::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertySharpen::buildActionProperty(bool)
{
    // Named after the action, as every page's property is (the base fills the rest when it commits).
    ActionProperty property(QStringLiteral("Sharpen"), QVariantMap());
    property.setText(tr("filter/sharpen"));
    // Stored as a float, so a radius of 3.3 reads back slightly low; tenths() allows for that.
    property[QStringLiteral("radius")] = float(m_radius->value());
    // Converting a negative double to uint is undefined, so the value is raised to 0 first. The
    // fraction is dropped: 12.7 is stored as 12.
    property[QStringLiteral("threshold")] = uint(std::max(0.0, m_threshold->value()));
    property[QStringLiteral("amount")] = uint(std::max(0.0, m_amount->value()));
    return property;
}

void EditorPropertySharpen::loadActionProperty()
{
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    ActionProperty property = actionProperty();
    // An empty map means no settings are stored for this page, and the worker's preset takes their
    // place. The worker has been reset and told the photo size before it is asked.
    if (property.parameters().isEmpty())
        property = m_worker->presetProperty();
    // With signals blocked, the three setValue() calls don't reach onSliderBoxValueChanged() with
    // a mix of old and new values; the single refresh comes after unblocking.
    blockChildSignals(this, true);
    m_radius->setValue(property.value(QStringLiteral("radius")).toDouble());
    m_threshold->setValue(property.value(QStringLiteral("threshold")).toInt());
    m_amount->setValue(property.value(QStringLiteral("amount")).toInt());
    blockChildSignals(this, false);
    refreshPreview();
}

void EditorPropertySharpen::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertySharpen::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

QList<QAction*> EditorPropertySharpen::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        // Separators carry no level to compare and must not become checkable.
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        action->setChecked(levelMatches(actionPropertyFromAction(action), m_radius->value(), m_threshold->value(),
                                        m_amount->value()));
    }
    return actions;
}

bool EditorPropertySharpen::levelMatches(const ActionProperty& level, double radius, double threshold, double amount)
{
    // Threshold and amount drop their fraction just as buildActionProperty() does, so a slider at
    // 4.7 matches a level of 4. All three values must agree for the menu entry to be ticked.
    return tenths(level.value(QStringLiteral("radius")).toDouble()) == tenths(radius) &&
           level.value(QStringLiteral("threshold")).toInt() == int(threshold) &&
           level.value(QStringLiteral("amount")).toInt() == int(amount);
}

void EditorPropertySharpen::choosePreset(const QAction* action)
{
    // A null action means there is no choice to take over, and the sliders and preview stay as
    // they are.
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    for (CoSliderBox* box : {m_radius, m_threshold, m_amount})
        box->blockSignals(true);
    m_radius->setValue(level.value(QStringLiteral("radius")).toDouble());
    m_threshold->setValue(level.value(QStringLiteral("threshold")).toInt());
    m_amount->setValue(level.value(QStringLiteral("amount")).toInt());
    for (CoSliderBox* box : {m_radius, m_threshold, m_amount})
        box->blockSignals(false);
    refreshPreview();
}

void EditorPropertySharpen::onSliderBoxValueChanged()
{
    refreshPreview();
}
