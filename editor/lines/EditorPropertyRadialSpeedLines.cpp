/*
 * Runs the radial speed lines page, where a seed beside the controls fixes the random arrangement
 * of the lines. Moving a slider, the fill or the centre keeps the seed, while picking a type or
 * pressing refresh draws a new one. Each such change requests a preview, whose action carries the
 * seed and all control values to the worker, and processFinished() keeps the image for Apply. The
 * fill is also remembered outside the action, stored on deactivate() and fetched when the page is
 * built or loaded.
 */
#include "editor/lines/EditorPropertyRadialSpeedLines.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterRadialSpeedLinesWorker.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <climits>

namespace {

// An id within the type group, so it has to stay below TypeCount.
constexpr int DefaultType = 2; // "randomHigh"
constexpr int TypeCount = 5;
constexpr double DefaultDensity = 50;
constexpr double DefaultThickness = 30;
constexpr double DefaultInnerRadius = 50;

} // namespace

EditorPropertyRadialSpeedLines::EditorPropertyRadialSpeedLines(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterRadialSpeedLinesWorker)
{
    setActionName(QStringLiteral("RadialSpeedLines"));
    m_seed = LinePageControls::newSeed();
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    auto* top = new QGridLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_types = new QButtonGroup(this);
    top->addLayout(LinePageControls::makeTypeButtons(content, TypeCount, m_types), 0, 0);
    m_refresh = new CoIconButton(QStringLiteral("common_refresh"), content);
    m_refresh->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    top->addWidget(m_refresh, 0, 1, Qt::AlignRight);
    layout->addLayout(top);

    m_density = LinePageControls::addSlider(layout, content, tr("filteroption/density"), 1, 50, 100);
    m_thickness = LinePageControls::addSlider(layout, content, tr("thickness"), 1, 30, 100);
    m_innerRadius = LinePageControls::addSlider(layout, content, tr("filteroption/innerradius"), 1, 50, 100);
    // The refresh button stands above the spin boxes.
    const int spinArea = m_density->spinBoxAreaWidth();
    // The two columns add up to one slider box. If a box were 300 wide with 60 for its spin box,
    // the type buttons would get 240 and the refresh button 60. The sliders must exist before this
    // can be measured, which is why it comes after them.
    top->setColumnMinimumWidth(0, m_density->sizeHint().width() - spinArea);
    top->setColumnMinimumWidth(1, spinArea);

    m_fill = LinePageControls::makeFillButton(content);
    layout->addWidget(m_fill);
    m_point = LinePageControls::makePointFrame(content);
    layout->addWidget(m_point);

    for (CoSliderBox* box : {m_density, m_thickness, m_innerRadius})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyRadialSpeedLines::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorPropertyRadialSpeedLines::onValueChanged);
    // This connection also brings in the first preview: loadActionProperty() relies on the frame
    // reporting a change once it has its image.
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorPropertyRadialSpeedLines::onValueChanged);
    connect(m_types, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyRadialSpeedLines::onButtonGroupClicked);

    {
        // The connections above are live, so the defaults are set silently; otherwise each setter
        // would request a preview before the page is loaded.
        ChildSignalBlocker blocker(this);
        LinePageControls::selectType(m_types, DefaultType);
        m_density->setValue(DefaultDensity);
        m_thickness->setValue(DefaultThickness);
        m_innerRadius->setValue(DefaultInnerRadius);
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
    }

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // The refresh button is made by this page and is known to exist, so it needs no test, unlike
    // the three below.
    connect(m_refresh, &QAbstractButton::clicked, this, &EditorPropertyRadialSpeedLines::onButtonClicked);
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyRadialSpeedLines::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyRadialSpeedLines::~EditorPropertyRadialSpeedLines()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    // The processor works with this same pointer, so the deletion has to follow stopRuns().
    delete m_worker;
}

void EditorPropertyRadialSpeedLines::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyRadialSpeedLines::deactivate()
{
    m_result = QImage();
    // The picked centre is dropped with the page, so it does not carry over to the next photo.
    m_point->reset();
    // The fill, in contrast, is kept for the next use, whether or not the effect was applied.
    LinePageControls::storeFill(m_fill->brush());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyRadialSpeedLines::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("RadialSpeedLines"), QVariantMap());
    property.setText(tr("filter/radialspeedlines"));
    // With the seed in the action, the same arrangement can be asked for again, in a later run or
    // when the action is reopened.
    property[QStringLiteral("seed")] = m_seed;
    // The type is stored by name and not by button id; indexOf() turns it back into an id on
    // loading.
    property[QStringLiteral("type")] = LineEffectTypes::nameAt(LineEffectTypes::RadialSpeedLines, m_types->checkedId());
    property[QStringLiteral("density")] = m_density->value();
    property[QStringLiteral("thickness")] = m_thickness->value();
    property[QStringLiteral("innerRadius")] = m_innerRadius->value();
    // The brush travels as text, which the CoBrush constructor reads back in loadActionProperty().
    property[QStringLiteral("brush")] = m_fill->brush().toString();
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorPropertyRadialSpeedLines::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyRadialSpeedLines::loadActionProperty()
{
    {
        // Holds back the setters' signals, and must be gone before setImage() below, or the change
        // that starts the first preview would be blocked too.
        ChildSignalBlocker blocker(this);
        // A fresh page gets a new arrangement; a saved action replaces this seed a few lines down
        // and so brings its own arrangement back.
        m_seed = LinePageControls::newSeed();
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        // A fresh page starts from the centre, not from a point an earlier action left behind.
        m_point->setPointMap(QVariantMap());
        const QVariantMap saved = actionProperty().parameters();
        // Without saved parameters the type and the three sliders stay as they are; only the seed,
        // fill and centre have been renewed.
        if (!saved.isEmpty()) {
            using LinePatternRender::wholeValue;
            // The full int range is allowed, so negative seeds are kept too.
            m_seed = wholeValue(saved, QStringLiteral("seed"), INT_MIN, INT_MAX);
            LinePageControls::selectType(
                m_types, LineEffectTypes::indexOf(LineEffectTypes::RadialSpeedLines,
                                                  saved.value(QStringLiteral("type")).toString()));
            // These limits match the slider ranges from the constructor and need changing along
            // with them.
            m_density->setValue(wholeValue(saved, QStringLiteral("density"), 1, 100));
            m_thickness->setValue(wholeValue(saved, QStringLiteral("thickness"), 1, 100));
            m_innerRadius->setValue(wholeValue(saved, QStringLiteral("innerRadius"), 1, 100));
            m_fill->setBrush(CoBrush(saved.value(QStringLiteral("brush")).toString()));
            // The stored point passes through safePointMap() before it reaches the frame, unlike
            // the plain empty map used for a fresh page.
            m_point->setPointMap(LinePageControls::safePointMap(saved.value(QStringLiteral("pointparameters"))));
        }
    }
    // The frame lays out and reports a change, which asks for the first preview.
    m_point->setImage(sourceImage());
}

void EditorPropertyRadialSpeedLines::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyRadialSpeedLines::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

// Resets the three sliders only: type, fill, centre and seed stay, so the lines keep their
// arrangement. Signals are blocked, so the caller requests the preview.
void EditorPropertyRadialSpeedLines::resetControls()
{
    ChildSignalBlocker blocker(this);
    m_density->setValue(DefaultDensity);
    m_thickness->setValue(DefaultThickness);
    m_innerRadius->setValue(DefaultInnerRadius);
}

void EditorPropertyRadialSpeedLines::onValueChanged()
{
    // The seed is left alone, so while a slider is dragged the same arrangement is redrawn with
    // other values instead of jumping about.
    requestPreview();
}

// The clicked button is not needed, as buildActionProperty() reads the checked id. A click on the
// type already chosen is reported as well, and so gives a new arrangement.
void EditorPropertyRadialSpeedLines::onButtonGroupClicked(QAbstractButton*)
{
    m_seed = LinePageControls::newSeed();
    requestPreview();
}

void EditorPropertyRadialSpeedLines::onButtonClicked()
{
    QObject* from = sender();
    if (from == m_refresh) {
        // The new seed has to be set before the request, because the action is built from m_seed.
        m_seed = LinePageControls::newSeed();
        requestPreview();
    } else if (from == resetButton()) {
        resetControls();
        requestPreview();
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        // Passes on the image from the last kept run, so what is applied has the arrangement of
        // that run.
        apply(m_result);
    }
}
