/*
 * Offers several blur types, each with its own radio button, radius slider and worker under one
 * shared index. Clicking a button swaps the visible slider and refreshes the preview; the action
 * built from the page then carries the type and radius to startProcessing, which picks the worker.
 * The state holder records the controls after each successful run, so that a cancelled run can put
 * them back.
 */
#include "editor/basic/EditorPropertyBlur.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/basic/FilterBlurTypesWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The stop is the slider's middle setting between minimum and maximum; decimal selects a slider
// with one decimal place.
struct BlurType {
    const char* textKey;
    bool decimal;
    double minimum;
    double stop;
    double maximum;
};

static_assert(EditorPropertyBlur::TypeCount == FilterBlurTypesWorker::TypeCount, "one type table");

// A row's position is the button id, the slider and worker index and the stored "index".
// Reordering rows would change the meaning of stored actions.
const BlurType Types[EditorPropertyBlur::TypeCount] = {
    {QT_TRANSLATE_NOOP("EditorPropertyBlur", "filter/blur"), true, 0.1, 10, 300},
    {QT_TRANSLATE_NOOP("EditorPropertyBlur", "filter/boxblur"), false, 1, 10, 100},
    {QT_TRANSLATE_NOOP("EditorPropertyBlur", "filter/lensblur"), false, 1, 10, 50},
    {QT_TRANSLATE_NOOP("EditorPropertyBlur", "filter/median"), false, 1, 5, 20},
    {QT_TRANSLATE_NOOP("EditorPropertyBlur", "filter/bilateral"), false, 5, 50, 300},
    {QT_TRANSLATE_NOOP("EditorPropertyBlur", "filter/fbf"), false, 5, 50, 255},
};

// Radii compare in truncated tenths; float levels (3.3 is 3.2999999...) get a hair of slack.
int tenths(double radius)
{
    // A float 3.3 times 10 is about 32.9999995, which floor alone would make 32; with the slack it
    // becomes 33.
    return int(std::floor(radius * 10 + 1e-3));
}

} // namespace

EditorPropertyBlur::EditorPropertyBlur(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_holder(new WidgetStateHolder(this))
{
    setActionName(QStringLiteral("Blur"));
    m_typeLabel = new QLabel(tr("type"), contentFrame());
    contentLayout()->addWidget(m_typeLabel);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(11, 0, 0, 0);
    buttons->setSpacing(0);
    m_group = new QButtonGroup(this);
    for (int id = 0; id < TypeCount; ++id) {
        m_buttons[id] = new QRadioButton(tr(Types[id].textKey), contentFrame());
        m_group->addButton(m_buttons[id], id);
        buttons->addWidget(m_buttons[id]);
        m_holder->addButton(m_buttons[id]);
    }
    // The last type is reached only from a stored action.
    m_buttons[5]->hide();
    contentLayout()->addLayout(buttons);

    for (int id = 0; id < TypeCount; ++id) {
        const BlurType& type = Types[id];
        CoSliderBox* box = makeBox(type.decimal, tr("radius") + QStringLiteral(" (px)"), contentFrame());
        if (type.decimal)
            box->setDecimals(1);
        box->setRange(type.minimum, type.stop, type.maximum);
        // Set before the signal is connected, so no preview is asked for here. The sliders stay
        // hidden until onModeButtonClicked shows one.
        box->setValue(type.minimum);
        box->hide();
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBlur::onSliderBoxValueChanged);
        m_holder->addSliderBox(box);
        m_sliders[id] = box;
    }
    connect(m_group, qOverload<int>(&QButtonGroup::buttonClicked), this, &EditorPropertyBlur::onModeButtonClicked);

    for (int id = 0; id < TypeCount; ++id)
        m_workers[id] = FilterBlurTypesWorker::createTypeWorker(id);

    addPageButtons();
    setMaskEnabled(true, 0);
}

EditorPropertyBlur::~EditorPropertyBlur()
{
    // A run may still be using one of the workers, so runs stop before these are deleted.
    stopRuns();
    for (FilterWorker* worker : m_workers)
        delete worker;
}

// Unknown types, including the -1 that m_type holds during loading, fall back to the first type.
// The accessors below return null for them instead.
int EditorPropertyBlur::validType(int type)
{
    return type >= 0 && type < TypeCount ? type : 0;
}

QRadioButton* EditorPropertyBlur::typeButton(int type) const
{
    return type >= 0 && type < TypeCount ? m_buttons[type] : nullptr;
}

CoSliderBox* EditorPropertyBlur::radiusBox(int type) const
{
    return type >= 0 && type < TypeCount ? m_sliders[type] : nullptr;
}

FilterWorker* EditorPropertyBlur::worker(int type) const
{
    return type >= 0 && type < TypeCount ? m_workers[type] : nullptr;
}

void EditorPropertyBlur::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyBlur::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyBlur::buildActionProperty(bool)
{
    // The radius is stored twice, as a float and as the slider's double. Loading and the preset
    // check read the float, so small conversion errors are expected.
    const int type = validType(m_type);
    const double radius = m_sliders[type]->value();
    ActionProperty property(QStringLiteral("Blur"), QVariantMap());
    property.setText(m_buttons[type]->text());
    property[QStringLiteral("index")] = uint(type);
    property[QStringLiteral("radius")] = float(radius);
    property[QStringLiteral("amount")] = radius;
    // The key is added only for types with a nonzero denoise type.
    if (const int noise = FilterBlurTypesWorker::denoiseType(type))
        property[QStringLiteral("type")] = uint(noise);
    return property;
}

// Resets every type to its worker's preset radius, then applies the stored radius to the stored
// type alone. Signals stay blocked while the sliders change, so they cause no refreshes, and are
// released before the click, which has to reach onModeButtonClicked.
void EditorPropertyBlur::loadActionProperty()
{
    blockChildSignals(this, true);
    for (int id = 0; id < TypeCount; ++id) {
        m_workers[id]->resetPreset();
        m_workers[id]->setImageSize(sourceImageSize());
        m_sliders[id]->setValue(m_workers[id]->presetProperty().value(QStringLiteral("radius")).toDouble());
        m_sliders[id]->hide();
    }
    m_holder->commit();
    // With -1 the click below cannot be taken for a repeat of the current type, and no old slider
    // needs hiding.
    m_type = -1;
    const ActionProperty property = actionProperty();
    int type = 0;
    if (!property.parameters().isEmpty()) {
        type = validType(property.value(QStringLiteral("index")).toInt());
        m_sliders[type]->setValue(property.value(QStringLiteral("radius")).toDouble());
    }
    blockChildSignals(this, false);
    // Shows the slider, sets m_type and refreshes through the normal path. A click from code also
    // works on the hidden last button.
    m_buttons[type]->click();
}

void EditorPropertyBlur::onModeButtonClicked(int id)
{
    // Clicking the type already shown starts no new run.
    if (id == m_type || id < 0 || id >= TypeCount)
        return;
    if (m_type != -1)
        m_sliders[m_type]->hide();
    m_sliders[id]->show();
    // Set before the refresh, because buildActionProperty chooses the slider and text by m_type.
    m_type = id;
    refreshPreview();
}

void EditorPropertyBlur::onSliderBoxValueChanged()
{
    refreshPreview();
}

void EditorPropertyBlur::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    // The type comes from the action being run, not from the page, so worker and parameters match
    // even if the selection has changed since.
    const int type = validType(property.value(QStringLiteral("index")).toInt());
    if (cancelable)
        setWaitingCancelable(true);
    processor()->process(m_workers[type], source, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertyBlur::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Result 0 records the controls and shows the image; result 1 is a cancelled run and returns
    // to the last recorded controls. Other results change neither, but the task is finished in
    // every case where one is still processing.
    if (filterResult == 0) {
        m_holder->capture();
        m_resultImage = result;
        setPreviewImage(result);
    } else if (filterResult == 1) {
        // Cancelling the very first preview leaves nothing to show: the page goes.
        if (m_holder->captureCount() == 0)
            closePage();
        m_holder->restore();
        // The restored button decides the type, and slider visibility follows from it. With no
        // button checked the id is -1, which becomes type 0.
        m_type = validType(m_group->checkedId());
        for (int id = 0; id < TypeCount; ++id)
            m_sliders[id]->setVisible(id == m_type);
    }
    if (isProcessing())
        finishTask();
}

QList<QAction*> EditorPropertyBlur::presetMenuActions(QObject* parent)
{
    const int type = validType(m_type);
    const QList<QAction*> actions = presetActions(m_workers[type], parent, QString(), QString(), false);
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        // Ticks the entry whose radius equals the slider's in tenths, since comparing the stored
        // float with the slider's double directly would miss values such as 3.3.
        action->setChecked(tenths(actionPropertyFromAction(action).value(QStringLiteral("radius")).toDouble()) ==
                           tenths(m_sliders[type]->value()));
    }
    return actions;
}

void EditorPropertyBlur::choosePreset(const QAction* action)
{
    if (!action)
        return;
    CoSliderBox* box = m_sliders[validType(m_type)];
    // Blocked so that onSliderBoxValueChanged does not add a second refresh to the explicit one
    // below, which also runs when the preset equals the current value.
    const bool wasBlocked = box->blockSignals(true);
    box->setValue(actionPropertyFromAction(action).value(QStringLiteral("radius")).toDouble());
    box->blockSignals(wasBlocked);
    refreshPreview();
}
