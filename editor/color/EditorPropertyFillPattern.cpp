/*
 * Blends a tiled pattern onto the photo and previews each change of pattern, scale, mode or
 * opacity. The pattern button holds the pattern with its scale, offset and angle, and
 * buildActionProperty() packs these into one brush string. The scale slider is a second view of
 * the button's scale, so the shared slot copies a change from one to the other before it requests
 * a preview. The worker's picture returns through processFinished() and is kept in m_result until
 * the page is left.
 */
#include "editor/color/EditorPropertyFillPattern.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoPatternButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterFillPatternWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int OpeningOpacity = 50;

// Stored numbers are outside input: not a number reads as 0, and nothing overflows an int.
double storedNumber(double v)
{
    // The finite check has to come first, since a NaN would pass through the clamp. 1e9 becomes
    // 1e6, which still fits an int.
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

} // namespace

EditorPropertyFillPattern::EditorPropertyFillPattern(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterFillPatternWorker)
{
    setActionName(QStringLiteral("PatternFill"));
    QWidget* content = contentFrame();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("type"), content), 0, 0);
    m_pattern = new CoPatternButton(content);
    m_pattern->setTracking(true);
    grid->addWidget(m_pattern, 0, 1);
    connect(m_pattern, &CoPatternButton::patternChanged, this, &EditorPropertyFillPattern::onSliderBoxValueChanged);
    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), content), 1, 0);
    m_blend = new BlendModeComboBox(content);
    // Makes the popup tall enough for all the modes present at this point.
    m_blend->setMaxVisibleItems(m_blend->count());
    WheelEventEater::instance()->attachComboBox(m_blend);
    grid->addWidget(m_blend, 1, 1);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyFillPattern::onSliderBoxValueChanged);
    contentLayout()->addLayout(grid);

    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(25);
    m_opacity->setTracking(true);
    contentLayout()->addWidget(m_opacity);

    m_scale = new CoSliderBox(false, content);
    m_scale->setSliderType(CoSlider::Bar);
    m_scale->setLabel(tr("scale"));
    m_scale->setRange(50, 100, 200);
    m_scale->setValue(100);
    m_scale->setTracking(true);
    contentLayout()->addWidget(m_scale);
    // Connected after the opening values are set, so those values request no preview.
    for (CoSliderBox* box : {m_opacity, m_scale})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyFillPattern::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_opacity, m_scale});

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyFillPattern::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyFillPattern::onButtonClicked);
    }

    setMaskEnabled(true, 0);
}

EditorPropertyFillPattern::~EditorPropertyFillPattern()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyFillPattern::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyFillPattern::deactivate()
{
    // The accessors return a null image from here until another run delivers a picture.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyFillPattern::buildActionProperty(bool)
{
    CoBrush brush;
    brush.setType(CoBrush::Pattern);
    brush.setPattern(m_pattern->pattern());
    brush.setPatternAngle(m_pattern->angle());
    brush.setPatternOffset(m_pattern->offset());
    // The scale is taken from the button, not from the slider, so a slider change that was not
    // copied to the button would have no effect on the picture.
    brush.setPatternScale(m_pattern->scale());
    ActionProperty property(QStringLiteral("PatternFill"), QVariantMap());
    property.setText(tr("filter/patternfill"));
    // Pattern, angle, offset and scale travel in this one string, which loadActionProperty() takes
    // apart again with fromString().
    property[QStringLiteral("pattern")] = brush.toString();
    property[QStringLiteral("blend")] = m_blend->currentData().toString();
    property[QStringLiteral("alpha")] = m_opacity->value();
    return property;
}

void EditorPropertyFillPattern::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyFillPattern::loadActionProperty()
{
    // Holds back the control signals, so the two scales are set by hand below and not by
    // onSliderBoxValueChanged().
    blockChildSignals(this, true);
    m_opacity->setValue(OpeningOpacity);
    m_blend->setBlendMode(ColorUtil::Normal);
    m_scale->setValue(100);
    // The slider counts in percent and the button in factors: 100 there is 1.0 here. Of the
    // button's settings only the scale is reset; without a stored step its pattern, offset and
    // angle stay as they were.
    m_pattern->setScale(1.0);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        m_opacity->setValue(int(storedNumber(saved.value(QStringLiteral("alpha")).toDouble())));
        CoBrush brush;
        brush.fromString(saved.value(QStringLiteral("pattern")).toString());
        m_pattern->setPattern(brush.pattern());
        // The button keeps the scale the slider can show, so both tell the same.
        m_scale->setValue(storedNumber(brush.patternScale() * 100));
        // Reads the slider back instead of using the brush: if a stored scale of 3.0 is held at
        // the slider's upper end of 200, the button gets 2.0.
        m_pattern->setScale(m_scale->value() / 100);
        m_pattern->setOffset(brush.patternOffset());
        m_pattern->setAngle(brush.patternAngle());
        m_blend->setBlendMode(ColorUtil::blendModeFromName(saved.value(QStringLiteral("blend")).toString()));
    }
    blockChildSignals(this, false);
    // One preview for the whole step, requested once the signals are unblocked.
    requestPreview();
}

void EditorPropertyFillPattern::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyFillPattern::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // The sole way for a picture to get into m_result.
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyFillPattern::onSliderBoxValueChanged()
{
    // The sender decides which way the scale is copied. For the blend mode and the opacity neither
    // branch applies, and a direct call, where sender() is null, only requests a preview.
    QObject* from = sender();
    if (from == m_scale) {
        // Without the blocker the button could report its new scale, enter this slot again as the
        // sender, write back to the slider and request a second preview. The block ends with the
        // branch.
        const QSignalBlocker blocker(m_pattern);
        m_pattern->setScale(m_scale->value() / 100);
    } else if (from == m_pattern) {
        const QSignalBlocker blocker(m_scale);
        // The button also reports changes other than the scale; the slider is then just given the
        // scale again. A factor of 2.0 becomes 200.
        m_scale->setValue(m_pattern->scale() * 100);
    }
    requestPreview();
}

void EditorPropertyFillPattern::onButtonClicked()
{
    // Neither button acts during a run, so a picture about to be replaced is not applied.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_result);
}
