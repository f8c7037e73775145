/*
 * Builds the page for a dot-drawing filter and keeps its controls, the stored parameters and the
 * worker's runs in step. A control change or a load packs the controls into an ActionProperty and
 * calls processImage(); startProcessing() hands the job to the worker, and processFinished() files
 * the image in m_result. The worker caches its dot arrangement between runs, so that cache has to
 * be cleared before a run whose detail or overlap choice differs.
 */
#include "editor/artistic/EditorPropertyStipple.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/FilterStippleWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Translates in the empty context, so keys are looked up without a class name; a key that has no
// translation comes back unchanged.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// A stored value as the slider's integer: truncated, and kept within int for out-of-range
// numbers; what is no number keeps the fallback.
int storedInt(const QVariant& value, int fallback)
{
    // A missing value leaves ok false, and so does text such as "abc". NaN and the infinities do
    // convert, but isfinite() turns them away.
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    // Casting a double outside int's range is undefined in C++, so the clamp comes first. 12.9
    // gives 12, -3.7 gives -3 and 5e12 gives 1000000000.
    return int(std::clamp(v, -1e9, 1e9));
}

} // namespace

EditorPropertyStipple::EditorPropertyStipple(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterStippleWorker)
{
    setActionName(QStringLiteral("Stipple"));
    contentLayout()->addWidget(new QLabel(text("filteroption/detail"), contentFrame()));
    auto* detailBox = new QVBoxLayout;
    detailBox->setSpacing(0);
    detailBox->setContentsMargins(11, 0, 0, 0);
    m_detail = new QButtonGroup(this);
    m_detail->setExclusive(true);
    const char* levels[] = {"option/low", "option/mid", "option/high"};
    for (int level = 0; level < 3; ++level) {
        auto* button = new QRadioButton(text(levels[level]), contentFrame());
        m_detail->addButton(button, level);
        detailBox->addWidget(button);
    }
    // The ids are the stored levels: 0 low, 1 mid, 2 high. With one button checked from the start,
    // checkedId() has a level to return rather than -1.
    m_detail->button(1)->setChecked(true);
    contentLayout()->addLayout(detailBox);

    m_fixedRadius = new QCheckBox(text("fixedradius"), contentFrame());
    contentLayout()->addWidget(m_fixedRadius);
    m_color = new QCheckBox(text("color/color"), contentFrame());
    m_color->setChecked(true);
    contentLayout()->addWidget(m_color);
    m_overlap = new QCheckBox(text("overlap"), contentFrame());
    contentLayout()->addWidget(m_overlap);
    // Developer options: in normal use the dots keep to their cells with their own radii.
    if (!isTestingMode()) {
        // Hidden boxes still count: buildActionProperty() reads them, and a stored property can
        // switch them on.
        m_fixedRadius->hide();
        m_overlap->hide();
    }

    m_radius = new CoSliderBox(false, contentFrame());
    m_radius->setSliderType(CoSlider::Bar);
    m_radius->setLabel(text("radius"));
    m_radius->setRange(1, 100);
    // Each valueChanged starts a run, so the slider should not report every value it passes during
    // a drag.
    m_radius->setTracking(false);
    m_radius->setDefaultValue(50);
    m_radius->setValue(50);
    contentLayout()->addWidget(m_radius);

    // idClicked and clicked fire for the user's clicks and not for setChecked(), so filling in the
    // page does not set them off. Connecting the group, not its buttons, makes m_detail the sender
    // that asksNewArrangement() looks for.
    connect(m_detail, &QButtonGroup::idClicked, this, &EditorPropertyStipple::onValueChanged);
    connect(m_fixedRadius, &QCheckBox::clicked, this, &EditorPropertyStipple::onValueChanged);
    connect(m_color, &QCheckBox::clicked, this, &EditorPropertyStipple::onValueChanged);
    connect(m_overlap, &QCheckBox::clicked, this, &EditorPropertyStipple::onValueChanged);
    connect(m_radius, &CoSliderBox::valueChanged, this, &EditorPropertyStipple::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyStipple::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyStipple::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyStipple::~EditorPropertyStipple()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyStipple::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyStipple::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
    // Drops the arrangement kept for this visit, so the next one starts with fresh dots.
    m_worker->resetCache(QVariant());
}

ActionProperty EditorPropertyStipple::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Stipple"), {{QStringLiteral("detail"), m_detail->checkedId()},
                                                        {QStringLiteral("radius"), m_radius->value()},
                                                        {QStringLiteral("fixedradius"), m_fixedRadius->isChecked()},
                                                        {QStringLiteral("usecolor"), m_color->isChecked()},
                                                        {QStringLiteral("useoverlap"), m_overlap->isChecked()}});
    property.setText(text("filter/stipple"));
    return property;
}

// Tells by the sender which control set off the running slot. sender() is null outside a signal
// call, and the answer is then no. Radius, colour and fixed radius also give no, which keeps the
// cached dots for a repaint.
bool EditorPropertyStipple::asksNewArrangement() const
{
    const QObject* from = sender();
    return from && (from == m_overlap || from == m_detail);
}

void EditorPropertyStipple::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    // Signals are off while the controls are filled in, so a load ends in one run with the full
    // set of values instead of one run per control.
    blockChildSignals(this, true);
    m_radius->setValue(50);
    m_fixedRadius->setChecked(false);
    m_color->setChecked(true);
    m_overlap->setChecked(false);
    m_detail->button(1)->setChecked(true);
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty()) {
        // Once the map holds anything, a missing flag reads as false, colour included, while a
        // missing radius falls back to 50.
        m_radius->setValue(storedInt(values.value(QStringLiteral("radius")), 50));
        m_fixedRadius->setChecked(values.value(QStringLiteral("fixedradius")).toBool());
        m_color->setChecked(values.value(QStringLiteral("usecolor")).toBool());
        m_overlap->setChecked(values.value(QStringLiteral("useoverlap")).toBool());
        // A stored level the page does not offer keeps mid.
        if (QAbstractButton* button = m_detail->button(storedInt(values.value(QStringLiteral("detail")), 1)))
            button->setChecked(true);
    }
    blockChildSignals(this, false);
    if (asksNewArrangement())
        m_worker->resetCache(QVariant());
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyStipple::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyStipple::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyStipple::onValueChanged()
{
    // A new detail level or overlap choice needs a new arrangement; the rest only repaints.
    if (asksNewArrangement())
        m_worker->resetCache(QVariant());
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyStipple::onButtonClicked()
{
    // sender() tells the two buttons apart, so this slot has to be reached through their clicked
    // signals.
    closeOrApply(sender(), m_result);
}
