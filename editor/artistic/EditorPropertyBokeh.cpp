/*
 * Builds the bokeh blur page and reruns its worker whenever a control changes.
 * loadActionProperty() sets the defaults, lays a stored action over them and asks for the first
 * run; after that the control slots go through refreshPreview(). startProcessing() hands the
 * worker, the source and the built action to the processor. processFinished() then either keeps
 * the image along with a snapshot of the controls or, after a cancel, puts the last snapshot back.
 * m_result is what the buttons hand on, and it changes only when a run finishes or the page is
 * deactivated.
 */
#include "editor/artistic/EditorPropertyBokeh.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/artistic/FilterBokehblurWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QVBoxLayout>

namespace {

CoSliderBox* makeSlider(QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

// The limits come from the box itself, cut to int, so setRange() must have been called first; for
// m_radius they are 1 and 50.
void setStored(CoSliderBox* box, const QVariant& value)
{
    box->setValue(storedSliderValue(value, int(box->minimum()), int(box->maximum())));
}

} // namespace

EditorPropertyBokeh::EditorPropertyBokeh(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_holder(new WidgetStateHolder(this))
    , m_worker(new FilterBokehblurWorker)
{
    setActionName(QStringLiteral("Bokeh"));
    QWidget* content = contentFrame();

    m_shape = new QComboBox(content);
    // The last argument is the item's data. That string, not the translated label or the index, is
    // stored as "bokehtype" and looked up on load, so items can be reordered but their strings
    // must stay the same.
    m_shape->addItem(QIcon(), tr("object/polygon5"), QStringLiteral("pentagon"));
    m_shape->addItem(QIcon(), tr("object/polygon8"), QStringLiteral("octagon"));
    m_shape->addItem(QIcon(), tr("object/circle"), QStringLiteral("circle"));
    m_shape->addItem(QIcon(), tr("object/star"), QStringLiteral("star"));
    m_shape->addItem(QIcon(), tr("object/heart"), QStringLiteral("heart"));
    m_shape->setCurrentIndex(0);
    WheelEventEater::instance()->attachComboBox(m_shape);
    contentLayout()->addWidget(m_shape);

    m_radius = makeSlider(content, tr("radius"));
    m_radius->setRange(1, 50);
    // Holds only until loadActionProperty(), which starts from 15.
    m_radius->setValue(10);
    m_angle = makeSlider(content, tr("angle"));
    // The three-argument form takes a middle stop as its second value, here 180 between 0 and 360.
    m_angle->setRange(0, 180, 360);
    m_angle->setValue(0);
    m_highlights = makeSlider(content, tr("highlights/highlights"));
    m_highlights->setRange(0, 50, 100);
    m_bloom = makeSlider(content, tr("bloom"));
    m_bloom->setRange(0, 50, 100);
    m_threshold = makeSlider(content, tr("threshold"));
    m_threshold->setRange(0, 50, 100);
    for (CoSliderBox* box : {m_radius, m_angle, m_highlights, m_bloom, m_threshold})
        contentLayout()->addWidget(box);
    CoSliderBox::alignSpinBoxWidths({m_radius, m_angle, m_highlights, m_bloom, m_threshold});

    m_scale = new QCheckBox(tr("scale"), content);
    m_view = new QCheckBox(tr("view"), content);
    contentLayout()->addWidget(m_scale);
    contentLayout()->addWidget(m_view);

    // Developer controls: outside the testing mode they keep their values, unseen.
    m_angle->hide();
    m_threshold->hide();
    m_scale->hide();
    // Visible or not, both controls still go into the action that buildActionProperty() makes.
    m_bloom->setVisible(isTestingMode());
    m_view->setVisible(isTestingMode());

    // These are the controls that processFinished() captures and restores. A new slider has to
    // join this list as well as the layout and connect lists.
    m_holder->addComboBox(m_shape);
    for (CoSliderBox* box : {m_radius, m_angle, m_highlights, m_bloom, m_threshold})
        m_holder->addSliderBox(box);

    // Connected after the initial values are set, so building the page starts no run.
    for (CoSliderBox* box : {m_radius, m_angle, m_highlights, m_bloom, m_threshold})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBokeh::onSliderBoxValueChanged);
    // toggled also fires when code calls setChecked(), which is one reason loadActionProperty()
    // blocks signals.
    connect(m_scale, &QCheckBox::toggled, this, &EditorPropertyBokeh::onSliderBoxValueChanged);
    connect(m_view, &QCheckBox::toggled, this, &EditorPropertyBokeh::onSliderBoxValueChanged);
    connect(m_shape, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertyBokeh::onModeButtonClicked);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyBokeh::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyBokeh::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyBokeh::~EditorPropertyBokeh()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyBokeh::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
    // Takes the width the slider has at this moment; it is not adjusted again until the next
    // activation.
    m_shape->setMaximumWidth(m_radius->width());
}

void EditorPropertyBokeh::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// The flag is ignored, so a preview and a final action carry the same values. The radius is
// written twice: a slider at 15 gives "radius" 15.0 as a float and "amount" 15. Only "radius" is
// read back by loadActionProperty().
ActionProperty EditorPropertyBokeh::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Bokeh"), QVariantMap());
    property.setText(tr("filter/bokehblur"));
    property[QStringLiteral("bokehtype")] = m_shape->currentData().toString();
    property[QStringLiteral("radius")] = float(m_radius->value());
    property[QStringLiteral("amount")] = m_radius->value();
    property[QStringLiteral("viewmask")] = m_view->isChecked();
    property[QStringLiteral("bloom")] = m_bloom->value();
    property[QStringLiteral("bloomThreshold")] = m_threshold->value();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("dilate")] = m_highlights->value();
    property[QStringLiteral("usescale")] = m_scale->isChecked();
    return property;
}

void EditorPropertyBokeh::refreshPreview()
{
    processCurrentSettings();
}

void EditorPropertyBokeh::loadActionProperty()
{
    // Unblocked, each setter that changes a value would ask for its own run; the single
    // refreshPreview() at the end replaces them all.
    blockChildSignals(this, true);
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    m_radius->setValue(15);
    m_view->setChecked(false);
    m_bloom->setValue(50);
    m_threshold->setValue(100);
    m_scale->setChecked(true);
    m_highlights->setValue(50);
    m_angle->setValue(0);
    m_shape->setCurrentIndex(0);
    // Runs while the controls still hold the defaults, before the stored action changes any of
    // them.
    m_holder->commit();

    const QVariantMap stored = actionProperty().parameters();
    if (!stored.isEmpty()) {
        // A shape no item carries leaves the current one.
        const int index = m_shape->findData(stored.value(QStringLiteral("bokehtype")).toString());
        if (index >= 0)
            m_shape->setCurrentIndex(index);
        setStored(m_radius, stored.value(QStringLiteral("radius")));
        m_view->setChecked(stored.value(QStringLiteral("viewmask")).toBool());
        setStored(m_bloom, stored.value(QStringLiteral("bloom")));
        setStored(m_threshold, stored.value(QStringLiteral("bloomThreshold")));
        // A missing key reads as false, so a non-empty stored action without "usescale" turns this
        // off although the default is on.
        m_scale->setChecked(stored.value(QStringLiteral("usescale")).toBool());
        setStored(m_highlights, stored.value(QStringLiteral("dilate")));
        setStored(m_angle, stored.value(QStringLiteral("angle")));
    }
    blockChildSignals(this, false);
    // onModeButtonClicked() saw none of the changes made under the block, so the index it compares
    // against is brought up to date by hand.
    m_shapeIndex = m_shape->currentIndex();
    refreshPreview();
}

void EditorPropertyBokeh::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    if (cancelable)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, cancelable ? 1 : 0, 0, 100);
}

// A filterResult of 1 means the run was cancelled; any other code is treated as finished.
// Capturing the controls together with the image keeps the snapshot in step with m_result.
void EditorPropertyBokeh::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    if (filterResult == 1) {
        // Cancelling before anything finished leaves nothing to show: the page goes.
        if (m_holder->captureCount() == 0)
            closePage();
        m_holder->restore();
        // Matches the remembered index to the restored shape, so choosing the cancelled shape
        // again counts as a change and runs.
        m_shapeIndex = m_shape->currentIndex();
    } else {
        m_holder->capture();
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyBokeh::onSliderBoxValueChanged()
{
    refreshPreview();
}

// Skips a run when the index is the one already remembered, for example after loadActionProperty()
// has set it.
void EditorPropertyBokeh::onModeButtonClicked(int index)
{
    if (index == m_shapeIndex)
        return;
    m_shapeIndex = index;
    refreshPreview();
}

// Serves both cancel and apply; sender() tells them apart, so this has to be invoked by a button's
// signal and not called directly.
void EditorPropertyBokeh::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
