/*
 * Runs a local histogram equalisation with an amount and a radius and keeps the resulting image
 * for preview and apply. Slider changes, type clicks and loading meet in refreshPreview, which has
 * the base process the current settings. startProcessing gives the worker to the processor and
 * processFinished takes the image back. The worker is owned by the page, so its runs must end
 * before it is deleted.
 */
#include "editor/color/EditorPropertyHistogramEqualization.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterHistogramEqualizationWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    // As usual in Qt, a slider without tracking reports once the drag ends, which spares a run for
    // intermediate positions.
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyHistogramEqualization::EditorPropertyHistogramEqualization(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterHistogramEqualizationWorker)
{
    setActionName(QStringLiteral("HistEqualization"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    // Two variants that no worker tells apart yet: kept in the action, never shown.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_typeGroup = new QButtonGroup(this);
    const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
    // The position in the list doubles as the button id, so "A" is 0 and "B" is 1. That id is what
    // goes into the action under "type", so reordering the names would change the meaning of
    // stored values.
    for (int id = 0; id < names.size(); ++id) {
        auto* radio = new QRadioButton(names[id], content);
        radio->setChecked(id == 1);
        radio->hide();
        m_typeGroup->addButton(radio, id);
        row->addWidget(radio);
    }
    layout->addLayout(row);
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &EditorPropertyHistogramEqualization::onTypeButtonClicked);

    m_amount = addBox(layout, content, tr("amount"));
    m_amount->setRange(0, 20, 100);
    m_amount->setDefaultValue(5);
    // The signals are connected further down, so these initial values do not trigger a preview.
    // The same 5 and 50 appear again in loadActionProperty and have to be changed there as well.
    m_amount->setValue(5);
    m_radius = addBox(layout, content, tr("radius"));
    m_radius->setRange(10, 100);
    m_radius->setDefaultValue(50);
    m_radius->setValue(50);
    for (CoSliderBox* box : {m_amount, m_radius})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHistogramEqualization::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_amount, m_radius});

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Either button can be null, for which connect would only print a warning, so the loop skips
    // it.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyHistogramEqualization::onButtonClicked);
    setMaskEnabled(true, 0);
}

// Members and worker go before the base destructor runs, hence the stop has to happen in this
// body.
EditorPropertyHistogramEqualization::~EditorPropertyHistogramEqualization()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyHistogramEqualization::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyHistogramEqualization::deactivate()
{
    // Releases the image held for apply; until the next successful run previewResultImage()
    // returns a null image.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyHistogramEqualization::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("HistEqualization"),
                            {{"amount", m_amount->value()},
                             {"radius", m_radius->value()},
                             {"type", uint(m_typeGroup->checkedId())}});
    property.setText(tr("filter/hdr"));
    return property;
}

void EditorPropertyHistogramEqualization::refreshPreview()
{
    processCurrentSettings();
}

void EditorPropertyHistogramEqualization::loadActionProperty()
{
    // The stored action is not read: every opening starts from the same settings.
    m_amount->blockSignals(true);
    m_amount->setValue(5);
    m_amount->blockSignals(false);
    m_radius->blockSignals(true);
    m_radius->setValue(50);
    m_radius->blockSignals(false);
    // The pointer is used without a check, which relies on the constructor having registered id 0.
    // The group's idClicked answers clicks and not setChecked, so this does not start a preview.
    QAbstractButton* first = m_typeGroup->button(0);
    first->blockSignals(true);
    first->setChecked(true);
    first->blockSignals(false);
    refreshPreview();
}

void EditorPropertyHistogramEqualization::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyHistogramEqualization::processFinished(const QImage& image, const ActionProperty&,
                                                          int filterResult)
{
    // A non-zero result keeps the earlier image in place; the task is finished in either case if
    // one is running.
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyHistogramEqualization::onSliderBoxValueChanged()
{
    refreshPreview();
}

void EditorPropertyHistogramEqualization::onTypeButtonClicked(int)
{
    refreshPreview();
}

void EditorPropertyHistogramEqualization::onButtonClicked()
{
    // The clicked button is identified through sender(), so a direct call outside signal delivery
    // would pass null.
    closeOrApply(sender(), m_result);
}
