/*
 * Each control reports to onValueChanged, which asks for a preview; refreshPreview packs the
 * controls into an ActionProperty and runs the worker on the source photo, and processFinished
 * keeps the image that the apply button hands on. loadActionProperty fits the sliders to the photo
 * first and fills in values second, with signals blocked, then asks for one preview. The keys
 * written by buildActionProperty are the ones loadActionProperty reads back, so the two have to
 * change together.
 */
#include "editor/distort/EditorPropertyBorderLine.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/FilterBorderLineWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The range 0 to 100 is final for rounding and opacity only; loadActionProperty() replaces it for
// thickness and inset once the photo's size is known.
CoSliderBox* makeSlider(QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setRange(0, 100);
    box->setTracking(false);
    return box;
}

// A stored number for a slider, inside the slider's range; what is no number reads as 0.
void setStored(CoSliderBox* box, const QVariant& value)
{
    double v = value.toDouble();
    // A NaN would pass through std::clamp unchanged, since its comparisons are false. An infinite
    // value also becomes 0, not the end of the range.
    if (!std::isfinite(v))
        v = 0;
    // The inner clamp keeps the number within what qRound can return as an int; the outer one fits
    // it to the slider. On a 0 to 100 slider 250.6 rounds to 251 and ends as 100, and -3 ends as
    // 0.
    box->setValue(std::clamp(double(qRound(std::clamp(v, -1.0e9, 1.0e9))), box->minimum(), box->maximum()));
}

// Makes the first item carrying the stored text current; a text no item carries changes nothing.
void selectStored(QComboBox* box, const QVariantMap& parameters, const QString& key)
{
    // A missing key would otherwise read as an empty text, which equals the text of an item that
    // carries no data.
    if (!parameters.contains(key))
        return;
    const QString value = parameters.value(key).toString();
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString() == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

EditorPropertyBorderLine::EditorPropertyBorderLine(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterBorderLineWorker)
{
    setActionName(QStringLiteral("BorderLine"));
    QWidget* content = contentFrame();

    m_thickness = makeSlider(content, tr("thickness") + QStringLiteral(" (px)"));
    m_inside = makeSlider(content, tr("filteroption/insidemargin") + QStringLiteral(" (px)"));
    m_round = makeSlider(content, tr("round") + QStringLiteral(" (%)"));
    m_opacity = makeSlider(content, tr("opacity") + QStringLiteral(" (%)"));
    m_opacity->setValue(100);
    for (CoSliderBox* box : {m_thickness, m_inside, m_round, m_opacity})
        contentLayout()->addWidget(box);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    // Nothing is placed in column 2; it keeps free the width that the sliders above use for their
    // spin boxes.
    grid->setColumnMinimumWidth(2, m_opacity->spinBoxAreaWidth());
    m_pattern = new LinePatternComboBox(content);
    m_cap = new LineCapComboBox(content);
    m_cap->setCurrentIndex(1);
    WheelEventEater::instance()->attachComboBox(m_pattern);
    WheelEventEater::instance()->attachComboBox(m_cap);
    m_fill = new CoBrushButton(content);
    m_fill->setTracking(true);
    grid->addWidget(m_pattern, 0, 0);
    grid->addWidget(m_cap, 0, 1);
    grid->addWidget(m_fill, 1, 0, 1, 2);
    contentLayout()->addLayout(grid);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();

    // Connected after the starting values are set, so building the page asks for no preview.
    for (CoSliderBox* box : {m_thickness, m_inside, m_round, m_opacity})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBorderLine::onValueChanged);
    connect(m_pattern, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertyBorderLine::onValueChanged);
    connect(m_cap, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditorPropertyBorderLine::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorPropertyBorderLine::onValueChanged);
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyBorderLine::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyBorderLine::onButtonClicked);
    }
}

EditorPropertyBorderLine::~EditorPropertyBorderLine()
{
    // A run still in flight writes through the worker.
    stopRuns();
    delete m_worker;
}

void EditorPropertyBorderLine::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyBorderLine::deactivate()
{
    // Emptied so that the next session cannot show or hand over the image of this one.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// Preview and apply get the same parameters, as the argument is not used. Pattern and ends are
// stored as their items' data instead of their index, so a stored edit still finds its item if the
// boxes are reordered.
ActionProperty EditorPropertyBorderLine::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("BorderLine"), QVariantMap());
    property.setText(tr("filter/borderline"));
    property[QStringLiteral("thickness")] = m_thickness->value();
    property[QStringLiteral("inside")] = m_inside->value();
    property[QStringLiteral("round")] = m_round->value();
    property[QStringLiteral("opacity")] = m_opacity->value();
    property[QStringLiteral("brush")] = m_fill->brush().toString();
    property[QStringLiteral("pattern")] = m_pattern->currentData().toString();
    property[QStringLiteral("cap")] = m_cap->currentData().toString();
    return property;
}

void EditorPropertyBorderLine::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Nothing to preview; the task must not stay open.
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorPropertyBorderLine::loadActionProperty()
{
    const QSize size = sourceImageSize();
    const int a = FilterBorderLineWorker::maximumThickness(size.width(), size.height());
    // Never below 0, so that the inset slider's range cannot run backwards on a tiny photo.
    const int d = std::max(0, FilterBorderLineWorker::maximumInset(size.width(), size.height()));
    // Blocked until all controls are set; the single request at the end then covers every change.
    blockChildSignals(this, true);
    // Ranges come before values, because setStored() clamps to the range in force. The upper end
    // is at least 2, so that the smallest starting width fits.
    m_thickness->setRange(0, std::max(a, 2));
    m_inside->setRange(0, d);
    CoSliderBox::alignSpinBoxWidths({m_thickness, m_inside, m_round, m_opacity});
    // A new edit starts at a thirtieth of the largest thickness, but not under 2: a maximum of 300
    // gives 10, a maximum of 30 would give 1 and is raised to 2. The inset starts at a tenth of
    // its maximum, so 200 gives 20.
    m_thickness->setValue(std::max(a / 30, 2));
    m_inside->setValue(d / 10);
    m_round->setValue(0);
    m_opacity->setValue(100);

    const QVariantMap parameters = actionProperty().parameters();
    // Empty parameters mean a new edit, which keeps the values set above. Once there are any, the
    // four numbers are all replaced, and one whose key is missing reads as 0, not as its starting
    // value.
    if (!parameters.isEmpty()) {
        setStored(m_thickness, parameters.value(QStringLiteral("thickness")));
        setStored(m_inside, parameters.value(QStringLiteral("inside")));
        setStored(m_round, parameters.value(QStringLiteral("round")));
        setStored(m_opacity, parameters.value(QStringLiteral("opacity")));
        m_fill->setBrush(CoBrush(parameters.value(QStringLiteral("brush")).toString()));
        selectStored(m_pattern, parameters, QStringLiteral("pattern"));
        selectStored(m_cap, parameters, QStringLiteral("cap"));
    }
    blockChildSignals(this, false);
    requestPreview();
}

void EditorPropertyBorderLine::onValueChanged()
{
    requestPreview();
}

void EditorPropertyBorderLine::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyBorderLine::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A failed or cancelled run leaves the last good result and preview in place; the task is
    // closed either way.
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyBorderLine::onButtonClicked()
{
    // Clicks during a run are dropped, since m_result still belongs to earlier settings.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_result);
}
