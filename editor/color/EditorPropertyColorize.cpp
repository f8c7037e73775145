/*
 * Turns three controls, hue, saturation and amount, into runs of a FilterSimpleWorker. A changed
 * control or a loaded set of values ends in onParameterChanged, which packs the three values into
 * an ActionProperty and gives it to processImage with the source picture. startProcessing hands
 * the worker to the processor, and processFinished keeps the outcome in m_result, the picture the
 * buttons pass to closeOrApply.
 */
#include "editor/color/EditorPropertyColorize.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/color/HueGrooveSlider.h"
#include "editor/filter/StoredValue.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

// The box belongs to the Qt parent tree, so callers keep the returned pointer but do not delete
// it.
CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    box->setRange(0, 100);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyColorize::EditorPropertyColorize(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterSimpleWorker(QStringLiteral("Colorize")))
{
    setActionName(QStringLiteral("Colorize"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_hue = HueGrooveSlider::create(tr("color/hue"), content);
    // Set before the signal is connected: onParameterChanged reads m_saturation and m_amount,
    // which do not exist yet at this point.
    m_hue->setValue(45);
    layout->addWidget(m_hue);
    connect(m_hue, &CoSlider::valueChanged, this, &EditorPropertyColorize::onParameterChanged);
    m_saturation = addBox(layout, content, tr("color/saturation"));
    m_amount = addBox(layout, content, tr("amount"));
    for (CoSliderBox* box : {m_saturation, m_amount})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColorize::onParameterChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyColorize::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyColorize::~EditorPropertyColorize()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyColorize::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
    // The hue groove lines up with the slider boxes' grooves.
    m_hue->setMaximumWidth(m_amount->width());
}

void EditorPropertyColorize::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyColorize::buildActionProperty(bool)
{
    // The three keys must stay the same as those read in loadActionProperty, or stored settings
    // would fall back to the defaults.
    ActionProperty property(QStringLiteral("Colorize"), QVariantMap());
    property.setText(tr("filter/colorize"));
    property.insert({{QStringLiteral("hue"), m_hue->value()},
                     {QStringLiteral("saturation"), m_saturation->value()},
                     {QStringLiteral("amount"), m_amount->value()}});
    return property;
}

void EditorPropertyColorize::onParameterChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyColorize::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}

void EditorPropertyColorize::loadActionProperty()
{
    // While the children's signals are blocked, the setValue calls do not each start a run; the
    // single onParameterChanged call at the end covers them all. The defaults go in first, so a
    // page without stored parameters shows 45, 25 and 100.
    blockChildSignals(this, true);
    m_hue->setValue(45);
    m_saturation->setValue(25);
    m_amount->setValue(100);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_hue->setValue(StoredValue::integer(stored.parameters(), "hue", 45, 0, 360));
        // The numbers repeat the default set above and the 0 to 100 range given in addBox; change
        // them together.
        m_saturation->setValue(StoredValue::integer(stored.parameters(), "saturation", 25, 0, 100));
        m_amount->setValue(StoredValue::integer(stored.parameters(), "amount", 100, 0, 100));
    }
    blockChildSignals(this, false);
    onParameterChanged();
}

void EditorPropertyColorize::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyColorize::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}
