/*
 * Shifts the photo by X and Y and keeps the last finished image for applying. A changed control
 * requests a preview; refreshPreview() passes the photo and the current parameters to
 * processImage(), startProcessing() gives them to the worker, and processFinished() stores what
 * comes back. Each axis has a pixel and a percent slider, and the unit switch decides which pair
 * is shown and read. Apply is enabled or disabled as a side effect of building the parameters.
 */
#include "editor/distort/EditorPropertyOffset.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/FilterOffsetWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* makeSlider(QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

// A stored value as the slider's integer; what is no number reads as 0.
int toInt(const QVariant& value)
{
    // The clamp has to come before the rounding, since a double beyond the int range cannot be
    // converted: 1e12 ends as 1000000000. NaN would pass through the clamp unchanged, hence the
    // test for a finite value.
    const double v = value.toDouble();
    return std::isfinite(v) ? qRound(std::clamp(v, -1.0e9, 1.0e9)) : 0;
}

// Takes the limits from the slider itself, so its range must be set first. With a range of -50 to
// 50, a recorded 80 becomes 50.
void setWithin(CoSliderBox* box, int value)
{
    box->setValue(std::clamp(double(value), box->minimum(), box->maximum()));
}

} // namespace

EditorPropertyOffset::EditorPropertyOffset(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterOffsetWorker)
{
    setActionName(QStringLiteral("Offset"));
    QWidget* content = contentFrame();

    m_unit = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"), content);
    m_unit->setCheckable(true);
    m_unit->setChecked(true);
    m_unit->setProperty("_style", QStringLiteral("minIcon"));
    contentLayout()->addWidget(m_unit, 0, Qt::AlignRight);

    // The labels are the axis names themselves, the same in every language.
    m_xPixel = makeSlider(content, QStringLiteral("X (px)"));
    m_xPercent = makeSlider(content, QStringLiteral("X (%)"));
    m_yPixel = makeSlider(content, QStringLiteral("Y (px)"));
    m_yPercent = makeSlider(content, QStringLiteral("Y (%)"));
    // Half the size either way is enough because the photo wraps around: a shift of 70% would look
    // the same as one of -30%.
    m_xPercent->setRange(-50, 0, 50);
    m_yPercent->setRange(-50, 0, 50);
    for (CoSliderBox* box : {m_xPixel, m_xPercent, m_yPixel, m_yPercent}) {
        box->setValue(0);
        contentLayout()->addWidget(box);
    }

    addCompareButton(1);
    addCancelButton();
    addApplyButton();

    connect(m_unit, &QAbstractButton::clicked, this, &EditorPropertyOffset::onValueChanged);
    for (CoSliderBox* box : {m_xPixel, m_xPercent, m_yPixel, m_yPercent})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyOffset::onValueChanged);
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyOffset::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyOffset::onButtonClicked);
    }
    updateUnitVisibility();
}

EditorPropertyOffset::~EditorPropertyOffset()
{
    // A run still in flight writes through the worker.
    stopRuns();
    delete m_worker;
}

void EditorPropertyOffset::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyOffset::deactivate()
{
    // Lets go of the full-size image; previewResultImage() returns a null image from here on.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyOffset::buildActionProperty(bool)
{
    // Only the pair of the current unit is read. Switching units converts nothing, so the hidden
    // pair keeps its own values until it is shown again.
    const bool percent = m_unit->isChecked();
    ActionProperty property(QStringLiteral("Offset"), QVariantMap());
    property.setText(tr("filter/offset"));
    property[QStringLiteral("offsetPercent")] = percent;
    property[QStringLiteral("X")] = (percent ? m_xPercent : m_xPixel)->value();
    property[QStringLiteral("Y")] = (percent ? m_yPercent : m_yPixel)->value();
    updateApplyEnabled(property.parameters());
    return property;
}

void EditorPropertyOffset::updateApplyEnabled(const QVariantMap& parameters)
{
    if (!applyButton())
        return;
    // A shift of 0 by 0 changes nothing, so there is nothing to apply. With the history flag set
    // the button stays on, so that a recorded shift can also be set back to zero.
    const bool moves = int(parameters.value(QStringLiteral("X")).toDouble()) != 0
                       || int(parameters.value(QStringLiteral("Y")).toDouble()) != 0;
    applyButton()->setEnabled(moves || historyFlag());
}

void EditorPropertyOffset::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Nothing to preview; the task must not stay open.
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorPropertyOffset::loadActionProperty()
{
    const QSize size = sourceImageSize();
    // Rounds up for odd sizes: a width of 101 gives 51, one of 100 gives 50. The lower bound of 0
    // keeps the range valid when there is no photo.
    const int xLimit = std::max(0, (size.width() + 1) / 2);
    const int yLimit = std::max(0, (size.height() + 1) / 2);
    blockChildSignals(this, true);
    // Zero lies within each range, so the sliders are reset before the pixel ranges change to fit
    // the new photo.
    for (CoSliderBox* box : {m_xPixel, m_xPercent, m_yPixel, m_yPercent})
        box->setValue(0);
    m_xPixel->setRange(-xLimit, 0, xLimit);
    m_yPixel->setRange(-yLimit, 0, yLimit);
    const QVariantMap parameters = actionProperty().parameters();
    if (!parameters.isEmpty()) {
        const bool percent = parameters.value(QStringLiteral("offsetPercent")).toBool();
        m_unit->setChecked(percent);
        // Only the pair of the recorded unit gets the values; the other pair stays at 0.
        setWithin(percent ? m_xPercent : m_xPixel, toInt(parameters.value(QStringLiteral("X"))));
        setWithin(percent ? m_yPercent : m_yPixel, toInt(parameters.value(QStringLiteral("Y"))));
    }
    blockChildSignals(this, false);

    // Called for its side effect: the signals were blocked above, so the Apply button is brought
    // up to date here. The returned property is not needed.
    buildActionProperty(false);
    updateUnitVisibility();
    requestPreview();
}

void EditorPropertyOffset::updateUnitVisibility()
{
    const bool percent = m_unit->isChecked();
    m_xPixel->setVisible(!percent);
    m_yPixel->setVisible(!percent);
    m_xPercent->setVisible(percent);
    m_yPercent->setVisible(percent);
}

void EditorPropertyOffset::onValueChanged()
{
    blockChildSignals(this, true);
    if (sender() == m_unit)
        updateUnitVisibility();
    blockChildSignals(this, false);
    requestPreview();
}

void EditorPropertyOffset::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyOffset::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Only a filter result of 0 with an image counts as success. Otherwise the earlier result and
    // preview stay in place.
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    // Also done after a failed run, because onButtonClicked() ignores clicks for as long as the
    // page is processing.
    if (isProcessing())
        finishTask();
}

void EditorPropertyOffset::onButtonClicked()
{
    // While a run is under way, m_result still belongs to earlier slider values.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_result);
}
