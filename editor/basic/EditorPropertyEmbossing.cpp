/*
 * Feeds an amount and a bias slider to one worker and keeps the image that comes back. Both a
 * slider change and a load end in onValueChanged(), which builds the parameter map and passes it
 * to processImage() with the source; startProcessing() hands the run to the processor. The same
 * keys and limits serve for building the controls, storing their values and reading them back.
 */
#include "editor/basic/EditorPropertyEmbossing.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/FilterEmbossingWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

// Shared by buildActionProperty() and loadActionProperty(). A changed key would leave values
// stored under the old one unread.
const QString AmountKey = QStringLiteral("amount");
const QString BiasKey = QStringLiteral("bias");
// The limits set the slider ranges and also go to storedSliderValue(), so the two cannot drift
// apart. The default serves a new page and a load without stored parameters.
const int MinimumAmount = 1, MaximumAmount = 20, DefaultAmount = 10;
const int MinimumBias = -100, MaximumBias = 100;

// Leaves the range, the layout and the signal to the caller, since the two boxes differ in their
// ranges.
CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyEmbossing::EditorPropertyEmbossing(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterEmbossingWorker)
{
    setActionName(QStringLiteral("Embossing"));
    m_amount = makeSlider(tr("amount"), contentFrame());
    m_amount->setRange(MinimumAmount, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_bright = makeSlider(tr("color/bright"), contentFrame());
    // The middle value 0 is the neutral bias that loadActionProperty() also falls back to.
    m_bright->setRange(MinimumBias, 0, MaximumBias);
    for (CoSliderBox* box : {m_amount, m_bright}) {
        contentLayout()->addWidget(box);
        // Connected after ranges and the default amount are set, so that construction starts no
        // run.
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyEmbossing::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_amount, m_bright});

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyEmbossing::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyEmbossing::~EditorPropertyEmbossing()
{
    // The processor works with this raw pointer, so deleting the worker first would leave a run
    // with a dangling one.
    stopRuns();
    delete m_worker;
}

void EditorPropertyEmbossing::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyEmbossing::deactivate()
{
    // Lets go of the finished image, so previewResultImage() returns a null one once the page is
    // left.
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyEmbossing::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Embossing"), QVariantMap());
    property.setText(tr("filter/embossing"));
    // The cast fixes the stored type as double, whatever number type the slider returns.
    property[AmountKey] = double(m_amount->value());
    property[BiasKey] = double(m_bright->value());
    return property;
}

void EditorPropertyEmbossing::loadActionProperty()
{
    // Keeps the setValue() calls from starting runs with a new amount and an old bias;
    // onValueChanged() is called once at the end instead.
    blockChildSignals(this, true);
    // Defaults come first and stay when no parameters are stored: amount 10, bias 0.
    m_amount->setValue(DefaultAmount);
    m_bright->setValue(0);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
        m_bright->setValue(storedSliderValue(stored.value(BiasKey), MinimumBias, MaximumBias));
    }
    blockChildSignals(this, false);
    onValueChanged();
}

void EditorPropertyEmbossing::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyEmbossing::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The cancelable argument is ignored, so runs of this page are started in the same way with or
    // without it.
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyEmbossing::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Apart from the reset in deactivate(), this is the one place that hands out m_resultImage to
    // be filled.
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyEmbossing::onButtonClicked()
{
    // Relies on sender() to tell Cancel from Apply, so it has to be run by a button's signal.
    closeOrApply(sender(), m_resultImage);
}
