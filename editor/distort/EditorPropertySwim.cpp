/*
 * Runs the underwater filter on the photo with an amount and a turbulence set by two sliders. A
 * moved slider and a loaded action both end in onValueChanged(), which calls processImage()
 * directly; startProcessing() passes the run to the worker, and processFinished() has the image
 * kept in m_resultImage for onButtonClicked() to apply.
 */
#include "editor/distort/EditorPropertySwim.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/FilterSwimWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

// The same keys write an action and read it back, so a changed spelling would leave recorded
// values unfound.
const QString AmountKey = QStringLiteral("amount");
const QString TurbulenceKey = QStringLiteral("turbulence");
const QString TypeKey = QStringLiteral("type");
// Shared by both sliders and by the reading of recorded values, so the limits stay the same in
// both places.
const int MinimumValue = 1, MaximumValue = 100, DefaultValue = 50;

CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(MinimumValue, MaximumValue);
    box->setValue(DefaultValue);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertySwim::EditorPropertySwim(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterSwimWorker)
{
    setActionName(QStringLiteral("Swim"));
    m_amount = makeSlider(tr("amount"), contentFrame());
    m_turbulence = makeSlider(tr("filter/turbulence"), contentFrame());
    for (CoSliderBox* box : {m_amount, m_turbulence}) {
        contentLayout()->addWidget(box);
        // Connected after makeSlider() has set the default, so building the page starts no run.
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertySwim::onValueChanged);
    }

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertySwim::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertySwim::~EditorPropertySwim()
{
    // A run still going uses the worker, so it has to end before the worker is deleted.
    stopRuns();
    delete m_worker;
}

void EditorPropertySwim::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertySwim::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertySwim::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Swim"), QVariantMap());
    property.setText(tr("filter/underwater"));
    property[AmountKey] = double(m_amount->value());
    property[TurbulenceKey] = double(m_turbulence->value());
    // The page offers no choice of type, so a fixed value is recorded.
    property[TypeKey] = 1;
    return property;
}

void EditorPropertySwim::loadActionProperty()
{
    // Up to four values are set below, and each would start a run of its own. With the signals
    // blocked there is a single run at the end: a recorded amount of 30 and turbulence of 80 are
    // processed once, together.
    blockChildSignals(this, true);
    // The defaults go in first, so values from an earlier visit do not remain when no action is
    // recorded.
    m_amount->setValue(DefaultValue);
    m_turbulence->setValue(DefaultValue);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumValue, MaximumValue));
        m_turbulence->setValue(storedSliderValue(stored.value(TurbulenceKey), MinimumValue, MaximumValue));
    }
    blockChildSignals(this, false);
    onValueChanged();
}

void EditorPropertySwim::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertySwim::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertySwim::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertySwim::onButtonClicked()
{
    // The sender tells closeOrApply() which of the two buttons was clicked, and it is known only
    // while the slot runs.
    closeOrApply(sender(), m_resultImage);
}
