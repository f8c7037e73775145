/*
 * Turns two sliders into a parameter map and runs one worker with it on the page's source image. A
 * slider change or a load goes through refreshPreview(), which builds the map and hands it to
 * processImage(); startProcessing() passes worker, image and map to the processor, and
 * processFinished() keeps a good result for the preview and for closeOrApply(). The runs share the
 * worker, so they must stop before it is deleted.
 */
#include "editor/basic/EditorPropertyChromaticAberration.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterChromaticAberrationWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

EditorPropertyChromaticAberration::EditorPropertyChromaticAberration(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterChromaticAberrationWorker)
{
    setActionName(QStringLiteral("ChromaticAberration"));
    const auto makeSlider = [this](const QString& label) {
        auto* box = new CoSliderBox(false, contentFrame());
        box->setSliderType(1);
        box->setLabel(label);
        box->setRange(-100, 100);
        box->setTracking(false);
        contentLayout()->addWidget(box);
        // Connected after the range is set, so that setting up a box cannot reach
        // refreshPreview(), which reads both sliders, while one of them is still null.
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyChromaticAberration::onValueChanged);
        return box;
    };
    m_redCyan = makeSlider(tr("color/red") + QStringLiteral("/") + tr("color/cyan"));
    m_blueYellow = makeSlider(tr("color/blue") + QStringLiteral("/") + tr("color/yellow"));

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyChromaticAberration::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyChromaticAberration::~EditorPropertyChromaticAberration()
{
    // The processor was handed this raw pointer, so the runs have to end before the worker goes.
    stopRuns();
    delete m_worker;
}

void EditorPropertyChromaticAberration::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyChromaticAberration::deactivate()
{
    // Lets go of the image held by the page; previewResultImage() is null from here until another
    // run succeeds.
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyChromaticAberration::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ChromaticAberration"), QVariantMap());
    property.setText(tr("filter/chromaticaberration"));
    property[QStringLiteral("redcyan")] = m_redCyan->value();
    property[QStringLiteral("blueyellow")] = m_blueYellow->value();
    // Building the map also sets the Apply button, which is why onValueChanged() needs no call of
    // its own for it.
    updateApplyButton();
    return property;
}

void EditorPropertyChromaticAberration::updateApplyButton()
{
    CoIconButton* apply = applyButton();
    if (!apply)
        return;
    // Fractions are cut off before the test, so 0.6 counts as 0 while -30 enables the button. With
    // both sliders at 0 only historyFlag() keeps it enabled.
    apply->setEnabled(int(m_redCyan->value()) != 0 || int(m_blueYellow->value()) != 0 || historyFlag());
}

void EditorPropertyChromaticAberration::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyChromaticAberration::loadActionProperty()
{
    // Unblocked, a setValue() that moves a slider would start a run of its own, possibly with one
    // new and one old value.
    blockChildSignals(this, true);
    m_redCyan->setValue(0);
    m_blueYellow->setValue(0);
    const ActionProperty property = actionProperty();
    if (!property.parameters().isEmpty()) {
        m_redCyan->setValue(property.value(QStringLiteral("redcyan")).toInt());
        m_blueYellow->setValue(property.value(QStringLiteral("blueyellow")).toInt());
    }
    blockChildSignals(this, false);
    // Needed as a separate call: without a photo refreshPreview() returns before it builds the
    // map, and the button would keep its old state.
    updateApplyButton();
    refreshPreview();
}

void EditorPropertyChromaticAberration::onValueChanged()
{
    refreshPreview();
}

void EditorPropertyChromaticAberration::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyChromaticAberration::processFinished(const QImage& result, const ActionProperty&,
                                                        int filterResult)
{
    // A code other than 0 leaves the earlier image in place; the task below is ended either way.
    if (filterResult == 0) {
        m_resultImage = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyChromaticAberration::onButtonClicked()
{
    // sender() is set only while a signal runs this slot, so a direct call would pass null instead
    // of the clicked button.
    closeOrApply(sender(), m_resultImage);
}
