/*
 * Runs a grain worker from an amount and a scale slider, and offers the worker's presets as menu
 * actions. Loading and choosing a preset both set the sliders silently through setSliders() and
 * then refresh the preview once, while a change by the user refreshes it through the slot. The
 * slider counts the scale in hundredths and the parameter map holds it as a factor, so the methods
 * convert between the two.
 */
#include "editor/basic/EditorPropertyFilmGrain.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/basic/FilterFilmGrainWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Stored maps are outside input: a number that is not finite reads as 0.
double finiteNumber(double v)
{
    // The test has to come before the clamp, which would pass a NaN through. Infinity becomes 0
    // and not the limit, and the limits fit an int, so the callers can convert the result.
    return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

int amountOf(const ActionProperty& property)
{
    // Rounds to the nearest whole number, unlike the scale below: 99.6 is 100.
    return qRound(finiteNumber(property.value(QStringLiteral("amount")).toDouble()));
}

// The scale as the slider's position, truncated: a stored 0.755 is 75.
int scalePositionOf(const ActionProperty& property)
{
    // Multiplied before the check, so that the limit applies to the very number that is turned
    // into an int.
    return int(std::floor(finiteNumber(property.value(QStringLiteral("scale")).toDouble() * 100)));
}

} // namespace

EditorPropertyFilmGrain::EditorPropertyFilmGrain(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_worker(new FilterFilmGrainWorker)
{
    setActionName(QStringLiteral("FilmGrain"));
    m_amount = makeBox(false, tr("amount"), contentFrame());
    // The values in braces lie between the two ends. The scale below runs from 50 to 200, that is
    // from 0.5 to 2.
    m_amount->setRange(0, {50, 100, 150}, 200);
    m_scale = makeBox(false, tr("scale"), contentFrame());
    m_scale->setRange(50, {75, 100, 150}, 200);
    for (CoSliderBox* box : {m_amount, m_scale}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyFilmGrain::onSliderBoxValueChanged);
    }
    addPageButtons();
    setMaskEnabled(true);
}

EditorPropertyFilmGrain::~EditorPropertyFilmGrain()
{
    // The processor holds the raw worker pointer during a run, so stopping comes before deleting.
    stopRuns();
    delete m_worker;
}

void EditorPropertyFilmGrain::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyFilmGrain::deactivate()
{
    // Lets go of the finished image before the base class leaves the page.
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyFilmGrain::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("FilmGrain"), QVariantMap());
    property.setText(tr("filter/filmgrain"));
    property[QStringLiteral("amount")] = m_amount->value();
    // Position 150 is stored as 1.5; scalePositionOf() turns it back into 150.
    property[QStringLiteral("scale")] = m_scale->value() / 100;
    return property;
}

void EditorPropertyFilmGrain::loadActionProperty()
{
    // The worker is reset and given the image size before its preset is read below, so the default
    // amount comes from a worker in that state. Stored parameters take the place of the preset.
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty())
        setSliders(amountOf(stored), scalePositionOf(stored));
    else
        setSliders(amountOf(m_worker->presetProperty()), 100);
    refreshPreview();
}

// Takes slider positions, so a scale factor of 0.75 must arrive as 75. Signals stay blocked until
// both are set, and the caller has to refresh the preview itself.
void EditorPropertyFilmGrain::setSliders(double amount, double scale)
{
    for (CoSliderBox* box : {m_amount, m_scale})
        box->blockSignals(true);
    m_amount->setValue(amount);
    m_scale->setValue(scale);
    for (CoSliderBox* box : {m_amount, m_scale})
        box->blockSignals(false);
}

void EditorPropertyFilmGrain::onSliderBoxValueChanged()
{
    refreshPreview();
}

void EditorPropertyFilmGrain::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyFilmGrain::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Passes m_resultImage along to take the result, which closing or a preview can then use.
    keepFinishedResult(result, filterResult, m_resultImage);
}

QList<QAction*> EditorPropertyFilmGrain::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        // A separator carries no level to compare, so it is left uncheckable.
        if (action->isSeparator())
            continue;
        const ActionProperty level = actionPropertyFromAction(action);
        action->setCheckable(true);
        // Both values must match: a level with amount 100 and scale 0.75 is checked at positions
        // 100 and 75, but not at 100 and 80. The slider values are truncated because they may hold
        // fractions.
        action->setChecked(amountOf(level) == int(m_amount->value()) &&
                           scalePositionOf(level) == int(m_scale->value()));
    }
    return actions;
}

void EditorPropertyFilmGrain::choosePreset(const QAction* action)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    // The scale is not truncated here, so a level of 0.755 asks for 75.5; presetMenuActions() cuts
    // both sides to 75 and still finds it.
    setSliders(amountOf(level), finiteNumber(level.value(QStringLiteral("scale")).toDouble()) * 100);
    refreshPreview();
}
