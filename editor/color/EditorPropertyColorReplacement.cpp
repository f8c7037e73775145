/*
 * Shifts hue, saturation and lightness of the areas that match a colour picked on the photo. The
 * page has two states: idle, where most controls are disabled, and picked, which a successful run
 * switches on. A click in the scene stores the colour and calls onParameterChanged(), the same
 * path the sliders take, and processFinished() keeps the image for Apply. m_picked guards that
 * path, so sliders moved without a pick start nothing. Opening the mask adds a request for a mask
 * bitmap to one run.
 */
#include "editor/color/EditorPropertyColorReplacement.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterColorReplacementWorker.h"
#include "editor/color/HueGrooveSlider.h"
#include "editor/filter/StoredValue.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QGraphicsSceneMouseEvent>
#include <QVBoxLayout>

namespace {

// Builds a labelled bar slider and adds it to the layout. The caller sets the range, since the
// tolerance runs from 1 while the other boxes go below zero.
CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyColorReplacement::EditorPropertyColorReplacement(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterColorReplacementWorker)
{
    setActionName(QStringLiteral("ColorReplacement"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    // The tolerance has a frame of its own, so maskStateChanged() can lock it while the
    // replacement sliders stay usable.
    m_selectionFrame = new QFrame(content);
    auto* selectionLayout = new QVBoxLayout(m_selectionFrame);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    m_tolerance = addBox(selectionLayout, m_selectionFrame, tr("tolerance"));
    m_tolerance->setRange(1, 100);
    layout->addWidget(m_selectionFrame);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_replacementFrame = new QFrame(content);
    auto* replacementLayout = new QVBoxLayout(m_replacementFrame);
    replacementLayout->setContentsMargins(0, 0, 0, 0);
    m_hue = HueGrooveSlider::create(tr("color/hue"), m_replacementFrame);
    replacementLayout->addWidget(m_hue);
    connect(m_hue, &CoSlider::valueChanged, this, &EditorPropertyColorReplacement::onParameterChanged);
    m_saturation = addBox(replacementLayout, m_replacementFrame, tr("color/saturation"));
    m_lightness = addBox(replacementLayout, m_replacementFrame, tr("color/lightness"));
    m_saturation->setRange(-100, 0, 100);
    m_lightness->setRange(-100, 0, 100);
    layout->addWidget(m_replacementFrame);
    for (CoSliderBox* box : {m_tolerance, m_saturation, m_lightness})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColorReplacement::onParameterChanged);
    CoSliderBox::alignSpinBoxWidths({m_tolerance, m_saturation, m_lightness});

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyColorReplacement::onButtonClicked);
    }
    // The page sets the view's cursor itself.
    setViewOption(ViewPressCompare, false);
    setMaskEnabled(true, MaskFollowsFilter);
}

EditorPropertyColorReplacement::~EditorPropertyColorReplacement()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyColorReplacement::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyColorReplacement::deactivate()
{
    m_result = QImage();
    // Cached worker data belongs to this session's image and pick, so it is dropped together with
    // the result.
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyColorReplacement::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ColorReplacement"), QVariantMap());
    property.setText(tr("filter/colorreplacement"));
    // A colour of 0 stands for "nothing picked", and loadActionProperty() reads it the same way.
    property.insert({{QStringLiteral("color"), uint(m_picked ? m_pickedColor : 0u)},
                     {QStringLiteral("tolerance"), m_tolerance->value()},
                     {QStringLiteral("hue"), m_hue->value()},
                     {QStringLiteral("saturation"), m_saturation->value()},
                     {QStringLiteral("lightness"), m_lightness->value()}});
    return property;
}

// Serves the sliders, a new pick and loading alike. Without a picked colour there is nothing to
// match, so no run starts.
void EditorPropertyColorReplacement::onParameterChanged()
{
    if (m_picked)
        processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyColorReplacement::onViewLeaveEvent(QEvent*)
{
    hideColorMagnifier();
}

void EditorPropertyColorReplacement::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    quint32 color = 0;
    // Events that yield no colour end here and leave the earlier pick unchanged.
    if (!pickSourceColor(event, &color))
        return;
    // Set before onParameterChanged(), which does nothing while m_picked is false.
    m_picked = true;
    m_pickedColor = color;
    onParameterChanged();
}

// Forgets the pick and disables what needs one. The selection frame itself is not touched, just
// the tolerance box inside it.
void EditorPropertyColorReplacement::setIdleControls()
{
    m_picked = false;
    if (applyButton()) {
        compareButton()->setEnabled(false);
        resetButton()->setEnabled(false);
        // Apply stays available for a step taken from the history, even with nothing picked.
        applyButton()->setEnabled(historyFlag());
    }
    m_tolerance->setEnabled(false);
    m_replacementFrame->setEnabled(false);
    setMaskFrameEnabled(false);
}

// Called after each successful run and when a stored colour is loaded. It changes controls only;
// m_picked is set by the callers' side.
void EditorPropertyColorReplacement::setPickedControls()
{
    if (applyButton()) {
        compareButton()->setEnabled(true);
        applyButton()->setEnabled(true);
        // Reset would drop the colour the mask was made from, so it stays disabled while the mask
        // item shows.
        resetButton()->setEnabled(!isMaskItemVisible());
    }
    m_tolerance->setEnabled(true);
    m_replacementFrame->setEnabled(true);
    setMaskFrameEnabled(true);
}

void EditorPropertyColorReplacement::onButtonClicked()
{
    if (sender() == resetButton()) {
        // The sliders keep their values for the next pick.
        m_result = sourceImage();
        // The source replaces the result as well as the preview, then setIdleControls() clears the
        // pick, so later slider moves start no run until the next click.
        setPreviewImage(m_result);
        setIdleControls();
    } else if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        // With the history flag set a null image is passed instead of the preview result.
        apply(historyFlag() ? QImage() : m_result);
    }
}

void EditorPropertyColorReplacement::processFinished(const QImage& image, const ActionProperty& property,
                                                     int filterResult)
{
    // The property is the one the history will record: the mask run's request is not part of it.
    const_cast<ActionProperty&>(property).remove(QStringLiteral("makeMaskBitmapImage"));
    // A failed run leaves the result, the preview and the control states as they were.
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
        setPickedControls();
    }
    if (isProcessing())
        finishTask();
}

// Opening the mask locks the tolerance and Reset, then starts a run that also asks for the mask
// bitmap. Closing it unlocks the tolerance, and Reset comes back only if a colour is picked.
void EditorPropertyColorReplacement::maskStateChanged(bool activated)
{
    if (activated) {
        if (resetButton())
            resetButton()->setEnabled(false);
        m_selectionFrame->setEnabled(false);
        ActionProperty property = buildActionProperty(false);
        // Added to this one property and not in buildActionProperty(), so ordinary previews do not
        // ask for the bitmap.
        property[QStringLiteral("makeMaskBitmapImage")] = true;
        processImage(sourceImage(), property);
    } else {
        if (resetButton())
            resetButton()->setEnabled(m_picked);
        m_selectionFrame->setEnabled(true);
    }
}

void EditorPropertyColorReplacement::loadActionProperty()
{
    setViewPanEnabled(false);
    setViewCursor(pickerCursor());
    setObjectLayerVisible(false);
    m_worker->resetCache(QVariant());
    // m_picked can still be true from the last session, so an unblocked setValue() could start a
    // run with the old colour.
    blockChildSignals(this, true);
    m_tolerance->setValue(50);
    m_hue->setValue(180);
    m_saturation->setValue(0);
    m_lightness->setValue(0);
    // Clears the pick first; the stored colour below then turns it on again if there is one.
    setIdleControls();
    const QVariantMap stored = actionProperty().parameters();
    if (!stored.isEmpty()) {
        bool ok = false;
        // A missing or unreadable colour becomes 0, which leaves the page idle with the stored
        // slider values in place.
        const quint32 colour = stored.value(QStringLiteral("color")).toUInt(&ok);
        m_pickedColor = ok ? colour : 0u;
        m_tolerance->setValue(StoredValue::integer(stored, "tolerance", 50, 1, 100));
        m_hue->setValue(StoredValue::integer(stored, "hue", 180, 0, 360));
        m_saturation->setValue(StoredValue::integer(stored, "saturation", 0, -100, 100));
        m_lightness->setValue(StoredValue::integer(stored, "lightness", 0, -100, 100));
        if (m_pickedColor != 0) {
            m_picked = true;
            setPickedControls();
            // The sliders' signals are blocked, so the run is started by hand, after all stored
            // values are in the controls.
            onParameterChanged();
        }
    }
    blockChildSignals(this, false);
    // A preview started above replaces this when it finishes.
    m_result = sourceImage();
    setPreviewImage(m_result);
}

void EditorPropertyColorReplacement::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}
