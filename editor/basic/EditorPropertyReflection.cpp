/*
 * Three sliders and a background brush describe a "Reflection" property that is previewed on the
 * photo. Changes call requestPreview, refreshPreview builds the property and starts processing,
 * and processFinished stores the picture that the buttons later hand to closeOrApply. Positions
 * are stored divided by 100 and multiplied back on loading. The brush comes from the settings
 * unless a stored property carries one, and is saved again when the page is deactivated.
 */
#include "editor/basic/EditorPropertyReflection.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/FilterReflectionWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The Perspective page reads and writes the same key, so the two pages share the last brush.
const QString BackgroundKey = QStringLiteral("Editor/Filter.TransformBack");

// The value is left to the caller, which must set it after the range given here.
CoSliderBox* makeSlider(const QString& label, double minimum, double maximum, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(minimum, maximum);
    box->setTracking(false);
    return box;
}

// A stored fraction as a slider position; stored maps are outside input, so a number that
// is not finite reads as 0 (the slider then stops at its end).
double sliderPosition(const QVariantMap& parameters, const char* key)
{
    // A stored 0.5 gives 50 and a missing key gives 0. Huge finite numbers are cut to 1e6 either
    // way, so the slider gets a number of moderate size.
    const double v = parameters.value(QLatin1String(key)).toDouble() * 100;
    return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

} // namespace

EditorPropertyReflection::EditorPropertyReflection(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterReflectionWorker)
{
    setActionName(QStringLiteral("Reflection"));
    // Divided by 100 when stored, these ranges become 0.1 to 1 for size, 1 to 2 for level and -0.5
    // to 0.5 for perspective.
    m_size = makeSlider(tr("size"), 10, 100, contentFrame());
    m_level = makeSlider(tr("level"), 100, 200, contentFrame());
    m_perspective = makeSlider(tr("filter/perspective"), -50, 50, contentFrame());
    // Set before the loop below connects the signals, so no preview is asked for during
    // construction. loadActionProperty repeats the same three defaults, and the two places must
    // agree.
    m_size->setValue(50);
    m_level->setValue(120);
    m_perspective->setValue(0);
    for (CoSliderBox* box : {m_size, m_level, m_perspective}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyReflection::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_size, m_level, m_perspective});

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_brush = new BackgroundBrushButton(contentFrame(), false, true);
    row->addWidget(m_brush);
    row->addStretch(1);
    // Lines the brush up with the sliders' bars rather than their spin boxes.
    row->addSpacing(m_perspective->spinBoxAreaWidth());
    contentLayout()->addLayout(row);
    connect(m_brush, &BackgroundBrushButton::brushChanged, this, &EditorPropertyReflection::onValueChanged);

    addCompareButton(2);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        // Either button may be null when the page is made without a work area.
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyReflection::onButtonClicked);
    }
}

// The worker may still be in use by a run, so the runs end before it is deleted.
EditorPropertyReflection::~EditorPropertyReflection()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyReflection::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyReflection::deactivate()
{
    m_resultImage = QImage();
    // The brush is saved however the page is left, and loadActionProperty picks it up at the next
    // opening.
    CoConfigStore::setValue(BackgroundKey, m_brush->brush());
    EditorPropertyWidget::deactivate();
}

// The defaults give refSize 0.5, refSlope 1.2 and refPerspective 0. The flag is ignored, so
// previews and final runs use the same parameters.
ActionProperty EditorPropertyReflection::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Reflection"), QVariantMap());
    property.setText(tr("filter/reflection"));
    property[QStringLiteral("refSize")] = m_size->value() / 100;
    property[QStringLiteral("refSlope")] = m_level->value() / 100;
    property[QStringLiteral("refPerspective")] = m_perspective->value() / 100;
    property[QStringLiteral("backgroundBrush")] = m_brush->brush();
    return property;
}

void EditorPropertyReflection::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

// With signals blocked, the defaults go in first, then the saved brush, then a stored property
// over both. One requestPreview at the end stands in for the requests the single changes would
// have made.
void EditorPropertyReflection::loadActionProperty()
{
    blockChildSignals(this, true);
    m_size->setValue(50);
    m_level->setValue(120);
    m_perspective->setValue(0);
    const QString saved = CoConfigStore::stringValue(BackgroundKey, QString());
    // With no saved brush the button keeps the one it has.
    if (!saved.isEmpty())
        m_brush->setBrush(saved);
    const QVariantMap stored = actionProperty().parameters();
    // All four values are taken from a map that is not empty, even if a key is missing: without
    // "refSlope" the level slider is set to 0 and stops at its lower end of 100, not at the
    // default 120.
    if (!stored.isEmpty()) {
        m_size->setValue(sliderPosition(stored, "refSize"));
        m_level->setValue(sliderPosition(stored, "refSlope"));
        m_perspective->setValue(sliderPosition(stored, "refPerspective"));
        m_brush->setBrush(stored.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    requestPreview();
}

void EditorPropertyReflection::onValueChanged()
{
    requestPreview();
}

void EditorPropertyReflection::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyReflection::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyReflection::onButtonClicked()
{
    // A preview still running would be taken half-way.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_resultImage);
}
