/*
 * Provides the common page for line effects, with type buttons, density, thickness, fill and
 * pattern; the Setup decides which effect it serves. It is built in three steps that must keep
 * their order: the constructor, addFillAndPatternRow() and finishControls(). Changes in the
 * controls ask for a preview, startProcessing() hands the photo and the action to the worker, and
 * processFinished() passes the outcome on for keeping in m_result. The apply button hands over
 * that picture.
 */
#include "editor/lines/EditorLinePatternPage.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr double DefaultDensity = 50;
constexpr double DefaultThickness = 5;

} // namespace

// Takes ownership of worker, which the destructor deletes. The fill and pattern controls do not
// exist yet after this.
EditorLinePatternPage::EditorLinePatternPage(EditorArea* area, QWidget* parent, FilterWorker* worker,
                                             const Setup& setup)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
    , m_actionName(setup.actionName)
    , m_textKey(setup.textKey)
    , m_effect(setup.effect)
    , m_defaultType(setup.defaultType)
{
    setActionName(setup.actionName);
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_types = new QButtonGroup(this);
    QHBoxLayout* typeRow = LinePageControls::makeTypeButtons(content, setup.typeCount, m_types);
    layout->addLayout(typeRow);
    m_density = LinePageControls::addSlider(layout, content, tr("filteroption/density"), 1, 50, 100);
    m_thickness = LinePageControls::addSlider(layout, content, tr("thickness"), 1, 30, 100);
    // Has to follow the sliders, because spinAreaWidth() asks m_density. The gap leaves the same
    // width free beside the type buttons as the number area takes up beside a slider.
    typeRow->addSpacing(spinAreaWidth());
}

EditorLinePatternPage::~EditorLinePatternPage()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

int EditorLinePatternPage::spinAreaWidth() const
{
    return m_density->spinBoxAreaWidth();
}

// Creates m_fill and m_pattern, which finishControls(), buildActionProperty() and deactivate() use
// without a null check. The row is returned so that the caller can add more controls beside the
// pattern box.
QHBoxLayout* EditorLinePatternPage::addFillAndPatternRow(int spacing, int patternStretch)
{
    QWidget* content = contentFrame();
    m_fill = LinePageControls::makeFillButton(content);
    contentLayout()->addWidget(m_fill);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_pattern = new LinePatternComboBox(content);
    WheelEventEater::instance()->attachComboBox(m_pattern);
    row->addWidget(m_pattern, patternStretch);
    contentLayout()->addLayout(row);
    return row;
}

void EditorLinePatternPage::finishControls()
{
    for (CoSliderBox* box : {m_density, m_thickness})
        connect(box, &CoSliderBox::valueChanged, this, &EditorLinePatternPage::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorLinePatternPage::onValueChanged);
    connect(m_pattern, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorLinePatternPage::onValueChanged);
    connect(m_types, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &EditorLinePatternPage::onButtonGroupClicked);

    {
        // The connections above are already live, so the defaults are set with signals blocked;
        // otherwise they could start previews before the page is ready. The inner scope ends the
        // blocking before the buttons are added.
        ChildSignalBlocker blocker(this);
        LinePageControls::selectType(m_types, m_defaultType);
        m_density->setValue(DefaultDensity);
        m_thickness->setValue(DefaultThickness);
        // The fill has no fixed default: it comes from the store that deactivate() writes, so the
        // last one used is offered again.
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        m_pattern->setCurrentIndex(0);
    }

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorLinePatternPage::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

void EditorLinePatternPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

// Drops the finished picture, so apply has nothing from an earlier visit to hand over, and stores
// the fill for the next use.
void EditorLinePatternPage::deactivate()
{
    m_result = QImage();
    LinePageControls::storeFill(m_fill->brush());
    EditorPropertyWidget::deactivate();
}

// The keys written here are the ones loadActionProperty() reads, so both must change together. The
// type is saved by name and turned back into a button index with indexOf(), so saved settings do
// not depend on the order of the buttons.
ActionProperty EditorLinePatternPage::buildActionProperty(bool)
{
    ActionProperty property(m_actionName, QVariantMap());
    property.setText(tr(m_textKey));
    property[QStringLiteral("type")] = LineEffectTypes::nameAt(m_effect, m_types->checkedId());
    property[QStringLiteral("density")] = m_density->value();
    property[QStringLiteral("thickness")] = m_thickness->value();
    property[QStringLiteral("brush")] = m_fill->brush().toString();
    property[QStringLiteral("pattern")] = m_pattern->currentData().toString();
    return property;
}

void EditorLinePatternPage::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorLinePatternPage::loadActionProperty()
{
    {
        ChildSignalBlocker blocker(this);
        // The stored fill and cleared own values come first as a base, and saved settings then
        // replace them. Without saved settings the density, thickness, type and pattern stay as
        // they are.
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        clearOwnValues();
        const QVariantMap saved = actionProperty().parameters();
        if (!saved.isEmpty()) {
            using LinePatternRender::wholeValue;
            LinePageControls::selectType(
                m_types, LineEffectTypes::indexOf(m_effect, saved.value(QStringLiteral("type")).toString()));
            m_density->setValue(wholeValue(saved, QStringLiteral("density"), 1, 100));
            m_thickness->setValue(wholeValue(saved, QStringLiteral("thickness"), 1, 100));
            m_fill->setBrush(CoBrush(saved.value(QStringLiteral("brush")).toString()));
            // A value a box does not offer leaves it where it is.
            const int pattern = m_pattern->findData(saved.value(QStringLiteral("pattern")).toString());
            // findData() returns -1 for an unknown pattern, and passing that on would clear the
            // selection.
            if (pattern >= 0)
                m_pattern->setCurrentIndex(pattern);
            loadOwnValues(saved);
        }
    }
    // Runs after the blocker has gone, so one preview covers all the values loaded above.
    startFirstPreview();
}

void EditorLinePatternPage::startFirstPreview()
{
    requestPreview();
}

void EditorLinePatternPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorLinePatternPage::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

// Puts back density and thickness only; type, fill and pattern stay as chosen. With signals
// blocked it asks for no preview itself, so onButtonClicked() requests a single one afterwards.
void EditorLinePatternPage::resetControls()
{
    ChildSignalBlocker blocker(this);
    m_density->setValue(DefaultDensity);
    m_thickness->setValue(DefaultThickness);
}

void EditorLinePatternPage::onValueChanged()
{
    requestPreview();
}

void EditorLinePatternPage::onButtonGroupClicked(QAbstractButton*)
{
    // Runs before the request, so that whatever it changes is already part of the preview.
    typeChanged();
    requestPreview();
}

void EditorLinePatternPage::onButtonClicked()
{
    // One slot serves three buttons and tells them apart by sender(), so it works only when called
    // through a signal.
    QObject* from = sender();
    if (from == resetButton()) {
        resetControls();
        requestPreview();
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        // Hands over the picture already in m_result; no new run is started here.
        apply(m_result);
    }
}
