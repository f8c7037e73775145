/*
 * Runs a page whose filter settings include one or two map sliders and whose worker holds a cache
 * while the page is open. addMapBoxes must run before addMapValues, which reads those sliders into
 * the property that startProcessing hands to the worker. Activation prepares the preview source,
 * and deactivation drops both the result and the worker's cache. Cancel and apply share one slot,
 * which passes on the stored result.
 */
#include "editor/color/EditorHazeMapPage.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

EditorHazeMapPage::EditorHazeMapPage(EditorArea* area, QWidget* parent, FilterWorker* worker)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
{
}

EditorHazeMapPage::~EditorHazeMapPage()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

CoSliderBox* EditorHazeMapPage::addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double low,
                                       double high, double value)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    box->setRange(low, high);
    box->setDefaultValue(value);
    box->setValue(value);
    layout->addWidget(box);
    return box;
}

void EditorHazeMapPage::addMapBoxes(QVBoxLayout* layout, QWidget* parent)
{
    m_tolerance = addBox(layout, parent, tr("tolerance"), 1, 50, 40);
    // Outside testing mode m_cutoff stays null, so code that uses it must test it first, as
    // addMapValues does; the property then has no "cutoff" entry.
    if (isTestingMode())
        m_cutoff = addBox(layout, parent, tr("cutoff"), 50, 100, 100);
}

void EditorHazeMapPage::addPageButtons()
{
    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorHazeMapPage::onButtonClicked);

    setToggleButtonsChecked(false);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

void EditorHazeMapPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorHazeMapPage::deactivate()
{
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

void EditorHazeMapPage::addMapValues(ActionProperty* property) const
{
    (*property)[QStringLiteral("tolerance")] = m_tolerance->value();
    if (m_cutoff)
        (*property)[QStringLiteral("cutoff")] = m_cutoff->value();
}

void EditorHazeMapPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorHazeMapPage::onButtonClicked()
{
    // The slot tells its buttons apart by sender(), which is null when it is called directly and
    // not through a click.
    closeOrApply(sender(), m_result);
}
