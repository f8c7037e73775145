/*
 * Feeds the HDR worker with a parameter map made from six sliders and two check boxes, and shows
 * the picture that comes back. A change of a control ends in onValueChanged, which packs the
 * current state with buildActionProperty and asks for a run; startProcessing puts the worker to it
 * and processFinished keeps the result for the apply button. loadActionProperty and
 * setPresetStrength change several controls with child signals blocked and then call
 * onValueChanged once. The formulas in buildActionProperty have their inverses in
 * loadActionProperty, so the two must change together.
 */
#include "editor/hdr/EditorPropertyLocalLaplacian.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>

#include <cmath>

namespace {

// Range and start value are left to the caller; the parent owns the box.
CoSliderBox* makeBox(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

// A stored number as a slider value: not finite reads as 0.
double storedNumber(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// The start values set here are repeated in loadActionProperty, and in part in setPresetStrength,
// so a new default has to go into each of them.
EditorPropertyLocalLaplacian::EditorPropertyLocalLaplacian(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    setActionName(QStringLiteral("LocalLaplacian"));
    const bool testing = isTestingMode();

    m_amount = makeBox(tr("amount"), contentFrame());
    m_amount->setRange(0, 100);
    m_amount->setValue(100);
    m_surrealistic = makeBox(tr("filter/surrealistic"), contentFrame());
    m_surrealistic->setRange(0, 50, 100);
    m_surrealistic->setValue(90);
    m_brightness = makeBox(tr("color/bright"), contentFrame());
    m_brightness->setRange(0, 50, 80);
    m_brightness->setValue(50);
    m_alpha = makeBox(tr("alpha"), contentFrame());
    m_alpha->setRange(0, {50, 100, 150}, 200);
    m_alpha->setValue(100);
    m_sigma = makeBox(tr("sigma"), contentFrame());
    m_sigma->setRange(1, 100);
    m_sigma->setValue(50);
    m_iteration = makeBox(tr("iteration"), contentFrame());
    m_iteration->setRange(5, 50, 100);
    m_iteration->setValue(10);
    CoSliderBox::alignSpinBoxWidths({m_amount, m_surrealistic, m_brightness, m_alpha, m_sigma, m_iteration});

    m_hdr = new QCheckBox(tr("filter/hdr"), contentFrame());
    m_hdr->setChecked(true);
    m_preserveColor = new QCheckBox(tr("filteroption/preservecolor"), contentFrame());
    m_preserveColor->setChecked(true);
    m_hdrButton = new CoIconButton(contentFrame());
    m_hdrButton->setText(tr("hdr"));
    m_detailButton = new CoIconButton(contentFrame());
    m_detailButton->setText(tr("filteroption/detail"));

    for (QWidget* w : std::initializer_list<QWidget*>{m_amount, m_surrealistic, m_brightness, m_alpha, m_sigma,
                                                      m_iteration, m_hdr, m_preserveColor, m_hdrButton,
                                                      m_detailButton})
        contentLayout()->addWidget(w);
    // The operator's own controls are for testing only; the hidden ones still send their values.
    for (QWidget* w : std::initializer_list<QWidget*>{m_amount, m_alpha, m_sigma, m_iteration, m_hdrButton,
                                                      m_detailButton})
        w->setVisible(testing);

    // Connected only after the start values are set, so that building the page does not call
    // onValueChanged while m_worker is still null.
    for (CoSliderBox* box : {m_amount, m_surrealistic, m_alpha, m_sigma, m_brightness, m_iteration})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLocalLaplacian::onValueChanged);
    for (QCheckBox* check : {m_hdr, m_preserveColor})
        connect(check, &QCheckBox::stateChanged, this, &EditorPropertyLocalLaplacian::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {m_hdrButton, m_detailButton, cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLocalLaplacian::onButtonClicked);

    // The worker gets no parent, so the destructor has to delete it.
    m_worker = new FilterHDRWorker;
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyLocalLaplacian::~EditorPropertyLocalLaplacian()
{
    // Runs were given a pointer to the worker, so they have to end before it is deleted.
    stopRuns();
    delete m_worker;
}

void EditorPropertyLocalLaplacian::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyLocalLaplacian::deactivate()
{
    // Picture and worker cache are let go while the page is not in use; activate() prepares the
    // preview source again.
    m_resultImage = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

// Preview and final run get the same map, as the flag is ignored. Percent values become fractions,
// and two of them are turned round, so a higher slider gives a smaller number: the start values
// surrealistic 90 and brightness 50 give beta 0.1 and gamma 0.5, while alpha 100 and sigma 50 give
// 1.0 and 0.5.
ActionProperty EditorPropertyLocalLaplacian::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("LocalLaplacian"), QVariantMap());
    property.setText(tr("filter/surrealistic"));
    property[QStringLiteral("type")] = 1;
    // The check box has no entry of its own: it travels as amount, and loadActionProperty takes
    // exactly 50 as checked.
    property[QStringLiteral("amount")] = m_hdr->isChecked() ? 50 : 0;
    property[QStringLiteral("radius")] = 100;
    property[QStringLiteral("vibrance")] = 50;
    property[QStringLiteral("brightness")] = 0;
    property[QStringLiteral("skintones")] = false;
    const QVariantMap tonemap{
        {QStringLiteral("type"), QStringLiteral("laplacian")},
        {QStringLiteral("amount"), m_amount->value()},
        {QStringLiteral("alpha"), m_alpha->value() / 100.0},
        {QStringLiteral("beta"), (100.0 - m_surrealistic->value()) / 100.0},
        {QStringLiteral("sigma"), m_sigma->value() / 100.0},
        {QStringLiteral("gamma"), (100.0 - m_brightness->value()) / 100.0},
        {QStringLiteral("iteration"), m_iteration->value()},
        {QStringLiteral("preserve_color"), m_preserveColor->isChecked()},
    };
    property[QStringLiteral("tonemap")] = tonemap;
    return property;
}

// Defaults come first, so an action without parameters, or without a tonemap map, leaves the
// operator's controls at their start values. Once a tonemap map is there, an entry it lacks is
// read as 0 or false, not as the default.
void EditorPropertyLocalLaplacian::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    blockChildSignals(this, true);
    m_amount->setValue(100);
    m_brightness->setValue(50);
    m_alpha->setValue(100);
    m_surrealistic->setValue(90);
    m_sigma->setValue(50);
    m_iteration->setValue(10);
    m_hdr->setChecked(true);
    m_preserveColor->setChecked(true);
    const ActionProperty property = actionProperty();
    if (!property.parameters().isEmpty()) {
        m_hdr->setChecked(property.value(QStringLiteral("amount")).toInt() == 50);
        const QVariantMap t = property.value(QStringLiteral("tonemap")).toMap();
        if (!t.isEmpty()) {
            // Stored values are outside input: the sliders keep them inside their ranges.
            m_amount->setValue(storedNumber(t.value(QStringLiteral("amount"))));
            // Undoes the reversal of buildActionProperty: gamma 0.5 gives 100 - 50 = 50, and beta
            // 0.1 below gives 100 - 10 = 90.
            m_brightness->setValue(100.0 - storedNumber(t.value(QStringLiteral("gamma"))) * 100.0);
            m_alpha->setValue(storedNumber(t.value(QStringLiteral("alpha"))) * 100.0);
            m_surrealistic->setValue(100.0 - storedNumber(t.value(QStringLiteral("beta"))) * 100.0);
            m_sigma->setValue(storedNumber(t.value(QStringLiteral("sigma"))) * 100.0);
            m_iteration->setValue(storedNumber(t.value(QStringLiteral("iteration"))));
            m_preserveColor->setChecked(t.value(QStringLiteral("preserve_color")).toBool());
        }
    }
    // Signals have to be on again before the user touches a control; the changes made meanwhile
    // are covered by the one call that follows.
    blockChildSignals(this, false);
    onValueChanged();
}

void EditorPropertyLocalLaplacian::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // No run of this page is cancelable, the final one included.
    processor()->process(m_worker, source, property, 0, 0, 100);
}

// The result code is not looked at: the picture that arrives is both kept and shown. A task is
// finished only while one is in progress.
void EditorPropertyLocalLaplacian::processFinished(const QImage& result, const ActionProperty&, int)
{
    m_resultImage = result;
    setPreviewImage(result);
    if (isProcessing())
        finishTask();
}

// Also called directly after a block of silent changes, so it reads the controls themselves and
// takes no value from the signal.
void EditorPropertyLocalLaplacian::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

// One slot serves four buttons, told apart by sender(). It has to be reached through a signal,
// since sender() is null in a direct call.
void EditorPropertyLocalLaplacian::onButtonClicked()
{
    QObject* button = sender();
    if (button == cancelButton())
        closePage();
    else if (button == applyButton())
        apply(m_resultImage);
    else if (button == m_detailButton)
        setPresetStrength(100);
    else if (button == m_hdrButton)
        setPresetStrength(0);
}

// Strength 100 becomes beta 0 and strength 0 becomes beta 1 in the map. Amount and the two check
// boxes stay as the user left them.
void EditorPropertyLocalLaplacian::setPresetStrength(int strength)
{
    blockChildSignals(this, true);
    m_brightness->setValue(50);
    m_alpha->setValue(100);
    m_surrealistic->setValue(strength);
    m_sigma->setValue(50);
    m_iteration->setValue(10);
    blockChildSignals(this, false);
    onValueChanged();
}
