/*
 * Turns the values of a few controls into an ActionProperty and hands it, with the source picture,
 * to a worker through the filter processor. A changed control, a loaded step and a refresh all end
 * in processImage() with a freshly built property. The outcome comes back in processFinished(),
 * which keeps the picture in m_result and captures the controls as the state a cancelled run
 * returns to. The button slot passes that same m_result on to closeOrApply().
 */
#include "editor/color/EditorPropertyDespeckle.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/color/FilterDespeckleWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double low, double high)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setRange(low, high);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

// Stored steps are outside input: a value that is no finite number reads as 0, and it is held
// in the control's range before it becomes an int.
int storedInt(const QVariant& value, int low, int high)
{
    // For a range of 1 to 30, a missing value fails the conversion, reads as 0 and ends as 1; 12.6
    // gives 13 and 500 gives 30. The finite check comes first because clamping would let a NaN
    // through.
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        number = 0;
    return qRound(std::clamp(number, double(low), double(high)));
}

} // namespace

EditorPropertyDespeckle::EditorPropertyDespeckle(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterDespeckleWorker)
    , m_holder(new WidgetStateHolder(this))
{
    setActionName(QStringLiteral("Despeckle"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_radius = addBox(layout, content, tr("radius") + QStringLiteral(" (px)"), 1, 30);
    // The opening values are set before the signals are connected further down, so building the
    // page starts no run through them.
    m_radius->setValue(3);
    m_black = addBox(layout, content, tr("filter/blacklevel"), 0, 255);
    m_black->setValue(0);
    m_white = addBox(layout, content, tr("filter/whitelevel"), 0, 255);
    m_white->setValue(255);
    m_adaptive = new QCheckBox(tr("filteroption/adaptive"), content);
    m_adaptive->setChecked(true);
    layout->addWidget(m_adaptive);
    // The levels and the adaptive window are tuning aids.
    const bool testing = isTestingMode();
    // Hidden controls still count: buildActionProperty() reads them in both modes, so their
    // opening or loaded values reach the worker.
    m_black->setVisible(testing);
    m_white->setVisible(testing);
    m_adaptive->setVisible(testing);
    for (CoSliderBox* box : {m_radius, m_black, m_white}) {
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDespeckle::onParameterChanged);
        // Each control that buildActionProperty() reads must also be given to the holder, or a
        // cancelled run would leave it at its new value.
        m_holder->addSliderBox(box);
    }
    connect(m_adaptive, &QCheckBox::stateChanged, this, &EditorPropertyDespeckle::onParameterChanged);
    m_holder->addButton(m_adaptive);
    CoSliderBox::alignSpinBoxWidths({m_radius, m_black, m_white});

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // The buttons exist only inside an editor.
    if (applyButton()) {
        // Both buttons share one slot, which tells them apart only by the sender.
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyDespeckle::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyDespeckle::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyDespeckle::~EditorPropertyDespeckle()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyDespeckle::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyDespeckle::deactivate()
{
    // Drops the picture, so previewResultImage() and resultImage() give a null image until another
    // run delivers one.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// The flag is ignored, so a preview and a final run get the same parameters. The keys must match
// those read in loadActionProperty().
ActionProperty EditorPropertyDespeckle::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Despeckle"), QVariantMap());
    property.setText(tr("filter/despeckle"));
    property[QStringLiteral("radius")] = m_radius->value();
    property[QStringLiteral("black")] = m_black->value();
    property[QStringLiteral("white")] = m_white->value();
    property[QStringLiteral("adaptive")] = m_adaptive->isChecked();
    return property;
}

void EditorPropertyDespeckle::loadActionProperty()
{
    // Setting four controls would otherwise start a run for each change; the single run at the end
    // replaces them.
    blockChildSignals(this, true);
    // Values left from earlier use of the page are overwritten first, so these defaults stand when
    // there is no stored step.
    m_radius->setValue(3);
    m_black->setValue(0);
    m_white->setValue(255);
    m_adaptive->setChecked(true);
    m_holder->commit();
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        m_radius->setValue(storedInt(saved.value(QStringLiteral("radius")), 1, 30));
        m_black->setValue(storedInt(saved.value(QStringLiteral("black")), 0, 255));
        m_white->setValue(storedInt(saved.value(QStringLiteral("white")), 0, 255));
        m_adaptive->setChecked(saved.value(QStringLiteral("adaptive")).toBool());
    }
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyDespeckle::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyDespeckle::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    if (cancelable)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertyDespeckle::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    if (filterResult == 1) {
        // Cancelling before any run finished leaves nothing to show: the page goes.
        if (m_holder->captureCount() == 0)
            closePage();
        // This also runs after closePage(), so the page object must still exist then. m_result is
        // left alone on a cancel and stays the last finished picture.
        m_holder->restore();
    } else if (!result.isNull()) {
        // A failed run hands back no picture; the last preview stays.
        m_holder->capture();
        m_result = result;
        setPreviewImage(result);
    }
    // Reached after a cancelled, failed or finished run alike, so none of them leaves the task
    // open.
    if (isProcessing())
        finishTask();
}

void EditorPropertyDespeckle::onParameterChanged()
{
    refreshPreview();
}

void EditorPropertyDespeckle::onButtonClicked()
{
    // sender() is null when the slot is called directly instead of through a signal, and m_result
    // is null while no run has delivered a picture.
    closeOrApply(sender(), m_result);
}
