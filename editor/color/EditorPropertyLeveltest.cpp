/*
 * Drives a one-slider filter page: each change of the slider becomes an ActionProperty that is
 * processed on the source image with the page's own worker. The finished image goes through the
 * base class helper together with m_result, which is what the Apply path later hands on. Loading
 * starts at zero without reading a stored action, and leaving the page drops the result.
 */
#include "editor/color/EditorPropertyLeveltest.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterLeveltestWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

EditorPropertyLeveltest::EditorPropertyLeveltest(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLeveltestWorker)
{
    setActionName(QStringLiteral("Leveltest"));
    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(-200, {-100, 0, 100}, 200);
    m_amount->setValue(0);
    m_amount->setTracking(false);
    contentLayout()->addWidget(m_amount);
    // Connected after setValue(0), so setting up the slider does not start a run while the page is
    // still being built.
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyLeveltest::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyLeveltest::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyLeveltest::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyLeveltest::~EditorPropertyLeveltest()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyLeveltest::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyLeveltest::deactivate()
{
    // Dropped so that the image of this visit cannot be shown or applied on the next one.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyLeveltest::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Leveltest"), QVariantMap());
    property.setText(tr("filter/leveltest"));
    property[QStringLiteral("amount")] = m_amount->value();
    return property;
}

void EditorPropertyLeveltest::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLeveltest::loadActionProperty()
{
    // Signals are held back so that the reset does not reach onValueChanged. The explicit
    // processImage call below then starts the one run, even when the slider already stood at 0.
    m_amount->blockSignals(true);
    m_amount->setValue(0);
    m_amount->blockSignals(false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLeveltest::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLeveltest::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // Apart from the reset in deactivate, this is the one place where m_result can change; the
    // filter code goes along with the image.
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyLeveltest::onValueChanged()
{
    refreshPreview();
}

void EditorPropertyLeveltest::onButtonClicked()
{
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    // Both buttons share this slot, so sender() tells them apart. It is valid only inside a slot
    // called through a signal.
    closeOrApply(sender(), m_result);
}
