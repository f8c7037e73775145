/*
 * Builds an ActionProperty from a noise type, a single-channel switch and an amount, and processes
 * the source image with it whenever one of them changes. The type is one number throughout: the
 * index into the key table and the button array, the id in the button group and the stored value.
 * Loading restores a saved action with its numbers checked first, then starts a single run.
 * Finished images end up in m_result, which the buttons apply.
 */
#include "editor/color/EditorPropertyNoise.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterNoiseWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The order is part of the stored format: a saved "type" is an index into this list, so reordering
// the entries would change the meaning of saved actions.
const char* const TypeKeys[] = {"filteroption/uniform", "filteroption/gaussian", "filteroption/impulse",
                                "filteroption/laplacian"};

// Stored steps are outside input: a value that is no finite number reads as 0.
double storedNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

} // namespace

EditorPropertyNoise::EditorPropertyNoise(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterNoiseWorker)
{
    setActionName(QStringLiteral("Noise"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    layout->addWidget(new QLabel(tr("type"), content));

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(11, 0, 0, 0);
    buttons->setSpacing(0);
    m_group = new QButtonGroup(this);
    // The group id equals the array index, which lets checkedId() be stored as it is and used
    // again as an index on loading.
    for (int id = 0; id < 4; ++id) {
        m_buttons[id] = new QRadioButton(tr(TypeKeys[id]), content);
        m_group->addButton(m_buttons[id], id);
        buttons->addWidget(m_buttons[id]);
    }
    m_buttons[0]->setChecked(true);
    layout->addLayout(buttons);
    connect(m_group, &QButtonGroup::idClicked, this, &EditorPropertyNoise::onParameterChanged);

    m_mono = new QCheckBox(tr("filteroption/monochromatic"), content);
    m_mono->setChecked(true);
    layout->addWidget(m_mono);
    connect(m_mono, &QCheckBox::stateChanged, this, &EditorPropertyNoise::onParameterChanged);

    m_amount = new CoSliderBox(false, content);
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(10, {50, 100, 200}, 400);
    m_amount->setTracking(false);
    m_amount->setValue(100);
    layout->addWidget(m_amount);
    // Connected after the start value is set, as with the check box above, so building the page
    // triggers no processing.
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyNoise::onParameterChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // The buttons exist only inside an editor.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyNoise::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyNoise::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyNoise::~EditorPropertyNoise()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

QRadioButton* EditorPropertyNoise::typeButton(int type) const
{
    // Gives null for a type outside 0 to 3, so callers must check the result.
    return type >= 0 && type < 4 ? m_buttons[type] : nullptr;
}

void EditorPropertyNoise::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyNoise::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyNoise::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Noise"), QVariantMap());
    property.setText(tr("filter/addnoise"));
    // checkedId() is -1 when no button is checked; that becomes 0, the first type.
    property[QStringLiteral("type")] = std::max(0, m_group->checkedId());
    property[QStringLiteral("amount")] = m_amount->value();
    property[QStringLiteral("mono")] = m_mono->isChecked();
    return property;
}

void EditorPropertyNoise::loadActionProperty()
{
    // The check box and the slider report changes made by code as well, so their signals are
    // blocked until all values are set. The call at the end then starts one run with the complete
    // settings.
    blockChildSignals(this, true);
    m_buttons[0]->setChecked(true);
    m_amount->setValue(100);
    m_mono->setChecked(true);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        // A stored type with no button keeps the default selection.
        const double type = storedNumber(saved.value(QStringLiteral("type")));
        // These limits are exactly what qRound() turns into 0 to 3, so the array index stays in
        // range: 2.4 selects button 2, while 3.5 would round to 4 and is refused.
        if (type > -0.5 && type < 3.5)
            m_buttons[qRound(type)]->setChecked(true);
        // Clamped before rounding, so that a huge number cannot overflow the int: 1000 becomes
        // 400. An unreadable amount reads as 0 and therefore becomes 10, not the default of 100.
        m_amount->setValue(qRound(std::clamp(storedNumber(saved.value(QStringLiteral("amount"))), 10.0, 400.0)));
        m_mono->setChecked(saved.value(QStringLiteral("mono")).toBool());
    }
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyNoise::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyNoise::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The property is passed on as received, so the run uses the settings from when it was
    // requested and not the current state of the controls.
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyNoise::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Besides deactivate, which clears it, only this call can change m_result.
    keepFinishedResult(result, filterResult, m_result);
}

void EditorPropertyNoise::onParameterChanged()
{
    refreshPreview();
}

void EditorPropertyNoise::onButtonClicked()
{
    // sender() separates Cancel from Apply, so this slot relies on being called through a button's
    // signal.
    closeOrApply(sender(), m_result);
}
