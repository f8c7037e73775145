/*
 * Removes a colour cast by running the "Colorize" worker with the hue opposite to the one the user
 * picks. The page works in two scales: its sliders show the cast's own hue and an amount of
 * 0..100, while the property holds the complementary hue and a third of the amount.
 * buildActionProperty() converts one way and loadActionProperty() the other, so the two must
 * change together. Both sliders and the loader end in onParameterChanged(), which starts
 * processing; the finished image goes towards m_result.
 */
#include "editor/color/EditorPropertyRemoveColorCast.h"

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

// The worker is named after its kernel, "Colorize", while the action keeps the page's own name,
// "RemoveColorCast".
EditorPropertyRemoveColorCast::EditorPropertyRemoveColorCast(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterSimpleWorker(QStringLiteral("Colorize")))
{
    setActionName(QStringLiteral("RemoveColorCast"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_hue = HueGrooveSlider::create(tr("color/hue"), content);
    m_hue->setValue(45);
    layout->addWidget(m_hue);
    connect(m_hue, &CoSlider::valueChanged, this, &EditorPropertyRemoveColorCast::onParameterChanged);
    m_amount = new CoSliderBox(false, content);
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(tr("amount"));
    m_amount->setTracking(false);
    // No value is given here; loadActionProperty() sets the opening 50.
    m_amount->setRange(0, 100);
    layout->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyRemoveColorCast::onParameterChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Without a work area there are no bottom buttons, and the loop below would connect null
    // pointers.
    if (applyButton()) {
        for (CoIconButton* button : {cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyRemoveColorCast::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyRemoveColorCast::~EditorPropertyRemoveColorCast()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyRemoveColorCast::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
    // The hue groove lines up with the amount's groove.
    m_hue->setMaximumWidth(m_amount->width());
}

void EditorPropertyRemoveColorCast::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// A cast of 45 is stored as hue 225, and 300 as 120, since 480 wraps round at 360. An amount of 50
// is stored as about 16.67.
ActionProperty EditorPropertyRemoveColorCast::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("RemoveColorCast"), QVariantMap());
    property.setText(tr("filter/removecolorcast"));
    // The cast is taken out by its complementary hue, at its own saturation; the kernel
    // truncates the third, so the slider's 0..100 becomes 0..33 per cent.
    property.insert({{QStringLiteral("hue"), (m_hue->value() + 180) % 360},
                     {QStringLiteral("saturation"), -1},
                     {QStringLiteral("amount"), m_amount->value() / 3}});
    return property;
}

void EditorPropertyRemoveColorCast::onParameterChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyRemoveColorCast::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}

void EditorPropertyRemoveColorCast::loadActionProperty()
{
    // Hue and amount are set one after the other, twice if there are stored values. With signals
    // held back, no run sees a new hue with an old amount.
    blockChildSignals(this, true);
    m_hue->setValue(45);
    m_amount->setValue(50);
    const QVariantMap stored = actionProperty().parameters();
    if (!stored.isEmpty()) {
        // Times 3 undoes the division in buildActionProperty(): the upper bound of 100 / 3 becomes
        // 100 again, and the fallback of 50 / 3 becomes the opening 50.
        m_amount->setValue(StoredValue::real(stored, "amount", 50 / 3.0, 0, 100 / 3.0) * 3);
        // Back from the complementary hue to the named cast.
        const int hue = StoredValue::integer(stored, "hue", 225, -360000, 360000);
        // In C++ the remainder keeps the sign of the left side, so a negative hue needs the second
        // step: -200 gives -20, then 340. The usual 225 gives 45 and stays 45.
        m_hue->setValue(((hue + 180) % 360 + 360) % 360);
    }
    blockChildSignals(this, false);
    // Called by hand because the blocked sliders announced nothing.
    onParameterChanged();
}

void EditorPropertyRemoveColorCast::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyRemoveColorCast::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}
